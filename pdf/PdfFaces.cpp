/*
 * Answers which face object draws a raw font by trying the recent answers, the faces already made
 * and the refused ones, and turns to the font file when all of them miss.
 */
#include "pdf/PdfFaces.h"

#include "pdf/PdfContent.h"
#include "platform/DeviceFont.h"

TPdfFont* TPdfFaces::FaceFor(const QRawFont& Raw, const TDeviceFont& Device, QStringView Text, int Piece)
{
  constexpr std::size_t Kept = 8;
  for (const TSeen& Seen : FSeen)
    if (Seen.Raw == Raw)
      return Seen.Face;
  TPdfFont* Face = FindFace(Raw, Device, Text, Piece);
  if (FSeen.size() == Kept)
    FSeen.erase(FSeen.begin());
  // A null answer is kept too, so the glyphs of a refused face also skip the search; the oldest of
  // eight entries makes room.
  FSeen.push_back({Raw, Face});
  return Face;
}

TPdfFont* TPdfFaces::FindFace(const QRawFont& Raw, const TDeviceFont& Device, QStringView Text, int Piece)
{
  if (!HasFace(Raw))
    return nullptr;
  for (const auto& Face : FFaces)
    if (Face->Shows(Raw))
      return Face.get();
  for (const QRawFont& Refused : FRefused)
    if (SameFace(Raw, Refused))
      return nullptr;
  THbFace Face = TPdfFont::SharedEmbeddableFace(Raw);
  if (!Face) {
    FRefused.push_back(Raw);
    return nullptr;
  }
  FFaces.push_back(std::make_unique<TPdfFont>(Raw, std::move(Face)));
  FContent.Meet(*FFaces.back(), {Device.Key, Text.toString(), Piece});
  return FFaces.back().get();
}

std::vector<std::pair<const TPdfFont*, TPdfFont::TUses>> TPdfFaces::TakeUses()
{
  std::vector<std::pair<const TPdfFont*, TPdfFont::TUses>> Uses;
  for (const auto& Face : FFaces) {
    TPdfFont::TUses Used = Face->TakeUses();
    if (!Used.empty())
      Uses.emplace_back(Face.get(), std::move(Used));
  }
  return Uses;
}

void TPdfFaces::Clear()
{
  // FSeen holds plain pointers into FFaces, so the two must be emptied together.
  FFaces.clear();
  FRefused.clear();
  FSeen.clear();
}
