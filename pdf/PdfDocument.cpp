#include "pdf/PdfDocument.h"

#include "platform/Exceptions.h"

#include <charconv>
#include <cmath>
#include <zlib.h>

TPdfDocument::TPdfDocument(const QString& FileName)
  : FFileName(FileName), FFile(FileName), FDeflater(std::make_unique<z_stream_s>())
{
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EPrinter(QStringLiteral("Cannot write %1: %2").arg(FileName, FFile.errorString()));
  if (deflateInit(FDeflater.get(), Z_BEST_SPEED) != Z_OK)
    throw EPrinter(QStringLiteral("Cannot write %1: out of memory").arg(FileName));
  // The binary comment tells transfer programs that the file is not text.
  Write("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
}

TPdfDocument::~TPdfDocument()
{
  deflateEnd(FDeflater.get());
}

int TPdfDocument::Reserve()
{
  FOffsets.push_back(-1);
  return static_cast<int>(FOffsets.size() - 1);
}

void TPdfDocument::Write(const QByteArray& Bytes)
{
  Write(Bytes.constData(), Bytes.size());
}

void TPdfDocument::Write(const char* Bytes, qint64 Size)
{
  if (FFile.write(Bytes, Size) != Size)
    throw EPrinter(QStringLiteral("Cannot write %1: %2").arg(FFileName, FFile.errorString()));
  FOffset += Size;
}

void TPdfDocument::Deflate(std::string_view Data)
{
  z_stream& Stream = *FDeflater;
  deflateReset(&Stream);
  const auto Bound = static_cast<qsizetype>(deflateBound(&Stream, static_cast<uLong>(Data.size())));
  if (FDeflated.size() < Bound)
    FDeflated.resize(Bound);
  Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  Stream.avail_in = static_cast<uInt>(Data.size());
  Stream.next_out = reinterpret_cast<Bytef*>(FDeflated.data());
  Stream.avail_out = static_cast<uInt>(FDeflated.size());
  if (deflate(&Stream, Z_FINISH) != Z_STREAM_END)
    throw EPrinter(QStringLiteral("Cannot write %1: compression failed").arg(FFileName));
}

void TPdfDocument::WriteObject(int Number, const QByteArray& Body)
{
  FOffsets[Number] = FOffset;
  Write(QByteArray::number(Number) + " 0 obj\n" + Body + "\nendobj\n");
}

void TPdfDocument::WriteStream(int Number, const QByteArray& Dictionary, std::string_view Data)
{
  Deflate(Data);
  const auto Size = static_cast<qint64>(FDeflater->total_out);
  FOffsets[Number] = FOffset;
  Write(QByteArray::number(Number) + " 0 obj\n<< " + Dictionary + " /Filter /FlateDecode /Length " +
        QByteArray::number(Size) + " >>\nstream\n");
  Write(FDeflated.constData(), Size);
  Write("\nendstream\nendobj\n");
}

void TPdfDocument::Finish(int Root, int Info)
{
  const qint64 XrefOffset = FOffset;
  QByteArray Xref = "xref\n0 " + QByteArray::number(FOffsets.size()) + "\n0000000000 65535 f \n";
  for (std::size_t I = 1; I < FOffsets.size(); ++I) {
    if (FOffsets[I] < 0)
      throw EPrinter(QStringLiteral("Cannot write %1: object %2 is missing").arg(FFileName).arg(I));
    Xref += QByteArray::number(FOffsets[I]).rightJustified(10, '0') + " 00000 n \n";
  }
  Xref += "trailer\n<< /Size " + QByteArray::number(FOffsets.size()) + " /Root " + QByteArray::number(Root) +
          " 0 R /Info " + QByteArray::number(Info) + " 0 R >>\nstartxref\n" + QByteArray::number(XrefOffset) +
          "\n%%EOF\n";
  Write(Xref);
  if (!FFile.flush())
    throw EPrinter(QStringLiteral("Cannot write %1: %2").arg(FFileName, FFile.errorString()));
  FFile.close();
}

QByteArray PdfText(const QString& Text)
{
  QByteArray Hex = "<FEFF";
  for (const QChar Ch : Text)
    Hex += QByteArray::number(Ch.unicode(), 16).rightJustified(4, '0').toUpper();
  return Hex + ">";
}

void AppendPdfNumber(std::string& Out, int Value)
{
  char Buffer[16];
  const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr;
  Out.append(Buffer, End - Buffer);
}

void AppendPdfNumber(std::string& Out, double Value)
{
  if (Value == std::trunc(Value) && std::abs(Value) < 1e9) {
    AppendPdfNumber(Out, static_cast<int>(Value));
    return;
  }
  const long long Scaled = std::llround(Value * 10000);
  if (Scaled % 10000 == 0) {
    AppendPdfNumber(Out, static_cast<int>(Scaled / 10000));
    return;
  }
  char Buffer[32];
  const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, static_cast<double>(Scaled) / 10000,
                                 std::chars_format::fixed, 4).ptr;
  auto Last = End;
  while (Last[-1] == '0')
    --Last;
  Out.append(Buffer, Last - Buffer);
}

QByteArray PdfNumber(double Value)
{
  std::string Out;
  AppendPdfNumber(Out, Value);
  return QByteArray::fromStdString(Out);
}
