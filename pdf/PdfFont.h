#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct hb_face_t;
class TPdfDocument;

// A font file as HarfBuzz reads it.
struct THbFaceDeleter {
  void operator()(hb_face_t* Face) const;
};
using THbFace = std::unique_ptr<hb_face_t, THbFaceDeleter>;

// Whether two raw fonts draw with the same face, at whatever size.
bool SameFace(const QRawFont& A, const QRawFont& B);

// The face a raw font draws with, read from its font file; empty when the
// face has no sfnt file (a Type 1 face, say).
THbFace FaceOf(const QRawFont& Raw);

// One font face embedded in a PDF: the glyphs used, what text each shows,
// and at the end a subset of the face holding just those glyphs.
class TPdfFont {
public:
  TPdfFont(const QRawFont& Raw, THbFace Face, int Number, int Object);
  // A face a page canvas draws with: it counts the glyphs of each page, for
  // the document's face to merge (TakeUses), and is never written.
  TPdfFont(const QRawFont& Raw, THbFace Face) : TPdfFont(Raw, std::move(Face), 0, 0) {}
  ~TPdfFont();

  // The face of Raw when a PDF can embed it: TrueType or CFF outlines, and
  // a licence that allows embedding. Glyphs of other faces are drawn as
  // outlines.
  static THbFace EmbeddableFace(const QRawFont& Raw);
  static bool Embeddable(const QRawFont& Raw) { return EmbeddableFace(Raw) != nullptr; }
  // The same, read once for every canvas and document of the process: a
  // face's file may take megabytes, and each worker's canvas meets the same
  // faces.
  static THbFace SharedEmbeddableFace(const QRawFont& Raw);
  bool Shows(const QRawFont& Raw) const;
  // The resource name, as /F<number>.
  const QByteArray& Name() const { return FName; }
  int Object() const { return FObject; }
  // Whether Qt draws this face slanted or thickened because the face has no such style.
  bool SyntheticItalic() const { return FSyntheticItalic; }
  bool SyntheticBold() const { return FSyntheticBold; }

  // Glyph shows Text: the text given last for a glyph is the one kept.
  void Use(quint32 Glyph, char32_t Text)
  {
    if (Glyph < FUsed.size()) {
      Touch(Glyph);
      FUsed[Glyph] = Shown | Told | Text;
    }
  }
  // Glyph is drawn, showing what it was told to show, if anything.
  void Use(quint32 Glyph)
  {
    if (Glyph < FUsed.size() && FUsed[Glyph] == 0) {
      Touch(Glyph);
      FUsed[Glyph] = Shown;
    }
  }
  // A glyph used since the last take, and its use.
  using TUses = std::vector<std::pair<quint32, quint32>>;
  // The uses since the last take, which are forgotten here.
  TUses TakeUses();
  // Uses taken from another face of the same file, made after those merged
  // before: merged in page order, the document keeps what one canvas
  // drawing every page would have kept.
  void MergeUses(const TUses& Uses);
  void Write(TPdfDocument& Document) const;

private:
  QRawFont FRaw;
  THbFace FFace;
  QByteArray FName;
  int FObject;
  bool FCff = false;
  bool FSyntheticItalic = false;
  bool FSyntheticBold = false;
  // For each glyph: Shown when used, with the code point it shows (0 when
  // unknown).
  static constexpr quint32 Shown = 0x80000000u;
  // Given its text by Use(Glyph, Text), which a later Use(Glyph) keeps.
  static constexpr quint32 Told = 0x40000000u;
  static constexpr quint32 TextBits = 0x001FFFFFu;
  void Touch(quint32 Glyph)
  {
    if (FUsed[Glyph] == 0)
      FTouched.push_back(Glyph);
  }
  std::vector<quint32> FUsed;
  std::vector<quint32> FTouched;
};

// The face with only Glyphs (and the glyphs they are built from) left in
// it, every glyph keeping its number; empty when HarfBuzz cannot subset it.
QByteArray FontSubset(hb_face_t* Face, const std::vector<quint32>& Glyphs);

// The Unicode map of a font whose codes are CodeBytes long: each code with
// the character it shows.
QByteArray ToUnicodeMap(const std::vector<std::pair<quint32, char32_t>>& Codes, int CodeBytes);

// A code point as PDF text strings hold it: UTF-16BE in hex, a surrogate
// pair above the Basic Multilingual Plane.
QByteArray Utf16Hex(char32_t Code);
