#include "pdf/PdfFaces.h"

#include "pdf/PdfDocument.h"

TPdfFont* TPdfFaces::FaceFor(const QRawFont& Raw)
{
  constexpr std::size_t Kept = 8;
  for (const TSeen& Seen : FSeen)
    if (Seen.Raw == Raw)
      return Seen.Face;
  TPdfFont* Face = FindFace(Raw);
  if (FSeen.size() == Kept)
    FSeen.erase(FSeen.begin());
  FSeen.push_back({Raw, Face});
  return Face;
}

TPdfFont* TPdfFaces::FindFace(const QRawFont& Raw)
{
  if (!HasFace(Raw))
    return nullptr;
  for (const auto& Face : FFaces)
    if (Face->Shows(Raw))
      return Face.get();
  for (const QRawFont& Refused : FRefused)
    if (SameFace(Raw, Refused))
      return nullptr;
  THbFace Face = TakePrepared(Raw);
  if (!Face) {
    FRefused.push_back(Raw);
    return nullptr;
  }
  FFaces.push_back(
    std::make_unique<TPdfFont>(Raw, std::move(Face), static_cast<int>(FFaces.size()) + 1, FDocument->Reserve()));
  return FFaces.back().get();
}

void TPdfFaces::Prepare(const QRawFont& Raw)
{
  if (!HasFace(Raw))
    return;
  for (const auto& Face : FFaces)
    if (Face->Shows(Raw))
      return;
  for (const TPrepared& Prepared : FPrepared)
    if (SameFace(Raw, Prepared.Raw))
      return;
  FPrepared.push_back({Raw, TPdfFont::EmbeddableFace(Raw)});
}

// The face read ahead for Raw, else read now.
THbFace TPdfFaces::TakePrepared(const QRawFont& Raw)
{
  for (auto Prepared = FPrepared.begin(); Prepared != FPrepared.end(); ++Prepared)
    if (SameFace(Raw, Prepared->Raw)) {
      THbFace Face = std::move(Prepared->Face);
      FPrepared.erase(Prepared);
      return Face;
    }
  return TPdfFont::EmbeddableFace(Raw);
}

QByteArray TPdfFaces::Write(TPdfDocument& Document) const
{
  QByteArray Resources = "<< ";
  for (const auto& Face : FFaces) {
    Face->Write(Document);
    Resources += Face->Name() + " " + QByteArray::number(Face->Object()) + " 0 R ";
  }
  FBoxes.Write(Document, Resources);
  return Resources + ">>";
}

void TPdfFaces::Clear()
{
  FDocument = nullptr;
  FFaces.clear();
  FRefused.clear();
  FSeen.clear();
  FBoxes.Clear();
}
