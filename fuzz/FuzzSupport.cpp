/*
 * Lets page drawing be compared without a widget: the canvas folds what is drawn into one number
 * instead of painting it. Text is loaded first, then laid out with the canvas's metrics, then
 * drawn a page at a time. Options and metrics must be set before the layout, which takes them in.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/Application.h"

void EnsureApplication()
{
  // Qt keeps references to these, so they must outlive the application object.
  static int Argc = 1;
  static char Name[] = "prentalo_fuzz";
  static char* Argv[] = {Name, nullptr};
  static TApplication* Application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new TApplication(Argc, Argv);
  }();
  (void)Application;
}

void TDigestCanvas::Mix(std::uint64_t Value)
{
  Digest = (Digest ^ Value) * 0x100000001B3ull;
}

void TDigestCanvas::TextOut(int X, int Y, QStringView Text)
{
  Mix(static_cast<std::uint32_t>(X));
  Mix(static_cast<std::uint32_t>(Y));
  Mix(static_cast<std::uint32_t>(Font.Color));
  Mix(Font.Style);
  for (const QChar Ch : Text)
    Mix(Ch.unicode());
}

int TDigestCanvas::TextWidth(QStringView Text)
{
  // With CellWidth 5, three characters are 15 wide at size 7 but 6 at another size, as 5 / 2 is
  // cut to 2.
  return static_cast<int>(Text.size()) * (Font.Size == 7 ? CellWidth : CellWidth / 2);
}

int TDigestCanvas::TextHeight(QStringView)
{
  return Font.Size == 7 ? CellHeight : BandHeight;
}

void TDigestCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  for (const int Value : {X1, Y1, X2, Y2, static_cast<int>(Brush.Color)})
    Mix(static_cast<std::uint32_t>(Value));
}

void TDigestCanvas::Line(int X1, int Y1, int X2, int Y2)
{
  for (const int Value : {X1, Y1, X2, Y2, Pen.Width})
    Mix(static_cast<std::uint32_t>(Value));
}

void TDigestCanvas::Place(const TPlacement& Placement)
{
  // Fractions count down to 1/1024: 0.5 mixes in 512. The signed step keeps the conversion of
  // negative values defined.
  for (const double Value : {Placement.Scale, Placement.X, Placement.Y})
    Mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(Value * 1024)));
}

TFuzzPages::TFuzzPages()
{
  Options.SourceFont.Size = 7;
  Header.Font.Size = 12;
  Footer.Font.Size = 12;
}

void TFuzzPages::Load(const QByteArray& Bytes)
{
  Text = TSourceText(TSourceLines::FromText(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size()))));
}

void TFuzzPages::LayOut(int Width, int Height)
{
  Layout = LayOutPages(Text, Options, Header, Footer, {Width, Height, Width}, Canvas);
}

std::uint64_t TFuzzPages::PageDigest(TPagePainter& Painter, int Page, const std::optional<TLineMark>& Match)
{
  // Starting from zero leaves what was drawn earlier out of this digest.
  Canvas.Digest = 0;
  Painter.DrawPage(Page, {QStringLiteral("Printed"), Match});
  return Canvas.Digest;
}
