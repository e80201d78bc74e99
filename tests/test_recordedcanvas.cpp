// Pages drawn ahead on another thread are recorded and made again on the
// printer's canvas: what reaches it must be exactly what drawing it there
// would have sent.
#include "page/PagePainter.h"
#include "page/RecordedCanvas.h"
#include "platform/DateTime.h"
#include "tests/support/RecordingCanvas.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct TPageCase {
  const char* Name;
  bool LineNumbers;
  int TabWidth;
  bool Wrap;
  bool Match;
};

void PrintTo(const TPageCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class RecordedPages : public ::testing::TestWithParam<TPageCase> {
protected:
  // Runs even when an ASSERT leaves the test early, so the fixed clock set in the test body does
  // not outlast it.
  void TearDown() override { SetClock({}); }
};

TEST_P(RecordedPages, ReplayAsIfDrawnThere)
{
  // PrintedNow() is read once while recording and again for the direct drawing. With a running
  // clock the two could differ and the logs with them.
  SetClock([] { return QDateTime(QDate(2026, 12, 16), QTime(1, 2, 3)); });
  QFile Sample(QStringLiteral(PRENTALO_SOURCE_DIR "/examples/Sample.pas"));
  ASSERT_TRUE(Sample.open(QIODevice::ReadOnly));
  // The added line has a leading tab, a tab inside a string and 300 letters in a row, so that the
  // tab width and wrapping have something to act on.
  const QByteArray Bytes = Sample.readAll() + "\n\tx := 'a\tlong line " + QByteArray(300, 'w') + "';\n";
  TSourceText Text(TSourceLines::FromText(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size()))));

  const TPageCase& Case = GetParam();
  TPageOptions Options;
  Options.ShowLineNumbers = Case.LineNumbers;
  Options.TabWidth = Case.TabWidth;
  Options.Wrap = Case.Wrap;
  TBand Header{TFont(), true, QStringLiteral("Sample.pas"), clSilver};
  Header.Font.Size = 12;
  TBand Footer{TFont(), true, QString(), clSilver};
  std::optional<TLineMark> Match;
  if (Case.Match)
    Match = TLineMark{3, 2, 9};

  TRecordingCanvas Direct;
  const TPageLayout Layout = LayOutPages(Text, Options, Header, Footer, {600, 400, 600}, Direct);
  // Several pages are needed to show whether something of one page leaks into the recording of the
  // next.
  ASSERT_GT(Layout.FPageCount, 2);

  TRecordingCanvas Measure;
  // The recording has a measuring canvas of its own, so the thread shares none with Direct.
  TRecordedCanvas Recorded(Measure);
  std::vector<TRecordedCalls> Pages;
  // Recorded on a thread of its own, as the export does.
  std::thread([&] {
    const TPageLayout Ahead = LayOutPages(Text, Options, Header, Footer, {600, 400, 600}, Recorded);
    TPagePainter Painter(Recorded, Text, Options, Header, Footer, Ahead);
    for (int Page = 1; Page <= Ahead.FPageCount; ++Page) {
      Painter.DrawPage(Page, {PrintedNow(), Match});
      Pages.push_back(Recorded.Take());
    }
  }).join();
  // Stops here if the two layouts disagree, since the loop below indexes Pages by the page count
  // of Layout.
  ASSERT_EQ(static_cast<int>(Pages.size()), Layout.FPageCount);

  TPagePainter Painter(Direct, Text, Options, Header, Footer, Layout);
  TRecordingCanvas Replayed;
  for (int Page = 1; Page <= Layout.FPageCount; ++Page) {
    // Also drops what laying out the pages logged on Direct, which would otherwise count as part
    // of page 1.
    Direct.Log.clear();
    Painter.DrawPage(Page, {PrintedNow(), Match});
    Replayed.Log.clear();
    Pages[static_cast<std::size_t>(Page - 1)].Replay(Replayed);
    EXPECT_EQ(Replayed.Log, Direct.Log) << "page " << Page;
  }
}

// The names hold spaces and commas, which GoogleTest does not accept in test names, so the tests
// are numbered and PrintTo shows the name.
INSTANTIATE_TEST_SUITE_P(Pages, RecordedPages,
                         ::testing::Values(TPageCase{"plain", false, 1, false, false},
                                           TPageCase{"numbered, tabs, match", true, 4, false, true},
                                           TPageCase{"wrapped, numbered, match", true, 8, true, true}),
                         [](const auto& Info) { return std::to_string(Info.index); });

} // namespace
