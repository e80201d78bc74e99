// Damaged font files: a real face with bytes changed where the input says,
// subset and written out as the PDF writer does. Installed fonts can be
// broken; a broken one must never crash an export.
#include "fuzz/FuzzSupport.h"

#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"

#include <QFile>
#include <QRawFont>
#include <QtEndian>
#include <map>

namespace {

// A face with TrueType outlines and one with CFF outlines.
QByteArray ReadFace(const char* Path)
{
  QFile File(QString::fromLatin1(Path));
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Where each table of the face lies, so that changes land in every table
// rather than mostly among the outlines.
struct TTable {
  int Offset;
  int Length;
};

std::vector<TTable> Tables(const QByteArray& Face)
{
  std::vector<TTable> Result;
  if (Face.size() < 12)
    return Result;
  const int Count = qFromBigEndian<quint16>(Face.constData() + 4);
  for (int I = 0; I < Count && 12 + 16 * I + 16 <= Face.size(); ++I) {
    const char* Entry = Face.constData() + 12 + 16 * I;
    const auto Offset = static_cast<int>(qFromBigEndian<quint32>(Entry + 8));
    const auto Length = static_cast<int>(qFromBigEndian<quint32>(Entry + 12));
    if (Offset >= 0 && Length > 0 && Offset + Length <= Face.size())
      Result.push_back({Offset, Length});
  }
  Result.push_back({0, 12 + 16 * Count});
  return Result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  EnsureApplication();
  static const QByteArray Faces[] = {ReadFace("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"),
                                     ReadFace("/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf")};
  static const std::vector<TTable> Parts[] = {Tables(Faces[0]), Tables(Faces[1])};
  TFuzzInput Input(Data, Size);
  const int Which = Input.Byte() % 2;
  if (Parts[Which].empty())
    return 0;
  QByteArray Font = Faces[Which];
  const int Changes = Input.Byte() % 16;
  for (int I = 0; I < Changes; ++I) {
    const TTable& Part = Parts[Which][static_cast<std::size_t>(Input.Byte()) % Parts[Which].size()];
    const int Where = Part.Offset + Input.Range(0, 65535) % Part.Length;
    Font[Where] = static_cast<char>(Input.Byte());
  }
  const QRawFont Raw(Font, 12);
  if (!Raw.isValid())
    return 0;
  std::map<quint32, char32_t> Glyphs;
  const int Count = Input.Byte();
  for (int I = 0; I < Count; ++I)
    Glyphs[static_cast<quint32>(Input.Range(0, 70000))] = static_cast<char32_t>(Input.Range(0, 0x10FFFF));
  THbFace Face = TPdfFont::EmbeddableFace(Raw);
  if (!Face)
    return 0;
  TPdfDocument Document(QStringLiteral("/dev/null"));
  TPdfFont Embedded(Raw, std::move(Face), 1, Document.Reserve());
  for (const auto& [Glyph, Text] : Glyphs)
    Embedded.Use(Glyph, Text);
  Embedded.Write(Document);
  return 0;
}
