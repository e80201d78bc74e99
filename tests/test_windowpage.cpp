// The page inside the shown main window, as a person sees it: the same
// pixels as the control drawn alone, every row under the header band and
// above the footer. CTest runs these once more at a device pixel ratio of 2.
#include "platform/DateTime.h"
#include "shell/About.h"
#include "shell/MainForm.h"
#include "shell/DesignedList.h"
#include "tests/support/SettingsDir.h"
#include "view/SourceList.h"

#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

QByteArray SourceOfLines(int Count)
{
  static const char* const Block[] = {
    "{ a comment }",     "procedure Step(var N: Integer);", "begin",
    "  N := N + 1; // next", "  WriteLn('step ', N);",       "end;",
  };
  QByteArray Text;
  for (int I = 0; I < Count; ++I)
    Text += QByteArray(Block[I % 6]) + "\n";
  return Text;
}

// The page area of a grab: the control's client area left of its scroll
// bar, in the grab's device pixels.
QImage PageArea(const QImage& Grab, QWidget& Root, TSourceList& List)
{
  const qreal Ratio = Grab.devicePixelRatio();
  const QRect Client = List.contentsRect();
  const int Width = List.findChild<QScrollBar*>()->geometry().left() - Client.left();
  const QPoint Origin = List.mapTo(&Root, Client.topLeft());
  return Grab.copy(QRectF(QPointF(Origin) * Ratio, QSizeF(Width, Client.height()) * Ratio).toRect());
}

// The runs of pixel rows that a colour appears in, within columns [X0, X1).
std::vector<std::pair<int, int>> RowsWith(const QImage& Image, int X0, int X1,
                                          const std::function<bool(QRgb)>& Matches)
{
  std::vector<std::pair<int, int>> Runs;
  for (int Y = 0; Y < Image.height(); ++Y) {
    bool Found = false;
    for (int X = X0; X < X1 && !Found; ++X)
      Found = Matches(Image.pixel(X, Y));
    if (!Found)
      continue;
    if (!Runs.empty() && Runs.back().second == Y)
      Runs.back().second = Y + 1;
    else
      Runs.emplace_back(Y, Y + 1);
  }
  return Runs;
}

bool Near(QRgb Pixel, QColor Wanted, int Tolerance)
{
  return std::abs(qRed(Pixel) - Wanted.red()) <= Tolerance && std::abs(qGreen(Pixel) - Wanted.green()) <= Tolerance &&
         std::abs(qBlue(Pixel) - Wanted.blue()) <= Tolerance;
}

class WindowPage : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)); });
    File = Settings.Write("steps.pas", SourceOfLines(157));
    Form.show();
    Form.SourceList1->SetFileName(File);
    Form.SourceList1->LoadFile();
    QApplication::processEvents();
  }
  void TearDown() override { SetClock({}); }

  // The page in the window and the same page of a control shown alone at
  // the same size and with the same settings.
  std::pair<QImage, QImage> WindowAndAlone()
  {
    TSourceList& List = *Form.SourceList1;
    QApplication::processEvents();
    const QImage InWindow = PageArea(Form.grab().toImage(), Form, List);

    TSourceList Alone;
    ApplySourceListDesign(Alone);
    Alone.SetShowLineNumbers(List.ShowLineNumbers());
    Alone.SetFileName(File);
    Alone.LoadFile();
    Alone.resize(List.size());
    Alone.show();
    QApplication::processEvents();
    Alone.SetPage(List.Page());
    QApplication::processEvents();
    EXPECT_EQ(Alone.Page(), List.Page());
    return {InWindow, PageArea(Alone.grab().toImage(), Alone, Alone)};
  }

  // Every text row of the page lies between the bands, one line height
  // apart, and the page shows as many rows as it holds lines.
  void ExpectRowsBetweenTheBands(const QImage& Page)
  {
    const TSourceList& List = *Form.SourceList1;
    const qreal Ratio = Page.devicePixelRatio();
    const int Edge = static_cast<int>(2 * Ratio);
    const auto Header = RowsWith(Page, Edge, Edge + 1, [](QRgb P) { return Near(P, QColor(255, 255, 128), 8); });
    const auto Footer = RowsWith(Page, Edge, Edge + 1, [](QRgb P) { return Near(P, QColor(192, 192, 192), 8); });
    ASSERT_FALSE(Header.empty());
    ASSERT_FALSE(Footer.empty());
    const int HeaderBottom = Header.front().second;
    const int FooterTop = Footer.back().first;

    // Line numbers are maroon, smoothed into the background; the runs of
    // pixel rows they cover are the text rows.
    const auto Rows = RowsWith(Page, 0, Page.width() / 8,
                               [](QRgb P) { return qRed(P) - qGreen(P) >= 50 && qRed(P) - qBlue(P) >= 50; });
    const int First = (List.Page() - 1) * List.LinesPerPage() + 1;
    const int Expected = std::min(List.LinesPerPage(), List.LineCount() - First + 1);
    ASSERT_GT(Expected, 0);
    ASSERT_EQ(static_cast<int>(Rows.size()), Expected) << "page " << List.Page();
    EXPECT_GT(Rows.front().first, HeaderBottom + 1) << "first row under the header band";
    EXPECT_LT(Rows.back().second, FooterTop - 1) << "last row above the footer band";
    const int Pitch = Rows.size() > 1 ? Rows[1].first - Rows[0].first : 0;
    for (std::size_t I = 1; I < Rows.size(); ++I)
      EXPECT_NEAR(Rows[I].first - Rows[I - 1].first, Pitch, 1) << "row " << I;
  }

  TSettingsDir Settings;
  QString File;
  TAboutBox AboutBox;
  TMainForm Form{&AboutBox, "window-page-test"};
};

TEST_F(WindowPage, ShowsThePageTheControlDrawsAlone)
{
  TSourceList& List = *Form.SourceList1;
  ASSERT_GT(List.PageCount(), 3);
  const struct {
    const char* What;
    std::function<void()> Change;
    bool Rows;
  } Cases[] = {
    {"page 1", [] {}, true},
    {"page 2", [&] { List.SetPage(2); }, true},
    {"last page", [&] { List.SetPage(List.PageCount()); }, true},
    {"resized", [&] { Form.resize(Form.width() + 137, Form.height() + 91); }, true},
    {"line numbers off", [&] { List.SetShowLineNumbers(false); }, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    Case.Change();
    const auto [InWindow, Alone] = WindowAndAlone();
    ASSERT_EQ(InWindow.size(), Alone.size());
    EXPECT_TRUE(InWindow == Alone) << "the window shows another page than the control draws";
    if (Case.Rows)
      ExpectRowsBetweenTheBands(InWindow);
  }
}

} // namespace
