#pragma once

#include "platform/LaidOutText.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <vector>

class TPdfDocument;

// The document's own fonts for characters no face draws: Type 3 fonts
// whose every glyph is the box of one shape, drawn in the text's colour,
// each code reading back as the character it stands for. A font holds 256
// codes; a shape has as many fonts as its characters need.
class TPdfBoxFonts {
public:
  struct TGlyph {
    // The font's resource name, as /B<number>.
    const QByteArray& Font;
    unsigned char Code;
  };

  // The glyph for Code in a box of Shape; a new font reserves its object
  // in Document.
  TGlyph Find(TPdfDocument& Document, const TBoxShape& Shape, char32_t Code);
  // Writes the fonts; adds their entries to the font resource dictionary.
  void Write(TPdfDocument& Document, QByteArray& Resources) const;
  void Clear() { FFonts.clear(); }

private:
  struct TBoxFont {
    TBoxShape Shape;
    QByteArray Name;
    int Object;
    std::vector<char32_t> Codes;
    std::map<char32_t, unsigned char> Known;
  };

  void WriteFont(TPdfDocument& Document, const TBoxFont& Font) const;

  std::vector<std::unique_ptr<TBoxFont>> FFonts;
};
