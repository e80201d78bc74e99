/*
 * Turns pages drawn on a canvas into content streams that use one document's font names. Number
 * walks a page's marks in order and gives one fill a mark; FilledContent then copies the content
 * with those fills put in, touching no member state. Fills point at names held by the fonts here,
 * so Clear has to wait until the last fill is used. Write belongs after the last page is numbered,
 * since numbering gathers the glyph uses.
 */
#include "pdf/PdfResources.h"

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "platform/Exceptions.h"

TPdfFont* TPdfResources::Meet(const TFaceSource& Source, TPdfDocument& Document)
{
  const QRawFont Raw = FCanvas.FaceOf(Source);
  for (const auto& Face : FFaces)
    if (Face->Shows(Raw))
      return Face.get();
  // The canvases that drew the page have read it already.
  THbFace Face = TPdfFont::SharedEmbeddableFace(Raw);
  // The canvas that met it could embed it: so can this one, but for a
  // font file changed in between.
  if (!Face)
    throw EPrinter(QStringLiteral("The face %1 could not be read again").arg(Raw.familyName()));
  // The face's number is one more than the count so far: the third face met gets 3.
  FFaces.push_back(
    std::make_unique<TPdfFont>(Raw, std::move(Face), static_cast<int>(FFaces.size()) + 1, Document.Reserve()));
  return FFaces.back().get();
}

std::vector<TPdfFill> TPdfResources::Number(const TPdfPage& Page, TPdfDocument& Document)
{
  std::vector<TPdfFill> Fills;
  Fills.reserve(Page.Marks.size());
  // A page names few faces, each many times: the last one found is kept.
  const TPdfFont* LastCanvasFace = nullptr;
  const QByteArray* LastName = nullptr;
  for (const TPdfMark& Mark : Page.Marks) {
    switch (Mark.Kind) {
    case TPdfMark::TKind::FaceMet:
      FOfCanvasFace[Mark.Face] = Meet(Page.Sources[Mark.Source], Document);
      // The entry just set may lead to another document face, so a name kept for the same canvas
      // face is dropped.
      LastCanvasFace = nullptr;
      // Nothing is inserted here, but the empty fill keeps Fills and Marks in step by index.
      Fills.push_back({});
      break;
    case TPdfMark::TKind::FaceName:
      if (Mark.Face != LastCanvasFace) {
        LastName = &FOfCanvasFace.at(Mark.Face)->Name();
        LastCanvasFace = Mark.Face;
      }
      Fills.push_back({LastName});
      break;
    case TPdfMark::TKind::Box: {
      const TPdfBoxFonts::TGlyph Glyph = FBoxes.Find(Document, Page.Shapes[Mark.Source], Mark.Code);
      Fills.push_back({&Glyph.Font, Glyph.Code});
      break;
    }
    }
  }
  // Done after the marks, when the faces met on this page are in the map; at throws for one that
  // is not.
  for (const auto& [Face, Uses] : Page.Uses)
    FOfCanvasFace.at(Face)->MergeUses(Uses);
  return Fills;
}

std::string FilledContent(const TPdfPage& Page, const std::vector<TPdfFill>& Fills)
{
  static constexpr char Hex[] = "0123456789ABCDEF";
  const std::string& Content = Page.Content;
  std::string Out;
  Out.reserve(Content.size() + 4 * Page.Marks.size());
  std::size_t From = 0;
  // Marks have to come in rising order of position: To - From is unsigned and would wrap.
  const auto CopyTo = [&](std::size_t To) {
    Out.append(Content, From, To - From);
    From = To;
  };
  const auto Append = [&](const QByteArray& Bytes) {
    Out.append(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
  };
  const QByteArray* BoxFont = nullptr;
  for (std::size_t I = 0; I < Page.Marks.size(); ++I) {
    const TPdfMark& Mark = Page.Marks[I];
    const TPdfFill& Fill = Fills[I];
    switch (Mark.Kind) {
    case TPdfMark::TKind::FaceMet:
      break;
    case TPdfMark::TKind::FaceName:
      CopyTo(Mark.At);
      Append(*Fill.Name);
      break;
    case TPdfMark::TKind::Box:
      CopyTo(Mark.At);
      // The font is named again unless this box continues a run and the box before it had the same
      // font, compared by address.
      if (!Mark.Continues || BoxFont != Fill.Name) {
        Append(*Fill.Name);
        Out += " 1 Tf\n";
      }
      BoxFont = Fill.Name;
      CopyTo(Mark.CodeAt);
      // Two hex digits take the place of the two bytes at CodeAt: code 167 gives 10 and 7, written
      // A7.
      Out += Hex[Fill.Code >> 4];
      Out += Hex[Fill.Code & 15];
      From += 2;
      break;
    }
  }
  CopyTo(Content.size());
  return Out;
}

std::string TPdfResources::Resolve(const TPdfPage& Page, TPdfDocument& Document)
{
  return FilledContent(Page, Number(Page, Document));
}

QByteArray TPdfResources::Write(TPdfDocument& Document) const
{
  QByteArray Resources = "<< ";
  for (const auto& Face : FFaces) {
    Face->Write(Document);
    Resources += Face->Name() + " " + QByteArray::number(Face->Object()) + " 0 R ";
  }
  FBoxes.Write(Document, Resources);
  return Resources + ">>";
}

void TPdfResources::Clear()
{
  FFaces.clear();
  FOfCanvasFace.clear();
  FBoxes.Clear();
}
