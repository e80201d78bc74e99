/*
 * Reads a raw font's file into a HarfBuzz face, decides whether a PDF can embed it, counts the
 * glyphs drawn and writes the subset as linked PDF objects. SharedEmbeddableFace hands out
 * references to faces kept for the whole process, under one lock. A canvas's TPdfFont gathers uses
 * in FUsed, TakeUses empties them into a list, and MergeUses folds that list into another
 * TPdfFont, whose Write produces the font file, descriptor, widths and Unicode map. Glyph numbers
 * stay those of the whole face throughout, which the widths, the map and the subset rely on.
 */
#include "pdf/PdfFont.h"

#include "pdf/PdfDocument.h"

#include <QList>
#include <QPointF>
#include <algorithm>
#include <array>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

void THbFaceDeleter::operator()(hb_face_t* Face) const
{
  hb_face_destroy(Face);
}

namespace {

struct THbBlobDeleter {
  void operator()(hb_blob_t* Blob) const { hb_blob_destroy(Blob); }
};
using THbBlob = std::unique_ptr<hb_blob_t, THbBlobDeleter>;

struct THbFontDeleter {
  void operator()(hb_font_t* Font) const { hb_font_destroy(Font); }
};
using THbFont = std::unique_ptr<hb_font_t, THbFontDeleter>;

struct THbSubsetInputDeleter {
  void operator()(hb_subset_input_t* Input) const { hb_subset_input_destroy(Input); }
};

// A blob that keeps Data alive as long as HarfBuzz needs it.
THbBlob BlobOf(QByteArray Data)
{
  // The array lives on the heap because HarfBuzz may hold the blob longer than the THbBlob
  // returned here; the callback deletes it when the last reference goes.
  auto* Kept = new QByteArray(std::move(Data));
  return THbBlob(hb_blob_create(Kept->constData(), static_cast<unsigned>(Kept->size()), HB_MEMORY_MODE_READONLY,
                                Kept, [](void* Owned) { delete static_cast<QByteArray*>(Owned); }));
}

THbBlob TableOf(hb_face_t* Face, const char* Tag)
{
  // The call gives a reference of our own, which THbBlob drops. A table the face lacks comes back
  // as an empty blob, which HasTable relies on.
  return THbBlob(hb_face_reference_table(Face, hb_tag_from_string(Tag, 4)));
}

bool HasTable(hb_face_t* Face, const char* Tag)
{
  return hb_blob_get_length(TableOf(Face, Tag).get()) != 0;
}

// A big-endian field of Size bytes at Offset in a table; 0 past its end.
quint32 Field(hb_face_t* Face, const char* Tag, unsigned Offset, unsigned Size)
{
  const THbBlob Table = TableOf(Face, Tag);
  unsigned Length = 0;
  const char* Data = hb_blob_get_data(Table.get(), &Length);
  if (Offset + Size > Length)
    return 0;
  // The bytes 01 02 give 0x0102, or 258. The cast to quint8 matters where char is signed: a byte
  // of 0x80 or more would otherwise spread ones over the higher bits.
  quint32 Value = 0;
  for (unsigned I = 0; I < Size; ++I)
    Value = (Value << 8) | static_cast<quint8>(Data[Offset + I]);
  return Value;
}

// What the font file says of the face's own style.
struct TFaceStyle {
  bool Bold;
  bool Italic;
  bool FixedPitch;
};

TFaceStyle StyleOf(hb_face_t* Face)
{
  // Either table is enough to make the face bold or italic. A missing table reads as 0 and so
  // counts as plain.
  const quint32 MacStyle = Field(Face, "head", 44, 2);
  const quint32 Selection = Field(Face, "OS/2", 62, 2);
  return {(MacStyle & 1) != 0 || (Selection & 0x20) != 0, (MacStyle & 2) != 0 || (Selection & 1) != 0,
          Field(Face, "post", 12, 4) != 0};
}

// The PostScript name, else one made from the family and style.
QByteArray PostScriptName(hb_face_t* Face, const QRawFont& Raw)
{
  // The zeroed buffer makes a missing name read as empty; a name that does not fit is cut short.
  std::array<char, 128> Buffer{};
  unsigned Size = Buffer.size();
  hb_ot_name_get_utf8(Face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &Size, Buffer.data());
  QString Name = QString::fromUtf8(Buffer.data());
  if (Name.isEmpty())
    Name = Raw.familyName() + u'-' + Raw.styleName();
  // What is left can stand in a PDF name without escapes: "Noto Sans-Bold" becomes
  // "NotoSans-Bold".
  QByteArray Clean;
  for (const QChar Ch : Name)
    if (Ch.unicode() < 0x80 && (Ch.isLetterOrNumber() || Ch == u'-' || Ch == u'_'))
      Clean += static_cast<char>(Ch.unicode());
  return Clean.isEmpty() ? QByteArray("Font") : Clean;
}

// The box around the glyphs, in thousandths of the em.
QByteArray BoundingBox(hb_font_t* Font, const std::vector<quint32>& Glyphs, double Scale)
{
  // Starting from zero keeps the origin inside the box, even with no glyphs at all. HarfBuzz
  // measures height downwards from the top, so it is normally negative: a bearing of 700 with a
  // height of -900 puts the bottom at -200.
  hb_position_t Left = 0, Bottom = 0, Right = 0, Top = 0;
  for (const quint32 Glyph : Glyphs) {
    hb_glyph_extents_t Extents{};
    if (!hb_font_get_glyph_extents(Font, Glyph, &Extents))
      continue;
    Left = std::min(Left, Extents.x_bearing);
    Right = std::max(Right, Extents.x_bearing + Extents.width);
    Top = std::max(Top, Extents.y_bearing);
    Bottom = std::min(Bottom, Extents.y_bearing + Extents.height);
  }
  QByteArray Box;
  for (const hb_position_t Value : {Left, Bottom, Right, Top})
    Box += QByteArray::number(static_cast<int>(Value * Scale)) + ' ';
  return Box.trimmed();
}

QByteArray Hex4(quint32 Value)
{
  return QByteArray::number(Value, 16).rightJustified(4, '0').toUpper();
}

// Six capitals naming this subset, the same for the same glyphs.
QByteArray SubsetTag(const std::map<quint32, char32_t>& Glyphs, int Number)
{
  // The map runs in glyph order, so the order of drawing does not change the tag. Number is mixed
  // in so that two fonts with the same glyphs start from different hashes.
  quint32 Hash = 2166136261u ^ static_cast<quint32>(Number);
  for (const auto& Entry : Glyphs)
    Hash = (Hash ^ Entry.first) * 16777619u;
  QByteArray Tag;
  // Takes base 26 digits, lowest first: a hash of 27 would give BBAAAA.
  for (int I = 0; I < 6; ++I) {
    Tag += static_cast<char>('A' + Hash % 26);
    Hash /= 26;
  }
  return Tag;
}

} // namespace

QByteArray ToUnicodeMap(const std::vector<std::pair<quint32, char32_t>>& Codes, int CodeBytes)
{
  // Two hex digits for each byte of a code: 0x41 is 41 in a one-byte font and 0041 in a two-byte
  // one. The code space must match, ending at FF or FFFF.
  const auto CodeHex = [&](quint32 Code) {
    return QByteArray::number(Code, 16).rightJustified(2 * CodeBytes, '0').toUpper();
  };
  QByteArray Map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<" + CodeHex(0) + "> <" + CodeHex((1u << (8 * CodeBytes)) - 1) +
                   ">\nendcodespacerange\n";
  // A CMap block may hold at most 100 entries, so 250 codes go out as blocks of 100, 100 and 50.
  // No codes means no block.
  for (std::size_t Start = 0; Start < Codes.size(); Start += 100) {
    const std::size_t End = std::min(Codes.size(), Start + 100);
    Map += QByteArray::number(static_cast<qulonglong>(End - Start)) + " beginbfchar\n";
    for (std::size_t I = Start; I < End; ++I)
      Map += "<" + CodeHex(Codes[I].first) + "> <" + Utf16Hex(Codes[I].second) + ">\n";
    Map += "endbfchar\n";
  }
  return Map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

QByteArray Utf16Hex(char32_t Code)
{
  if (Code < 0x10000)
    return Hex4(Code);
  // U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give
  // DE00.
  const char32_t Above = Code - 0x10000;
  return Hex4(0xD800 + (Above >> 10)) + Hex4(0xDC00 + (Above & 0x3FF));
}

THbFace FaceOf(const QRawFont& Raw)
{
  if (!Raw.isValid())
    return {};
  // The zero tag asks FreeType for the whole font file.
  const char WholeFile[4] = {};
  QByteArray File = Raw.fontTable(WholeFile);
  if (File.isEmpty())
    return {};
  const QByteArray Head = Raw.fontTable("head");
  const THbBlob Blob = BlobOf(std::move(File));
  const unsigned Count = hb_face_count(Blob.get());
  if (Count <= 1)
    return THbFace(hb_face_create(Blob.get(), 0));
  // In a collection, the face whose header is the one Qt reads.
  for (unsigned Index = 0; Index < Count; ++Index) {
    THbFace Face(hb_face_create(Blob.get(), Index));
    unsigned Length = 0;
    // The table blob is gone after this statement, but it was a window on the file's bytes, which
    // Blob still holds for the comparison below.
    const char* Data = hb_blob_get_data(TableOf(Face.get(), "head").get(), &Length);
    if (QByteArray::fromRawData(Data, static_cast<qsizetype>(Length)) == Head)
      return Face;
  }
  return {};
}

QByteArray FontSubset(hb_face_t* Face, const std::vector<quint32>& Glyphs)
{
  const std::unique_ptr<hb_subset_input_t, THbSubsetInputDeleter> Input(hb_subset_input_create_or_fail());
  if (!Input)
    return {};
  hb_set_t* Kept = hb_subset_input_glyph_set(Input.get());
  // Glyph 0, the one for missing characters, has to be in every font, whether or not the page drew
  // it.
  hb_set_add(Kept, 0);
  for (const quint32 Glyph : Glyphs)
    hb_set_add(Kept, Glyph);
  // The page content names glyphs by their numbers in the whole face.
  hb_subset_input_set_flags(Input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
  // Text is laid out before it reaches the PDF: only outlines and metrics
  // are needed.
  hb_set_t* Dropped = hb_subset_input_set(Input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* Tag : {"GSUB", "GPOS", "GDEF", "kern"})
    hb_set_add(Dropped, hb_tag_from_string(Tag, 4));
  const THbFace Subset(hb_subset_or_fail(Face, Input.get()));
  if (!Subset)
    return {};
  const THbBlob Blob(hb_face_reference_blob(Subset.get()));
  unsigned Length = 0;
  const char* Data = hb_blob_get_data(Blob.get(), &Length);
  return QByteArray(Data, static_cast<qsizetype>(Length));
}

THbFace TPdfFont::EmbeddableFace(const QRawFont& Raw)
{
  THbFace Face = FaceOf(Raw);
  if (!Face)
    return {};
  // A face whose licence forbids embedding, or allows only its bitmaps.
  const quint32 Licence = Field(Face.get(), "OS/2", 8, 2);
  // The low four bits are compared as a whole: 0x0002 is refused, while 0x0008 and 0 pass. A face
  // without the table reads as 0 and passes too.
  if ((Licence & 0x000F) == 2 || (Licence & 0x0200) != 0)
    return {};
  if (!HasTable(Face.get(), "glyf") && !HasTable(Face.get(), "CFF "))
    return {};
  return Face;
}

THbFace TPdfFont::SharedEmbeddableFace(const QRawFont& Raw)
{
  // Known by what tells faces apart and by its header, which changes with
  // the font file. A face is read outside the lock, as a wide one takes
  // long; whoever needs the same face meanwhile waits for it, the rest go
  // on. A reading that failed is left for the next to try again.
  struct TKnown {
    QString Family;
    QString Style;
    int Weight;
    QFont::Style Slant;
    QByteArray Head;
    THbFace Face = nullptr;
    bool Ready = false;
    bool Failed = false;
  };
  static std::mutex Lock;
  static std::condition_variable Read;
  // An entry stays where it is while its face is read.
  static std::deque<TKnown> Known;
  const QByteArray Head = Raw.fontTable("head");
  const QString Family = Raw.familyName();
  const QString Style = Raw.styleName();
  // Each caller owns a reference of its own, and destroying it leaves the one in Known. Entries
  // are not removed, so a face once read stays for the life of the process.
  const auto Shared = [](const THbFace& Face) { return THbFace(Face ? hb_face_reference(Face.get()) : nullptr); };
  std::unique_lock Locked(Lock);
  for (;;) {
    const auto Found = std::find_if(Known.begin(), Known.end(), [&](const TKnown& Face) {
      return !Face.Failed && Face.Family == Family && Face.Style == Style && Face.Weight == Raw.weight() &&
             Face.Slant == Raw.style() && Face.Head == Head;
    });
    if (Found == Known.end())
      break;
    const TKnown& Face = *Found;
    // The wait lets go of the lock, and other threads may append to Known meanwhile. That
    // invalidates deque iterators but not references, so Face is used from here on, not Found.
    Read.wait(Locked, [&] { return Face.Ready; });
    if (!Face.Failed)
      return Shared(Face.Face);
  }
  // The entry goes in unready before the lock is released, so that a second thread asking for this
  // face finds it and waits rather than reading the file again.
  TKnown& Mine = Known.emplace_back(TKnown{Family, Style, Raw.weight(), Raw.style(), Head});
  Locked.unlock();
  THbFace Face;
  try {
    Face = EmbeddableFace(Raw);
  } catch (...) {
    // Without this the waiting threads would sleep for good. Once woken they search again, pass
    // over the failed entry, and the first to find none adds a new one and reads.
    Locked.lock();
    Mine.Failed = Mine.Ready = true;
    Read.notify_all();
    throw;
  }
  Locked.lock();
  // An empty face is an answer as well: it is ready and not failed, so a face that cannot be
  // embedded is not read again.
  Mine.Face = std::move(Face);
  Mine.Ready = true;
  Read.notify_all();
  return Shared(Mine.Face);
}

// FCff and FUsed are worked out from FFace, since the parameter has been moved from by then; FFace
// must therefore stay declared ahead of them.
TPdfFont::TPdfFont(const QRawFont& Raw, THbFace Face, int Number, int Object)
  : FRaw(Raw),
    FFace(std::move(Face)),
    FName("/F" + QByteArray::number(Number)),
    FObject(Object),
    FCff(!HasTable(FFace.get(), "glyf")),
    FUsed(hb_face_get_glyph_count(FFace.get()))
{
  const TFaceStyle Style = StyleOf(FFace.get());
  // Raw carries the style asked for and Style what the file has, so a bold request answered by a
  // regular file sets the flag. A fixed-pitch face is left unmarked.
  FSyntheticBold = Raw.weight() >= QFont::Bold && !Style.Bold && !Style.FixedPitch;
  FSyntheticItalic = Raw.style() != QFont::StyleNormal && !Style.Italic;
}

TPdfFont::~TPdfFont() = default;

bool SameFace(const QRawFont& A, const QRawFont& B)
{
  return A.familyName() == B.familyName() && A.styleName() == B.styleName() && A.weight() == B.weight() &&
         A.style() == B.style();
}

TPdfFont::TUses TPdfFont::TakeUses()
{
  TUses Uses;
  Uses.reserve(FTouched.size());
  // Walking FTouched costs as much as the glyphs used, not the glyphs in the face. Each entry must
  // go back to 0, as Touch lists a glyph only when it finds 0 there.
  for (const quint32 Glyph : FTouched) {
    Uses.emplace_back(Glyph, FUsed[Glyph]);
    FUsed[Glyph] = 0;
  }
  FTouched.clear();
  return Uses;
}

void TPdfFont::MergeUses(const TUses& Uses)
{
  for (const auto& [Glyph, Use] : Uses) {
    if (Glyph >= FUsed.size())
      continue;
    // A use with text replaces what is there; one without only fills an empty place. If page 1
    // tells that glyph 36 shows A and page 2 merely draws it, A stays. FTouched is not updated, so
    // TakeUses does not return merged glyphs.
    if ((Use & Told) != 0 || FUsed[Glyph] == 0)
      FUsed[Glyph] = Use;
  }
}

bool TPdfFont::Shows(const QRawFont& Raw) const
{
  return SameFace(Raw, FRaw);
}

void TPdfFont::Write(TPdfDocument& Document) const
{
  std::map<quint32, char32_t> Glyphs;
  std::vector<quint32> Used;
  for (quint32 Glyph = 0; Glyph < FUsed.size(); ++Glyph)
    if (FUsed[Glyph] != 0) {
      // The mask strips the flags: 0xC0000041 leaves 0x41, the letter A. A glyph with no known
      // text gets 0.
      Glyphs.emplace(Glyph, static_cast<char32_t>(FUsed[Glyph] & TextBits));
      Used.push_back(Glyph);
    }
  const QByteArray BaseFont = "/" + SubsetTag(Glyphs, FObject) + "+" + PostScriptName(FFace.get(), FRaw);
  const QList<QPointF> Advances =
    FRaw.advancesForGlyphIndexes(QList<quint32>(Used.begin(), Used.end()), QRawFont::UseDesignMetrics);
  // Advances come in pixels at the font's own size, while PDF widths are in thousandths of the em:
  // 10 pixels at size 20 become 500. The lower bound avoids dividing by zero.
  const double PerPixel = 1000.0 / std::max<qreal>(FRaw.pixelSize(), 1e-6);
  QByteArray Widths = "[";
  for (std::size_t I = 0; I < Used.size(); ++I)
    Widths += QByteArray::number(Used[I]) + " [" + PdfNumber(Advances[static_cast<qsizetype>(I)].x() * PerPixel) + "] ";
  Widths += "]";

  const THbFont Font(hb_font_create(FFace.get()));
  // A new HarfBuzz font measures in font units, so with 2048 units to the em an ascent of 1536
  // becomes 750.
  const double Scale = 1000.0 / std::max(1u, hb_face_get_upem(FFace.get()));
  hb_position_t Ascent = 0, Descent = 0, CapHeight = 0;
  hb_ot_metrics_get_position(Font.get(), HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &Ascent);
  hb_ot_metrics_get_position(Font.get(), HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &Descent);
  if (!hb_ot_metrics_get_position(Font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &CapHeight))
    CapHeight = Ascent;
  const TFaceStyle Style = StyleOf(FFace.get());
  const int Flags = 4 | (Style.FixedPitch ? 1 : 0) | (FSyntheticItalic || Style.Italic ? 64 : 0);

  // The objects name one another, so their numbers are needed before the bodies are put together.
  // FObject, the font's own number, was fixed at construction.
  const int FileObject = Document.Reserve();
  const int Descriptor = Document.Reserve();
  const int CidFont = Document.Reserve();
  const int ToUnicode = Document.Reserve();
  QByteArray File = FontSubset(FFace.get(), Used);
  if (File.isEmpty()) {
    // A face HarfBuzz cannot subset goes in whole.
    const THbBlob Whole(hb_face_reference_blob(FFace.get()));
    unsigned Length = 0;
    const char* Data = hb_blob_get_data(Whole.get(), &Length);
    File = QByteArray(Data, static_cast<qsizetype>(Length));
  }
  // CFF outlines go in as the OpenType file they came in; their glyphs are
  // chosen by number, as TrueType glyphs are through the identity map.
  Document.WriteStream(FileObject,
                       FCff ? QByteArray("/Subtype /OpenType") : "/Length1 " + QByteArray::number(File.size()),
                       Bytes(File));
  Document.WriteObject(Descriptor, "<< /Type /FontDescriptor /FontName " + BaseFont + " /Flags " +
                                    QByteArray::number(Flags) + " /FontBBox [" +
                                    BoundingBox(Font.get(), Used, Scale) + "] /ItalicAngle " +
                                    PdfNumber(hb_style_get_value(Font.get(), HB_STYLE_TAG_SLANT_ANGLE)) +
                                    " /Ascent " + QByteArray::number(static_cast<int>(Ascent * Scale)) +
                                    " /Descent " + QByteArray::number(static_cast<int>(Descent * Scale)) +
                                    " /CapHeight " + QByteArray::number(static_cast<int>(CapHeight * Scale)) +
                                    " /StemV 80 " + (FCff ? "/FontFile3 " : "/FontFile2 ") +
                                    QByteArray::number(FileObject) + " 0 R >>");
  // With Identity-H a two-byte code is the glyph number itself, which holds because FontSubset
  // keeps the numbering. The explicit identity map is for TrueType outlines alone.
  Document.WriteObject(CidFont, "<< /Type /Font /Subtype " + QByteArray(FCff ? "/CIDFontType0" : "/CIDFontType2") +
                                  " /BaseFont " + BaseFont +
                                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                  " /FontDescriptor " + QByteArray::number(Descriptor) + " 0 R" +
                                  (FCff ? "" : " /CIDToGIDMap /Identity") + " /W " + Widths + " >>");
  // Glyphs without known text are left out of the map but keep their outlines and widths, so they
  // still draw.
  std::vector<std::pair<quint32, char32_t>> Shown;
  for (const auto& Entry : Glyphs)
    if (Entry.second != 0)
      Shown.push_back(Entry);
  // The map is a temporary that ends with this statement, so WriteStream must be done with the
  // view when it returns.
  Document.WriteStream(ToUnicode, {}, Bytes(ToUnicodeMap(Shown, 2)));
  Document.WriteObject(FObject, "<< /Type /Font /Subtype /Type0 /BaseFont " + BaseFont +
                                  " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(CidFont) +
                                  " 0 R] /ToUnicode " + QByteArray::number(ToUnicode) + " 0 R >>");
}
