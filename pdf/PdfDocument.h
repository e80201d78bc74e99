#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

// A PDF file written object by object. Objects may be written in any
// order once their numbers are reserved; Finish writes the cross-reference
// table and the trailer.
class TPdfDocument {
public:
  // Raises EPrinter when the file cannot be created.
  explicit TPdfDocument(const QString& FileName);
  ~TPdfDocument();

  int Reserve();
  void WriteObject(int Number, const QByteArray& Body);
  // A stream, deflated; Dictionary holds the entries besides its filter and length.
  void WriteStream(int Number, const QByteArray& Dictionary, std::string_view Data);
  // Writes the trailer naming Root and Info; raises EPrinter on a write error.
  void Finish(int Root, int Info);

private:
  void Write(const QByteArray& Bytes);
  void Write(const char* Bytes, qint64 Size);
  void Deflate(std::string_view Data);

  QString FFileName;
  QFile FFile;
  qint64 FOffset = 0;
  std::vector<qint64> FOffsets{0};
  // One compressor for every stream, and its output, kept between streams.
  std::unique_ptr<z_stream_s> FDeflater;
  QByteArray FDeflated;
};

// A PDF text string: UTF-16 with a byte order mark, in hex.
QByteArray PdfText(const QString& Text);
// A PDF number with at most four decimals and no trailing zeros.
void AppendPdfNumber(std::string& Out, double Value);
void AppendPdfNumber(std::string& Out, int Value);
QByteArray PdfNumber(double Value);
// Bytes as a view, for streams.
inline std::string_view Bytes(const QByteArray& Data)
{
  return {Data.constData(), static_cast<std::size_t>(Data.size())};
}
