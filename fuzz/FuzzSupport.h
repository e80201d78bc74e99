#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Creates the application object once, on Qt's offscreen platform.
void EnsureApplication();

// Reads small numbers off the front of the fuzzer's input.
class TFuzzInput {
public:
  TFuzzInput(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  int Byte()
  {
    if (FSize == 0)
      return 0;
    --FSize;
    return *FData++;
  }
  int Range(int Low, int High) { return Low + (Byte() | Byte() << 8) % (High - Low + 1); }
  QByteArray Rest() const { return QByteArray(reinterpret_cast<const char*>(FData), static_cast<qsizetype>(FSize)); }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
};

#include "page/PagePainter.h"
#include "platform/Canvas.h"

// A canvas with set metrics that keeps a digest of every call, cheap
// enough that a fuzzer can compare pages drawn in different orders.
class TDigestCanvas : public TCanvas {
public:
  // Source text (size 7 in the fuzzers) is CellWidth x CellHeight a
  // character; the bands' fonts are half as wide and BandHeight high.
  int CellWidth = 1;
  int CellHeight = 1;
  int BandHeight = 0;
  std::uint64_t Digest = 0;

  void TextOut(int X, int Y, QStringView Text) override;
  int TextWidth(QStringView Text) override;
  int TextHeight(QStringView Text) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Line(int X1, int Y1, int X2, int Y2) override;
  void Place(const TPlacement& Placement) override;

private:
  void Mix(std::uint64_t Value);
};

// A text laid out for the fuzzers, with the page engine and no widget.
struct TFuzzPages {
  TDigestCanvas Canvas;
  TSourceText Text;
  TPageOptions Options;
  TBand Header;
  TBand Footer;
  TPageLayout Layout;

  TFuzzPages();
  void Load(const QByteArray& Bytes);
  void LayOut(int Width, int Height);
  // The digest of one page drawn by Painter.
  std::uint64_t PageDigest(TPagePainter& Painter, int Page, const std::optional<TLineMark>& Match = std::nullopt);
};
