#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct libdeflate_compressor;

// A PDF file written object by object. Objects may be written in any
// order once their numbers are reserved; Finish writes the cross-reference
// table and the trailer.
//
// A writer thread deflates the streams and writes the objects in the order
// given, so that the caller draws the next page while the last one is
// compressed. At most a few megabytes wait for it; a write error shows at
// the next call.
class TPdfDocument {
public:
  // Raises EPrinter when the file cannot be created.
  explicit TPdfDocument(const QString& FileName);
  // Writes to Fd, which stays open; messages name the file ShownName.
  TPdfDocument(int Fd, const QString& ShownName);
  // Drops what has not been written yet.
  ~TPdfDocument();

  int Reserve();
  void WriteObject(int Number, const QByteArray& Body);
  // Objects numbered one after another from First: Bodies holds them back
  // to back, each ending where Ends says. Thousands of small ones, an
  // outline's entries, go to the writer at once.
  void WriteObjectRun(int First, QByteArray Bodies, std::vector<qsizetype> Ends);
  // A stream, deflated; Dictionary holds the entries besides its filter and length.
  void WriteStream(int Number, const QByteArray& Dictionary, std::string_view Data);
  // The same, taking Data's buffer; once written, the buffer is kept for
  // SpareBuffer.
  void WriteStream(int Number, const QByteArray& Dictionary, std::string&& Data);
  // A stream deflated already (by DeflateStream), written as it is.
  void WriteDeflated(int Number, const QByteArray& Dictionary, std::string&& Deflated);
  // An empty buffer, with the capacity of one written before where there is
  // one: pages of a size need their memory found and touched only once.
  std::string SpareBuffer();
  // Writes the trailer naming Root and Info; raises EPrinter on a write error.
  void Finish(int Root, int Info);

private:
  struct TObject {
    int Number;
    // The object entire, or the dictionary entries of a stream.
    QByteArray Head;
    std::string Stream;
    bool IsStream;
    bool Deflated = false;
    // For a run of objects, where each ends in Head.
    std::vector<qsizetype> Ends = {};
  };

  void Queue(TObject Object);
  void WriteObjects();
  void WriteOne(const TObject& Object);
  void MarkOffset(int Number);
  void WritePlain(int Number, const char* Body, qsizetype Size);
  void StopWriter();
  void Write(const QByteArray& Bytes);
  void Write(const char* Bytes, qint64 Size);
  void Flush();
  void WriteOut(const char* Bytes, qint64 Size);
  void Start();
  // Compresses Data into FDeflated; gives the size.
  std::size_t Deflate(std::string_view Data);
  [[noreturn]] void Fail(const QString& Reason) const;

  QString FFileName;
  int FObjects = 1;

  // Shared with the writer thread.
  std::mutex FLock;
  std::condition_variable FQueued;
  std::condition_variable FTaken;
  std::deque<TObject> FQueue;
  std::size_t FQueuedBytes = 0;
  std::vector<std::string> FSpare;
  bool FStop = false;
  QString FError;

  // The writer thread's own until it is joined.
  int FFd = -1;
  bool FOwnsFd = false;
  qint64 FOffset = 0;
  // Written since the disk was last asked to take what was written.
  qint64 FUnsent = 0;
  std::string FBuffer;
  std::vector<qint64> FOffsets{0};
  // One compressor for every stream, and its output, kept between streams.
  struct TCompressorDeleter {
    void operator()(libdeflate_compressor* Compressor) const;
  };
  std::unique_ptr<libdeflate_compressor, TCompressorDeleter> FCompressor;
  QByteArray FDeflated;
  std::thread FWriter;
};

// Data deflated as the document deflates its streams, on any thread: the
// pages of an export are deflated where they are drawn.
std::string DeflateStream(std::string_view Data);

// A PDF text string: UTF-16 with a byte order mark, in hex.
QByteArray PdfText(const QString& Text);
// The same, after what Out holds.
void AppendPdfText(QByteArray& Out, const QString& Text);
// A PDF number with at most four decimals and no trailing zeros.
void AppendPdfNumber(std::string& Out, double Value);
void AppendPdfNumber(std::string& Out, int Value);
QByteArray PdfNumber(double Value);
// Bytes as a view, for streams.
inline std::string_view Bytes(const QByteArray& Data)
{
  return {Data.constData(), static_cast<std::size_t>(Data.size())};
}
