#include "pdf/PdfFont.h"

#include "pdf/PdfDocument.h"

#include <QList>
#include <QPointF>
#include <algorithm>
#include <set>
#include <vector>

namespace {

quint16 U16(const QByteArray& Table, int Offset)
{
  if (Offset + 2 > Table.size())
    return 0;
  return static_cast<quint16>((static_cast<quint8>(Table[Offset]) << 8) | static_cast<quint8>(Table[Offset + 1]));
}

qint16 S16(const QByteArray& Table, int Offset)
{
  return static_cast<qint16>(U16(Table, Offset));
}

quint32 U32(const QByteArray& Table, int Offset)
{
  return (static_cast<quint32>(U16(Table, Offset)) << 16) | U16(Table, Offset + 2);
}

void PutU16(QByteArray& Out, quint16 Value)
{
  Out.append(static_cast<char>(Value >> 8));
  Out.append(static_cast<char>(Value & 0xFF));
}

void PutU32(QByteArray& Out, quint32 Value)
{
  PutU16(Out, static_cast<quint16>(Value >> 16));
  PutU16(Out, static_cast<quint16>(Value & 0xFFFF));
}

void SetU16(QByteArray& Table, int Offset, quint16 Value)
{
  Table[Offset] = static_cast<char>(Value >> 8);
  Table[Offset + 1] = static_cast<char>(Value & 0xFF);
}

quint32 CheckSum(const QByteArray& Table)
{
  quint32 Sum = 0;
  for (int I = 0; I < Table.size(); I += 4) {
    quint32 Word = 0;
    for (int J = 0; J < 4; ++J)
      Word = (Word << 8) | (I + J < Table.size() ? static_cast<quint8>(Table[I + J]) : 0);
    Sum += Word;
  }
  return Sum;
}

// Where each glyph's outline starts in the glyf table, plus its end.
std::vector<quint32> GlyphOffsets(const QByteArray& Head, const QByteArray& Loca, int GlyphCount)
{
  const bool Long = S16(Head, 50) != 0;
  std::vector<quint32> Offsets(static_cast<std::size_t>(GlyphCount) + 1);
  for (int I = 0; I <= GlyphCount; ++I)
    Offsets[I] = Long ? U32(Loca, I * 4) : 2u * U16(Loca, I * 2);
  return Offsets;
}

// The glyphs a composite glyph is built from.
void AddComponents(const QByteArray& Glyph, std::vector<quint32>& Pending)
{
  enum : quint16 { Words = 0x1, Scale = 0x8, More = 0x20, XYScale = 0x40, TwoByTwo = 0x80 };
  if (S16(Glyph, 0) >= 0)
    return;
  int At = 10;
  quint16 Flags = More;
  while ((Flags & More) != 0 && At + 4 <= Glyph.size()) {
    Flags = U16(Glyph, At);
    Pending.push_back(U16(Glyph, At + 2));
    At += 4 + ((Flags & Words) != 0 ? 4 : 2);
    if ((Flags & Scale) != 0)
      At += 2;
    else if ((Flags & XYScale) != 0)
      At += 4;
    else if ((Flags & TwoByTwo) != 0)
      At += 8;
  }
}

QByteArray FontFile(const std::map<QByteArray, QByteArray>& Tables)
{
  const auto Count = static_cast<quint16>(Tables.size());
  quint16 Power = 1;
  quint16 Selector = 0;
  while (Power * 2 <= Count) {
    Power *= 2;
    ++Selector;
  }
  QByteArray Out;
  PutU32(Out, 0x00010000);
  PutU16(Out, Count);
  PutU16(Out, static_cast<quint16>(Power * 16));
  PutU16(Out, Selector);
  PutU16(Out, static_cast<quint16>(Count * 16 - Power * 16));
  quint32 Offset = 12 + 16u * Count;
  for (const auto& [Tag, Table] : Tables) {
    Out.append(Tag);
    PutU32(Out, CheckSum(Table));
    PutU32(Out, Offset);
    PutU32(Out, static_cast<quint32>(Table.size()));
    Offset += (Table.size() + 3) & ~3u;
  }
  for (const auto& Entry : Tables) {
    Out.append(Entry.second);
    Out.append((4 - Entry.second.size() % 4) % 4, '\0');
  }
  return Out;
}

// The PostScript name from the name table, else one made from the family and style.
QByteArray PostScriptName(const QRawFont& Raw)
{
  const QByteArray Names = Raw.fontTable("name");
  const int Count = U16(Names, 2);
  const int Strings = U16(Names, 4);
  QString Name;
  for (int I = 0; I < Count && Name.isEmpty(); ++I) {
    const int Record = 6 + I * 12;
    if (U16(Names, Record + 6) != 6)
      continue;
    const int Platform = U16(Names, Record);
    const int Length = U16(Names, Record + 8);
    const int Start = Strings + U16(Names, Record + 10);
    if (Start + Length > Names.size())
      continue;
    if (Platform == 3 || Platform == 0)
      for (int J = 0; J + 1 < Length; J += 2)
        Name += QChar(static_cast<char16_t>(U16(Names, Start + J)));
    else if (Platform == 1)
      Name = QString::fromLatin1(Names.mid(Start, Length));
  }
  if (Name.isEmpty())
    Name = Raw.familyName() + u'-' + Raw.styleName();
  QByteArray Clean;
  for (const QChar Ch : Name)
    if (Ch.unicode() < 0x80 && (Ch.isLetterOrNumber() || Ch == u'-' || Ch == u'_'))
      Clean += static_cast<char>(Ch.unicode());
  return Clean.isEmpty() ? QByteArray("Font") : Clean;
}

QByteArray Hex4(quint32 Value)
{
  return QByteArray::number(Value, 16).rightJustified(4, '0').toUpper();
}

QByteArray ToUnicodeMap(const std::map<quint32, char32_t>& Glyphs)
{
  std::vector<std::pair<quint32, char32_t>> Known;
  for (const auto& Entry : Glyphs)
    if (Entry.second != 0)
      Known.push_back(Entry);
  QByteArray Map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  for (std::size_t Start = 0; Start < Known.size(); Start += 100) {
    const std::size_t End = std::min(Known.size(), Start + 100);
    Map += QByteArray::number(static_cast<qulonglong>(End - Start)) + " beginbfchar\n";
    for (std::size_t I = Start; I < End; ++I)
      Map += "<" + Hex4(Known[I].first) + "> <" + Utf16Hex(Known[I].second) + ">\n";
    Map += "endbfchar\n";
  }
  return Map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Six capitals naming this subset, the same for the same glyphs.
QByteArray SubsetTag(const std::map<quint32, char32_t>& Glyphs, int Number)
{
  quint32 Hash = 2166136261u ^ static_cast<quint32>(Number);
  for (const auto& Entry : Glyphs)
    Hash = (Hash ^ Entry.first) * 16777619u;
  QByteArray Tag;
  for (int I = 0; I < 6; ++I) {
    Tag += static_cast<char>('A' + Hash % 26);
    Hash /= 26;
  }
  return Tag;
}

} // namespace

QByteArray Utf16Hex(char32_t Code)
{
  if (Code < 0x10000)
    return Hex4(Code);
  const char32_t Above = Code - 0x10000;
  return Hex4(0xD800 + (Above >> 10)) + Hex4(0xDC00 + (Above & 0x3FF));
}

QByteArray TrueTypeSubset(const QRawFont& Raw, const std::map<quint32, char32_t>& Glyphs)
{
  const QByteArray Head = Raw.fontTable("head");
  const QByteArray Glyf = Raw.fontTable("glyf");
  const QByteArray Loca = Raw.fontTable("loca");
  const QByteArray Maxp = Raw.fontTable("maxp");
  if (Head.size() < 54 || Glyf.isEmpty() || Loca.isEmpty() || Maxp.size() < 6)
    return {};
  const int GlyphCount = U16(Maxp, 4);
  const std::vector<quint32> Offsets = GlyphOffsets(Head, Loca, GlyphCount);

  std::set<quint32> Kept;
  std::vector<quint32> Pending{0};
  for (const auto& Entry : Glyphs)
    Pending.push_back(Entry.first);
  while (!Pending.empty()) {
    const quint32 Glyph = Pending.back();
    Pending.pop_back();
    if (static_cast<int>(Glyph) >= GlyphCount || !Kept.insert(Glyph).second)
      continue;
    const quint32 Start = Offsets[Glyph];
    const quint32 End = std::min<quint32>(Offsets[Glyph + 1], static_cast<quint32>(Glyf.size()));
    if (Start < End)
      AddComponents(Glyf.mid(Start, End - Start), Pending);
  }

  QByteArray NewGlyf;
  QByteArray NewLoca;
  for (int Glyph = 0; Glyph < GlyphCount; ++Glyph) {
    PutU32(NewLoca, static_cast<quint32>(NewGlyf.size()));
    const quint32 Start = Offsets[Glyph];
    const quint32 End = std::min<quint32>(Offsets[Glyph + 1], static_cast<quint32>(Glyf.size()));
    if (Kept.count(Glyph) != 0 && Start < End) {
      NewGlyf.append(Glyf.constData() + Start, End - Start);
      NewGlyf.append((4 - NewGlyf.size() % 4) % 4, '\0');
    }
  }
  PutU32(NewLoca, static_cast<quint32>(NewGlyf.size()));

  QByteArray NewHead = Head;
  SetU16(NewHead, 8, 0);
  SetU16(NewHead, 10, 0);
  SetU16(NewHead, 50, 1);
  std::map<QByteArray, QByteArray> Tables{{"glyf", NewGlyf}, {"head", NewHead}, {"loca", NewLoca}, {"maxp", Maxp}};
  for (const char* Tag : {"cvt ", "fpgm", "prep", "hhea", "hmtx", "OS/2", "name"}) {
    const QByteArray Table = Raw.fontTable(Tag);
    if (!Table.isEmpty())
      Tables.emplace(Tag, Table);
  }
  return FontFile(Tables);
}

bool TPdfFont::Embeddable(const QRawFont& Raw)
{
  // A face whose licence forbids embedding, or allows only its bitmaps, is
  // drawn as outlines.
  const quint16 Licence = U16(Raw.fontTable("OS/2"), 8);
  if ((Licence & 0x000F) == 2 || (Licence & 0x0200) != 0)
    return false;
  return !Raw.fontTable("glyf").isEmpty() && Raw.fontTable("head").size() >= 54;
}

TPdfFont::TPdfFont(const QRawFont& Raw, int Number, int Object)
  : FRaw(Raw), FName("/F" + QByteArray::number(Number)), FObject(Object), FUsed(U16(Raw.fontTable("maxp"), 4))
{
  const QByteArray Head = Raw.fontTable("head");
  const QByteArray Os2 = Raw.fontTable("OS/2");
  const QByteArray Post = Raw.fontTable("post");
  const quint16 MacStyle = U16(Head, 44);
  const quint16 Selection = U16(Os2, 62);
  const bool FaceBold = (MacStyle & 1) != 0 || (Selection & 0x20) != 0;
  const bool FaceItalic = (MacStyle & 2) != 0 || (Selection & 1) != 0;
  const bool FixedWidth = U32(Post, 12) != 0;
  FSyntheticBold = Raw.weight() >= QFont::Bold && !FaceBold && !FixedWidth;
  FSyntheticItalic = Raw.style() != QFont::StyleNormal && !FaceItalic;
}

bool TPdfFont::Shows(const QRawFont& Raw) const
{
  return Raw.familyName() == FRaw.familyName() && Raw.styleName() == FRaw.styleName() &&
         Raw.weight() == FRaw.weight() && Raw.style() == FRaw.style();
}

void TPdfFont::Write(TPdfDocument& Document) const
{
  const QByteArray Head = FRaw.fontTable("head");
  const QByteArray Hhea = FRaw.fontTable("hhea");
  const QByteArray Os2 = FRaw.fontTable("OS/2");
  const QByteArray Post = FRaw.fontTable("post");
  const double Scale = 1000.0 / std::max<int>(1, U16(Head, 18));
  std::map<quint32, char32_t> Glyphs;
  std::vector<quint32> Used;
  for (quint32 Glyph = 0; Glyph < FUsed.size(); ++Glyph)
    if (FUsed[Glyph] != 0) {
      Glyphs.emplace(Glyph, static_cast<char32_t>(FUsed[Glyph] & ~Shown));
      Used.push_back(Glyph);
    }
  const QByteArray BaseFont = "/" + SubsetTag(Glyphs, FObject) + "+" + PostScriptName(FRaw);
  const QList<QPointF> Advances =
    FRaw.advancesForGlyphIndexes(QList<quint32>(Used.begin(), Used.end()), QRawFont::UseDesignMetrics);
  const double PerPixel = 1000.0 / std::max<qreal>(FRaw.pixelSize(), 1e-6);
  QByteArray Widths = "[";
  for (std::size_t I = 0; I < Used.size(); ++I) {
    Widths += QByteArray::number(Used[I]) + " [" + PdfNumber(Advances[static_cast<qsizetype>(I)].x() * PerPixel) + "] ";
  }
  Widths += "]";

  const bool Italic = FSyntheticItalic || (U16(Head, 44) & 2) != 0;
  const int Flags = 4 | (U32(Post, 12) != 0 ? 1 : 0) | (Italic ? 64 : 0);
  const int Ascent = static_cast<int>(S16(Hhea, 4) * Scale);
  const int Descent = static_cast<int>(S16(Hhea, 6) * Scale);
  const int CapHeight = U16(Os2, 0) >= 2 ? static_cast<int>(S16(Os2, 88) * Scale) : Ascent;
  const double ItalicAngle = static_cast<qint32>(U32(Post, 4)) / 65536.0;

  const int FileObject = Document.Reserve();
  const int Descriptor = Document.Reserve();
  const int CidFont = Document.Reserve();
  const int ToUnicode = Document.Reserve();
  const QByteArray File = TrueTypeSubset(FRaw, Glyphs);
  Document.WriteStream(FileObject, "/Length1 " + QByteArray::number(File.size()), Bytes(File));

  QByteArray Box;
  for (const int Offset : {36, 38, 40, 42})
    Box += QByteArray::number(static_cast<int>(S16(Head, Offset) * Scale)) + ' ';
  const QByteArray Angle = PdfNumber(ItalicAngle);
  Document.WriteObject(Descriptor, "<< /Type /FontDescriptor /FontName " + BaseFont + " /Flags " +
                                    QByteArray::number(Flags) + " /FontBBox [" + Box.trimmed() +
                                    "] /ItalicAngle " + Angle + " /Ascent " + QByteArray::number(Ascent) +
                                    " /Descent " + QByteArray::number(Descent) + " /CapHeight " +
                                    QByteArray::number(CapHeight) + " /StemV 80 /FontFile2 " +
                                    QByteArray::number(FileObject) + " 0 R >>");
  Document.WriteObject(CidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + BaseFont +
                                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                  " /FontDescriptor " + QByteArray::number(Descriptor) +
                                  " 0 R /CIDToGIDMap /Identity /W " + Widths + " >>");
  Document.WriteStream(ToUnicode, {}, Bytes(ToUnicodeMap(Glyphs)));
  Document.WriteObject(FObject, "<< /Type /Font /Subtype /Type0 /BaseFont " + BaseFont +
                                  " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(CidFont) +
                                  " 0 R] /ToUnicode " + QByteArray::number(ToUnicode) + " 0 R >>");
}
