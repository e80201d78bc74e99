/*
 * Gives out one-byte codes for boxed characters and later writes the Type 3 fonts that hold them.
 * Find reuses a character's code if its shape has one, and otherwise takes the next code, opening
 * a font when none has room. Write has to follow the last Find and precede the document's Finish,
 * which fails on a reserved object that was never written.
 */
#include "pdf/PdfBoxFonts.h"

#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"

#include <utility>

TPdfBoxFonts::TGlyph TPdfBoxFonts::Find(TPdfDocument& Document, const TBoxShape& Shape, char32_t Code)
{
  TBoxFont* Room = nullptr;
  for (const auto& Font : FFonts) {
    if (Font->Shape != Shape)
      continue;
    const auto Known = Font->Known.find(Code);
    if (Known != Font->Known.end())
      return {Font->Name, Known->second};
    // A code is one byte, so the 257th character of a shape opens a second font. The search still
    // goes on, since a later font may already know the character.
    if (Font->Codes.size() < 256)
      Room = Font.get();
  }
  if (!Room) {
    auto Font = std::make_unique<TBoxFont>();
    Font->Shape = Shape;
    Font->Name = "/B" + QByteArray::number(static_cast<qsizetype>(FFonts.size()) + 1);
    Font->Object = Document.Reserve();
    // The font lives on the heap, so the name handed out by reference stays put when the vector
    // grows, until Clear.
    Room = FFonts.emplace_back(std::move(Font)).get();
  }
  // The code is the index the character is about to take, so Codes[Given] leads back to it; Room
  // holds fewer than 256, so the cast loses nothing.
  const auto Given = static_cast<unsigned char>(Room->Codes.size());
  Room->Codes.push_back(Code);
  Room->Known.emplace(Code, Given);
  return {Room->Name, Given};
}

void TPdfBoxFonts::Write(TPdfDocument& Document, QByteArray& Resources) const
{
  for (const auto& Font : FFonts) {
    WriteFont(Document, *Font);
    Resources += Font->Name + " " + QByteArray::number(Font->Object) + " 0 R ";
  }
}

// Every code names the one glyph procedure: a frame filled even-odd in the
// current colour, in glyph units of a page pixel, y up from the baseline.
void TPdfBoxFonts::WriteFont(TPdfDocument& Document, const TBoxFont& Font) const
{
  const TBoxShape& S = Font.Shape;
  // Shape measures y downwards and the glyph upwards: Top -12 and Height 15 give Bottom -3 and an
  // upper edge at 12.
  const double Bottom = -(S.Top + S.Height);
  const QByteArray Bounds =
    PdfNumber(S.Left) + " " + PdfNumber(Bottom) + " " + PdfNumber(S.Left + S.Width) + " " + PdfNumber(-S.Top);
  const QByteArray Cell = PdfNumber(S.Cell);
  // The d1 operator declares a glyph without colours of its own, which is why it takes the text's.
  // The second rectangle is inset by Stroke on each side, so width 10 and stroke 1 leave a hole 8
  // wide.
  const QByteArray Frame = Cell + " 0 " + Bounds + " d1\n" + PdfNumber(S.Left) + " " + PdfNumber(Bottom) + " " +
                           PdfNumber(S.Width) + " " + PdfNumber(S.Height) + " re " + PdfNumber(S.Left + S.Stroke) +
                           " " + PdfNumber(Bottom + S.Stroke) + " " + PdfNumber(S.Width - 2 * S.Stroke) + " " +
                           PdfNumber(S.Height - 2 * S.Stroke) + " re f*\n";
  const int Procedure = Document.Reserve();
  Document.WriteStream(Procedure, {}, Bytes(Frame));

  std::vector<std::pair<quint32, char32_t>> Shown;
  QByteArray Names;
  QByteArray Procedures;
  QByteArray Widths;
  const QByteArray ProcedureRef = " " + QByteArray::number(Procedure) + " 0 R ";
  for (std::size_t Code = 0; Code < Font.Codes.size(); ++Code) {
    const QByteArray Name = "/g" + QByteArray::number(static_cast<qulonglong>(Code));
    Names += Name + " ";
    Procedures += Name + ProcedureRef;
    Widths += Cell + " ";
    // A zero character gets no ToUnicode entry but keeps its place in the encoding and the widths.
    if (Font.Codes[Code] != 0)
      Shown.emplace_back(static_cast<quint32>(Code), Font.Codes[Code]);
  }
  const int ToUnicode = Document.Reserve();
  Document.WriteStream(ToUnicode, {}, Bytes(ToUnicodeMap(Shown, 1)));
  Document.WriteObject(Font.Object, "<< /Type /Font /Subtype /Type3 /FontBBox [" + Bounds +
                                      "] /FontMatrix [1 0 0 1 0 0] /CharProcs << " + Procedures +
                                      ">> /Encoding << /Type /Encoding /Differences [0 " + Names +
                                      "] >> /FirstChar 0 /LastChar " +
                                      QByteArray::number(static_cast<qulonglong>(Font.Codes.size() - 1)) +
                                      " /Widths [" + Widths + "] /ToUnicode " + QByteArray::number(ToUnicode) +
                                      " 0 R /Resources << >> >>");
}
