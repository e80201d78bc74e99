#include "pdf/PdfResources.h"

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "platform/Exceptions.h"

void TPdfResources::Prepare(const QRawFont& Raw)
{
  if (!HasFace(Raw))
    return;
  for (const auto& Face : FFaces)
    if (Face->Shows(Raw))
      return;
  for (const TPrepared& Prepared : FPrepared)
    if (SameFace(Raw, Prepared.Raw))
      return;
  FPrepared.push_back({Raw, TPdfFont::SharedEmbeddableFace(Raw)});
}

// The face read ahead for Raw, else read now.
THbFace TPdfResources::TakePrepared(const QRawFont& Raw)
{
  for (auto Prepared = FPrepared.begin(); Prepared != FPrepared.end(); ++Prepared)
    if (SameFace(Raw, Prepared->Raw)) {
      THbFace Face = std::move(Prepared->Face);
      FPrepared.erase(Prepared);
      return Face;
    }
  return TPdfFont::SharedEmbeddableFace(Raw);
}

TPdfFont* TPdfResources::Meet(const TFaceSource& Source, TPdfDocument& Document)
{
  const QRawFont Raw = FCanvas.FaceOf(Source);
  for (const auto& Face : FFaces)
    if (Face->Shows(Raw))
      return Face.get();
  THbFace Face = TakePrepared(Raw);
  // The canvas that met it could embed it: so can this one, but for a
  // font file changed in between.
  if (!Face)
    throw EPrinter(QStringLiteral("The face %1 could not be read again").arg(Raw.familyName()));
  FFaces.push_back(
    std::make_unique<TPdfFont>(Raw, std::move(Face), static_cast<int>(FFaces.size()) + 1, Document.Reserve()));
  return FFaces.back().get();
}

std::string TPdfResources::Resolve(const TPdfPage& Page, TPdfDocument& Document)
{
  static constexpr char Hex[] = "0123456789ABCDEF";
  const std::string& Content = Page.Content;
  std::string Out;
  Out.reserve(Content.size() + 4 * Page.Marks.size());
  std::size_t From = 0;
  const auto CopyTo = [&](std::size_t To) {
    Out.append(Content, From, To - From);
    From = To;
  };
  const QByteArray* BoxFont = nullptr;
  for (const TPdfMark& Mark : Page.Marks) {
    switch (Mark.Kind) {
    case TPdfMark::TKind::FaceMet:
      FOfCanvasFace[Mark.Face] = Meet(Page.Sources[Mark.Source], Document);
      break;
    case TPdfMark::TKind::FaceName: {
      CopyTo(Mark.At);
      const QByteArray& Name = FOfCanvasFace.at(Mark.Face)->Name();
      Out.append(Name.constData(), static_cast<std::size_t>(Name.size()));
      break;
    }
    case TPdfMark::TKind::Box: {
      const TPdfBoxFonts::TGlyph Glyph = FBoxes.Find(Document, Page.Shapes[Mark.Source], Mark.Code);
      CopyTo(Mark.At);
      if (!Mark.Continues || BoxFont != &Glyph.Font) {
        Out.append(Glyph.Font.constData(), static_cast<std::size_t>(Glyph.Font.size()));
        Out += " 1 Tf\n";
      }
      BoxFont = &Glyph.Font;
      CopyTo(Mark.CodeAt);
      Out += Hex[Glyph.Code >> 4];
      Out += Hex[Glyph.Code & 15];
      From += 2;
      break;
    }
    }
  }
  CopyTo(Content.size());
  for (const auto& [Face, Uses] : Page.Uses)
    FOfCanvasFace.at(Face)->MergeUses(Uses);
  return Out;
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
