#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <map>
#include <vector>

class TPdfDocument;

// One font face embedded in a PDF: the glyphs used, what text each shows,
// and at the end a subset of the face holding just those glyphs.
class TPdfFont {
public:
  TPdfFont(const QRawFont& Raw, int Number, int Object);

  // Whether the face has TrueType outlines, which a PDF embeds, and a
  // licence that lets it be embedded; glyphs of other faces are drawn as
  // outlines.
  static bool Embeddable(const QRawFont& Raw);
  bool Shows(const QRawFont& Raw) const;
  // The resource name, as /F<number>.
  const QByteArray& Name() const { return FName; }
  int Object() const { return FObject; }
  // Whether Qt draws this face slanted or thickened because the face has no such style.
  bool SyntheticItalic() const { return FSyntheticItalic; }
  bool SyntheticBold() const { return FSyntheticBold; }

  void Use(quint32 Glyph, char32_t Text)
  {
    if (Glyph < FUsed.size())
      FUsed[Glyph] = Shown | Text;
  }
  void Use(quint32 Glyph)
  {
    if (Glyph < FUsed.size() && FUsed[Glyph] == 0)
      FUsed[Glyph] = Shown;
  }
  void Write(TPdfDocument& Document) const;

private:
  QRawFont FRaw;
  QByteArray FName;
  int FObject;
  bool FSyntheticItalic = false;
  bool FSyntheticBold = false;
  // For each glyph: Shown when used, with the code point it shows (0 when
  // unknown).
  static constexpr quint32 Shown = 0x80000000u;
  std::vector<quint32> FUsed;
};

// A TrueType font holding only Glyphs (and the glyphs they are built from);
// every other glyph is empty. Empty when the face has no TrueType outlines.
QByteArray TrueTypeSubset(const QRawFont& Raw, const std::map<quint32, char32_t>& Glyphs);

// A code point as PDF text strings hold it: UTF-16BE in hex, a surrogate
// pair above the Basic Multilingual Plane.
QByteArray Utf16Hex(char32_t Code);
