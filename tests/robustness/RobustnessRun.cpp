// Drives the real main window with random input for a bounded time: key
// presses, shortcuts, wheel turns, clicks, resizes, settings changes and
// file drops of good and bad files (missing, binary, a long line, huge, a
// FIFO, a folder). A crash or a sanitizer report ends the process; a window
// that does not answer within two seconds of an event fails the run.
//
// Usage: prentalo_robustness [--seconds N] [--seed N] [--seeds FILE]
// The seeds in FILE (one a line, # comments) are replayed first, each for
// ReplayEvents events; then fresh seeds until the time is up.
#include "platform/Application.h"
#include "shell/About.h"
#include "shell/FindBar.h"
#include "shell/MainForm.h"
#include "shell/RoutineChooser.h"
#include "view/SourceList.h"

#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr int ReplayEvents = 400;
constexpr auto AnswerWithin = std::chrono::seconds(2);

using TClock = std::chrono::steady_clock;

// The files dropped and opened: good ones and every kind of bad one.
QStringList MakeInputs(const QTemporaryDir& Dir)
{
  const auto Write = [&](const QString& Name, const QByteArray& Bytes) {
    QFile File(Dir.filePath(Name));
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
      std::abort();
    return File.fileName();
  };
  QByteArray Unit = "unit Sample;\n{ a comment\nover lines }\ninterface\nuses SysUtils;\n";
  for (int I = 0; I < 3000; ++I)
    Unit += "procedure P" + QByteArray::number(I) + "; begin\tWriteLn('x\t" + QByteArray::number(I) +
            "'); // note\nend;\n";
  QByteArray Scripts = "s := '\xE0\xB4\xAA\xE0\xB5\x87\xE0\xB4\xB0\xE0\xB5\x8D \xE4\xBD\xA0\xE5\xA5\xBD "
                       "\xF0\x9F\x98\x80 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7';\n\x01\x02\x1B[0m\n";
  QByteArray Binary(64 * 1024, '\0');
  std::mt19937 Bytes(1);
  for (char& Byte : Binary)
    Byte = static_cast<char>(Bytes());
  QByteArray Long = "x := ";
  while (Long.size() < 1024 * 1024)
    Long += "Total + Table[Index] * 3; { step } Name := 'abc'; ";
  QStringList Inputs{Write("unit.pas", Unit), Write("scripts.pas", Scripts), Write("binary.pas", Binary),
                     Write("long-line.pas", Long + "\nend.\n"), Write("empty.pas", {}),
                     Dir.filePath("missing.pas"), Dir.filePath("folder")};
  QDir(Dir.path()).mkdir(QStringLiteral("folder"));
  const QString Fifo = Dir.filePath("fifo.pas");
  ::mkfifo(QFile::encodeName(Fifo).constData(), 0600);
  Inputs << Fifo;
  // Larger than any file the view takes: refused before it is read.
  QFile Huge(Dir.filePath("huge.pas"));
  if (Huge.open(QIODevice::WriteOnly) && Huge.resize(qint64{5} << 30))
    Inputs << Huge.fileName();
  return Inputs;
}

class TDriver {
public:
  TDriver(TMainForm& Form, QStringList Inputs) : FForm(Form), FInputs(std::move(Inputs))
  {
    Form.OpenDialog1 = [this] { return QStringList{Choose()}; };
    Form.LineDialog = [this](int Count, int) { return std::optional<int>(1 + Below(Count)); };
    Form.FontDialog = [this](const TFont& Current) {
      TFont Font = Current;
      // From 4 points: a page of a 1-point font, wrapped, in a large
      // window holds over half a million characters, and the sanitizers
      // slow its painting past the time the run allows.
      Font.Size = 4 + Below(37);
      Font.Style = static_cast<TFontStyles>(Below(16));
      Font.Name = Pick(QStringList{"Courier New", "DejaVu Sans Mono", "Nimbus Mono PS", "No Such Font"});
      return std::optional<TFont>(Font);
    };
  }

  // Starts a seed from the same window: the designed view, size and file,
  // so that the seed alone tells what happens.
  void Seed(std::uint64_t Value)
  {
    FSeed = Value;
    FRandom.seed(Value);
    FEvent = 0;
    TSourceList& List = *FForm.SourceList1;
    TFont Font = List.Font();
    Font.Name = QStringLiteral("Courier New");
    Font.Size = 8;
    Font.Style = 0;
    List.SetFont(Font);
    List.SetShowLineNumbers(true);
    FForm.TabWidthBox->setValue(1);
    FForm.WrapAction->setChecked(false);
    FForm.showNormal();
    FForm.resize(588, 470);
    FForm.OpenDialog1 = [this] { return QStringList{FInputs.front()}; };
    FForm.SpeedButton1Click();
    FForm.OpenDialog1 = [this] { return QStringList{Choose()}; };
    List.SetPage(1);
  }
  std::uint64_t CurrentSeed() const { return FSeed; }
  int Event() const { return FEvent; }
  const char* Last() const { return FLast; }
  // The window before the last event.
  const char* State() const { return FState.data(); }
  // The file the last drop or open chose.
  const char* Detail() const { return FDetail.data(); }

  // Closes a menu or dialog that an event left open; gives whether there
  // was one. Runs on its own timer, since the event that opened a dialog,
  // and the step timer with it, waits until the dialog is closed.
  static bool CloseWhatIsOpen()
  {
    if (QWidget* Popup = QApplication::activePopupWidget()) {
      Popup->close();
      return true;
    }
    if (QWidget* Modal = QApplication::activeModalWidget()) {
      if (auto* Dialog = qobject_cast<QDialog*>(Modal))
        Dialog->reject();
      else
        Modal->close();
      return true;
    }
    return false;
  }

  // One random event, unless one is still under way (a dialog it opened
  // runs the event loop again).
  void Step()
  {
    if (FDepth > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget())
      return;
    struct TDepth {
      int& Depth;
      explicit TDepth(int& Value) : Depth(++Value) {}
      ~TDepth() { --Depth; }
    } Depth(FDepth);
    ++FEvent;
    const auto Start = TClock::now();
    SendEvent();
    auto& [Count, Time] = FKinds[FLast];
    ++Count;
    Time += TClock::now() - Start;
  }

  // How many events of each kind were sent, and the time they took.
  void Report() const
  {
    for (const auto& [Kind, Totals] : FKinds)
      std::fprintf(stderr, "robustness: %5d %-32s %8.0f ms\n", Totals.first, Kind.c_str(),
                   std::chrono::duration<double, std::milli>(Totals.second).count());
  }

private:
  int Below(int Limit) { return Limit <= 0 ? 0 : static_cast<int>(FRandom() % static_cast<unsigned>(Limit)); }
  template <class T>
  T Pick(const QList<T>& Items)
  {
    return Items[Below(static_cast<int>(Items.size()))];
  }

  QString Choose()
  {
    const QString File = Pick(FInputs);
    std::snprintf(FDetail.data(), FDetail.size(), "%s", QFile::encodeName(File).constData());
    return File;
  }

  void SendEvent()
  {
    FDetail[0] = 0;
    const TSourceList& Shown = *FForm.SourceList1;
    std::snprintf(FState.data(), FState.size(), "window %dx%d, font %d, wrap %d, tab %d, page %d of %d, %s",
                  FForm.width(), FForm.height(), FForm.SourceList1->Font().Size, Shown.Wrap(), Shown.TabWidth(),
                  Shown.Page(), Shown.PageCount(), QFile::encodeName(Shown.ShownFileName()).constData());
    TSourceList* List = FForm.SourceList1;
    switch (Below(12)) {
    case 0: {
      FLast = "page key";
      static const QList<int> Keys{Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Up,
                                   Qt::Key_A};
      QTest::keyClick(List, static_cast<Qt::Key>(Pick(Keys)));
      break;
    }
    case 1: {
      FLast = "wheel";
      const QPointF At(List->width() / 2.0, List->height() / 2.0);
      QWheelEvent Wheel(At, List->mapToGlobal(At), {}, QPoint(0, 120 * (Below(7) - 3)), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(List, &Wheel);
      break;
    }
    case 2: {
      FLast = "click";
      const QPoint At(Below(FForm.width()), Below(FForm.height()));
      QWidget* Target = FForm.childAt(At);
      if (Target)
        QTest::mouseClick(Target, Qt::LeftButton, {}, Target->mapFrom(&FForm, At));
      break;
    }
    case 3:
      FLast = "resize";
      FForm.resize(60 + Below(1600), 60 + Below(1200));
      break;
    case 4: {
      FLast = "drop";
      QMimeData Data;
      Data.setUrls({QUrl::fromLocalFile(Choose())});
      QDropEvent Drop(QPointF(FForm.width() / 2.0, FForm.height() / 2.0), Qt::CopyAction, &Data, Qt::LeftButton,
                      Qt::NoModifier);
      QApplication::sendEvent(&FForm, &Drop);
      break;
    }
    case 5:
      FLast = "find";
      FForm.FindAction->trigger();
      FForm.FindBar1->Edit->setText(Pick(QStringList{"begin", "x", "WriteLn", "\u4F60", "zzz", "'", "P12"}));
      QTest::keyClick(FForm.FindBar1->Edit, Qt::Key_Return, Below(2) ? Qt::ShiftModifier : Qt::NoModifier);
      break;
    case 6:
      FLast = "find next or previous";
      (Below(2) ? FForm.FindNextAction : FForm.FindPreviousAction)->trigger();
      break;
    case 7:
      FLast = Below(2) ? "go to line" : "go to routine";
      if (FLast[6] == 'r')
        QTimer::singleShot(0, [this] { AnswerRoutineChooser(); });
      (FLast[6] == 'l' ? FForm.GoToLineAction : FForm.GoToRoutineAction)->trigger();
      break;
    case 8:
      FLast = "wrap, tab width or line numbers";
      switch (Below(3)) {
      case 0:
        FForm.WrapAction->trigger();
        break;
      case 1:
        FForm.TabWidthBox->setValue(1 + Below(16));
        break;
      default:
        FForm.SpeedButton4Click();
      }
      break;
    case 9:
      switch (Below(4)) {
      case 0:
        // Every input, good and bad, as the units of one folder.
        FLast = "open a project";
        FForm.OpenProject({QFileInfo(FInputs.front()).path()});
        break;
      case 1:
        FLast = "next or previous file";
        (Below(2) ? FForm.NextFileAction : FForm.PreviousFileAction)->trigger();
        break;
      default:
        FLast = "open";
        FForm.SpeedButton1Click();
      }
      break;
    case 10:
      FLast = "font";
      FForm.SpeedButton3Click();
      break;
    default:
      // A preview draws every page of the file: seldom, so that the run
      // gets through many events.
      FLast = Below(64) == 0 ? "preview" : "escape";
      if (FLast[0] == 'p')
        FForm.PreviewAction->trigger();
      else
        QTest::keyClick(FForm.FindBar1->Edit, Qt::Key_Escape);
    }
  }

  // Types part of a name and takes the routine picked; a chooser with
  // nothing to take is closed.
  void AnswerRoutineChooser()
  {
    auto* Chooser = qobject_cast<TRoutineChooser*>(QApplication::activeModalWidget());
    if (!Chooser)
      return;
    QTest::keyClicks(Chooser->Filter, Pick(QStringList{"", "a", "Create", ".", "zzz"}));
    QTest::keyClick(Chooser->Filter, Below(2) ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(Chooser->Filter, Qt::Key_Return);
    if (Chooser->isVisible())
      Chooser->reject();
  }

  TMainForm& FForm;
  QStringList FInputs;
  std::mt19937_64 FRandom;
  std::uint64_t FSeed = 0;
  int FEvent = 0;
  int FDepth = 0;
  const char* FLast = "";
  std::array<char, 512> FDetail{};
  std::array<char, 768> FState{};
  std::map<std::string, std::pair<int, TClock::duration>> FKinds;
};

std::vector<std::uint64_t> ReadSeeds(const QString& Path)
{
  std::vector<std::uint64_t> Seeds;
  QFile File(Path);
  if (Path.isEmpty() || !File.open(QIODevice::ReadOnly))
    return Seeds;
  for (const QByteArray& Line : File.readAll().split('\n')) {
    const QByteArray Text = Line.left(Line.indexOf('#')).trimmed();
    bool Ok = false;
    const std::uint64_t Seed = Text.toULongLong(&Ok);
    if (Ok)
      Seeds.push_back(Seed);
  }
  return Seeds;
}

} // namespace

int main(int Argc, char** Argv)
{
  TApplication Application(Argc, Argv);
  QCommandLineParser Parser;
  const QCommandLineOption Seconds("seconds", "How long to run.", "N", "60");
  const QCommandLineOption FirstSeed("seed", "The first fresh seed.", "N");
  const QCommandLineOption SeedFile("seeds", "Seeds to replay first.", "FILE");
  Parser.addOptions({Seconds, FirstSeed, SeedFile});
  Parser.process(Application);

  const QTemporaryDir Dir;
  TAboutBox AboutBox;
  TMainForm Form(&AboutBox, QStringLiteral("prentalo-robustness"));
  TDriver Driver(Form, MakeInputs(Dir));
  Form.show();

  std::vector<std::uint64_t> Replays = ReadSeeds(Parser.value(SeedFile));
  std::uint64_t Fresh = Parser.isSet(FirstSeed) ? Parser.value(FirstSeed).toULongLong()
                                                : static_cast<std::uint64_t>(TClock::now().time_since_epoch().count());
  std::size_t Replayed = 0;
  long long Events = 0;
  const auto NextSeed = [&] {
    if (Replayed < Replays.size())
      return Replays[Replayed++];
    return Fresh++;
  };
  Driver.Seed(NextSeed());
  std::fprintf(stderr, "robustness: seed %llu\n", static_cast<unsigned long long>(Driver.CurrentSeed()));

  // The window answers when its event loop comes round: a beat every 100 ms
  // and after every event. A watchdog fails the run when the beats stop.
  std::atomic<long long> Beat{TClock::now().time_since_epoch().count()};
  std::atomic<bool> Done{false};
  const auto Now = [] { return TClock::now().time_since_epoch().count(); };
  QTimer Heart;
  QObject::connect(&Heart, &QTimer::timeout, [&] {
    Beat = Now();
    TDriver::CloseWhatIsOpen();
  });
  Heart.start(100);
  std::thread Watchdog([&] {
    while (!Done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (TClock::duration(Now() - Beat.load()) > AnswerWithin) {
        std::fprintf(stderr, "robustness: FAILED: no answer for 2 s after event %d (%s %s) of seed %llu; before it: %s\n",
                     Driver.Event(), Driver.Last(), Driver.Detail(),
                     static_cast<unsigned long long>(Driver.CurrentSeed()), Driver.State());
        std::_Exit(1);
      }
    }
  });

  const auto End = TClock::now() + std::chrono::seconds(Parser.value(Seconds).toInt());
  QTimer Steps;
  QObject::connect(&Steps, &QTimer::timeout, [&] {
    if (TClock::now() >= End && !QApplication::activeModalWidget()) {
      Steps.stop();
      Form.close();
      Application.quit();
      return;
    }
    if (Driver.Event() >= ReplayEvents) {
      Driver.Seed(NextSeed());
      std::fprintf(stderr, "robustness: seed %llu\n", static_cast<unsigned long long>(Driver.CurrentSeed()));
    }
    const int Before = Driver.Event();
    Driver.Step();
    Events += Driver.Event() - Before;
    Beat = Now();
  });
  Steps.start(0);
  Application.exec();
  Done = true;
  Watchdog.join();
  Driver.Report();
  std::fprintf(stderr, "robustness: %lld events, no crash, no hang\n", Events);
  return 0;
}
