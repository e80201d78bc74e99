#include "shell/MainForm.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/PrintQueue.h"
#include "platform/QtPrinter.h"
#include "platform/TextFile.h"
#include "shell/About.h"
#include "shell/FilePrint.h"
#include "shell/FindBar.h"
#include "shell/Headless.h"
#include "shell/PrintPreview.h"
#include "shell/ReposApp.h"
#include "shell/RoutineChooser.h"
#include "shell/DesignedList.h"
#include "shell/ViewSettings.h"
#include "view/SourceList.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace {

std::optional<QString> ExecuteOpenDialog(QWidget* Parent, const QString& Folder)
{
  QFileDialog Dialog(Parent);
  if (!Folder.isEmpty() && FileKind(Folder) == TFileKind::Directory)
    Dialog.setDirectory(Folder);
  Dialog.setNameFilters({QStringLiteral("Pascal sourcecode files (*.pas)"), QStringLiteral("All files (*)")});
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setOption(QFileDialog::ReadOnly);
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return Dialog.selectedFiles().first();
}

// The font as it is drawn: the family and face fontconfig resolves the name
// to ("Courier New" is Liberation Mono here). The dialog lists only
// installed families, and offered a name it does not list it opens at the
// application's font.
QFont DrawnFont(const TFont& Font)
{
  QFont Result = FontToQFont(Font);
  const QFontInfo Drawn(Result);
  Result.setFamilies({Drawn.family()});
  Result.setStyleName(Drawn.styleName());
  return Result;
}

// Whether the dialog's answer is what it was opened with, in the terms of
// its own lists and boxes.
bool SameChoice(const QFont& Chosen, const QFont& Shown)
{
  return Chosen.family() == Shown.family() &&
         QFontDatabase::styleString(Chosen) == QFontDatabase::styleString(Shown) &&
         Chosen.pointSize() == Shown.pointSize() && Chosen.underline() == Shown.underline() &&
         Chosen.strikeOut() == Shown.strikeOut();
}

std::optional<TFont> ExecuteFontDialog(const TFont& Current, QWidget* Parent)
{
  const QFont Shown = DrawnFont(Current);
  bool Ok = false;
  const QFont Chosen = QFontDialog::getFont(&Ok, Shown, Parent);
  if (!Ok)
    return std::nullopt;
  // OK without a change: the font stays exactly as it was, by name too.
  if (SameChoice(Chosen, Shown))
    return Current;
  TFont Result = QFontToFont(Chosen, Current.Color);
  // Another size or style of the same face keeps the name the face was
  // asked for by.
  if (Result.Name == Shown.family()) {
    Result.Name = Current.Name;
    Result.Pitch = Current.Pitch;
  }
  Result.Charset = Current.Charset;
  return Result;
}

std::optional<int> ExecuteLineDialog(int LineCount, int Current, QWidget* Parent)
{
  // Any number is taken as typed: a box limited to the lines there are
  // would drop the digit that takes it past the last one.
  bool Ok = false;
  const int Line = QInputDialog::getInt(Parent, QStringLiteral("Go to Line"),
                                        QStringLiteral("Line (1 to %1; a number past either end goes there):")
                                          .arg(LineCount),
                                        Current, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1,
                                        &Ok);
  if (!Ok)
    return std::nullopt;
  return Line;
}

// A bar in a warning's colours, hidden until there is something to say.
QLabel* MakeNoticeBar(QWidget* Parent, int Margin)
{
  auto* Bar = new QLabel(Parent);
  Bar->setObjectName(QStringLiteral("NoticeBar1"));
  Bar->setWordWrap(true);
  Bar->setMargin(Margin);
  Bar->setAutoFillBackground(true);
  QPalette Colours = Bar->palette();
  Colours.setColor(QPalette::Window, QColor(255, 228, 160));
  Colours.setColor(QPalette::WindowText, Qt::black);
  Bar->setPalette(Colours);
  Bar->hide();
  return Bar;
}

QString DroppedFile(const QMimeData* Data)
{
  if (!Data || !Data->hasUrls() || Data->urls().isEmpty() || !Data->urls().first().isLocalFile())
    return QString();
  return Data->urls().first().toLocalFile();
}

// Seconds since the process started, by the kernel's start time (in clock
// ticks, so to a hundredth of a second): loading the libraries counts.
double SecondsSinceProcessStart()
{
  std::ifstream Stat("/proc/self/stat");
  const std::string Text{std::istreambuf_iterator<char>(Stat), std::istreambuf_iterator<char>()};
  // Fields count on from the command name, which may hold blanks and ')'.
  std::istringstream Fields(Text.substr(std::min(Text.size(), Text.rfind(')') + 1)));
  std::string Skipped;
  for (int Field = 3; Field < 22; ++Field)
    Fields >> Skipped;
  long long StartTicks = 0;
  Fields >> StartTicks;
  timespec Now{};
  clock_gettime(CLOCK_BOOTTIME, &Now);
  return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9 - double(StartTicks) / double(sysconf(_SC_CLK_TCK));
}

// Says on standard error when the first page of a file has been painted,
// for measuring start-up (PRENTALO_FIRST_PAINT).
class TFirstPaintClock : public QObject {
public:
  explicit TFirstPaintClock(TSourceList* List) : QObject(List), FList(List) { List->installEventFilter(this); }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Watched != FList || Event->type() != QEvent::Paint || FList->ShownFileName().isEmpty())
      return false;
    FList->removeEventFilter(this);
    // Painted here, so that the time is taken at the paint's end.
    static_cast<QObject*>(FList)->event(Event);
    std::fprintf(stderr, "first paint %.3f\n", SecondsSinceProcessStart());
    return true;
  }

private:
  TSourceList* FList;
};

} // namespace

TMainForm::TMainForm(TAboutBox* AboutBox, const QString& SettingsKey)
  : FAboutBox(AboutBox), FSettingsKey(SettingsKey.isEmpty() ? ApplicationTitle() : SettingsKey)
{
  Q_INIT_RESOURCE(forms);
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("MainForm"));
  TFont FormFont;
  FormFont.SetHeight(-13);
  setFont(FontToQFont(FormFont));
  setAcceptDrops(true);

  auto* Client = new QWidget(this);
  auto* Layout = new QVBoxLayout(Client);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  Panel1 = new QFrame(Client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(Scaled(35));
  SpeedButton1 = SpeedButton(5, QStringLiteral(":/forms/open.xpm"), QStringLiteral("Load source code"));
  SpeedButton2 = SpeedButton(33, QStringLiteral(":/forms/print.xpm"), QStringLiteral("Send source code to printer."));
  SpeedButton3 = SpeedButton(61, QStringLiteral(":/forms/font.xpm"), QStringLiteral("Change font"));
  SpeedButton4 = SpeedButton(89, QString(), QStringLiteral("Toggle line numbers"));
  SpeedButton4->setText(QStringLiteral("1,2"));
  SpeedButton5 = SpeedButton(117, QStringLiteral(":/forms/preview.xpm"), QStringLiteral("Print preview (Ctrl+Shift+P)"));
  TabWidthBox = new QSpinBox(Panel1);
  TabWidthBox->setObjectName(QStringLiteral("TabWidthBox"));
  TabWidthBox->setRange(MinTabWidth, MaxTabWidth);
  TabWidthBox->setPrefix(QStringLiteral("Tab "));
  TabWidthBox->setToolTip(QStringLiteral("Tab width: a tab goes to the next multiple of this many cells"));
  TabWidthBox->setFocusPolicy(Qt::ClickFocus);
  // Wide enough for "Tab 16" in whatever font the style gives it.
  const int TabBoxWidth = std::max(Scaled(64), TabWidthBox->sizeHint().width());
  TabWidthBox->setGeometry(Scaled(152), Scaled(7), TabBoxWidth, Scaled(22));
  TabWidthBox->installEventFilter(this);
  WrapButton = SpeedButton(0, QString(), QStringLiteral("Wrap long lines"));
  WrapButton->setGeometry(Scaled(158) + TabBoxWidth, Scaled(4), Scaled(44), Scaled(28));
  // The buttons are placed, not laid out: the bar keeps room for them all.
  Panel1->setMinimumWidth(WrapButton->geometry().right() + 1 + Scaled(5));
  Layout->addWidget(Panel1);
  NoticeBar1 = MakeNoticeBar(Client, Scaled(4));
  Layout->addWidget(NoticeBar1);

  SourceList1 = new TSourceList(Client);
  SourceList1->setObjectName(QStringLiteral("SourceList1"));
  ApplySourceListDesign(*SourceList1);
  auto* FilePrints = new TFilePrints(this);
  SourceList1->SetFilePrinter([FilePrints](const TFilePrint& Print) { return FilePrints->Start(Print); });
  connect(FilePrints, &TFilePrints::Finished, this, [](const QString&, const QString& Error) {
    if (!Error.isEmpty())
      ErrorBox(QStringLiteral("Error"), Error);
  });
  Layout->addWidget(SourceList1, 1);
  FindBar1 = new TFindBar(SourceList1, Client);
  Layout->addWidget(FindBar1);
  setCentralWidget(Client);

  BuildMenus();
  RePosApp1 = new TRePosApp(this, SettingsKey);
  WrapButton->setDefaultAction(WrapAction);
  WrapButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton4->setDefaultAction(LineNumbersAction);
  SpeedButton4->setToolButtonStyle(Qt::ToolButtonTextOnly);

  OpenDialog1 = [this] { return ExecuteOpenDialog(this, FOpenFolder); };
  FontDialog = [this](const TFont& Current) { return ExecuteFontDialog(Current, this); };
  LineDialog = [this](int LineCount, int Current) { return ExecuteLineDialog(LineCount, Current, this); };

  // A change on disk is taken once the writing has settled.
  FWatcher = new QFileSystemWatcher(this);
  FReloadTimer = new QTimer(this);
  FReloadTimer->setSingleShot(true);
  FReloadTimer->setInterval(300);
  connect(FWatcher, &QFileSystemWatcher::fileChanged, FReloadTimer, qOverload<>(&QTimer::start));
  connect(FReloadTimer, &QTimer::timeout, this, &TMainForm::ReloadShownFile);
  FLineMarkTimer = new QTimer(this);
  FLineMarkTimer->setSingleShot(true);
  FLineMarkTimer->setInterval(1500);
  connect(FLineMarkTimer, &QTimer::timeout, SourceList1, &TSourceList::ClearMatch);
  // A match found since is the find bar's to keep.
  connect(FindBar1, &TFindBar::Finished, FLineMarkTimer, &QTimer::stop);
  connect(TabWidthBox, &QSpinBox::valueChanged, SourceList1, &TSourceList::SetTabWidth);
  connect(TabWidthBox, &QSpinBox::valueChanged, this,
          [this](int Width) { TabWidthMenu->actions().value(Width - 1)->setChecked(true); });
  // Enter or Esc in the box gives the keyboard back to the page.
  connect(TabWidthBox, &QSpinBox::editingFinished, SourceList1, qOverload<>(&QWidget::setFocus));
  connect(SpeedButton5, &QToolButton::clicked, this, &TMainForm::PrintPreview);
  connect(SourceList1, &TSourceList::Loaded, this, &TMainForm::SayWhatIsLeftOut);
  if (qEnvironmentVariableIsSet("PRENTALO_FIRST_PAINT"))
    new TFirstPaintClock(SourceList1);

  connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TMainForm::SpeedButton3Click);
  connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
  // Esc closes the find bar wherever the focus is in the window.
  auto* Escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(Escape, &QShortcut::activated, this, [this] {
    if (FindBar1->isVisible())
      FindBar1->Close();
  });

  resize(Scaled(588), Scaled(470));
}

TMainForm::~TMainForm() = default;

// The menus beyond the designed About: the file menu with the files opened
// last, and the view menu with finding, going to a line and wrapping.
void TMainForm::BuildMenus()
{
  QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
  OpenAction = File->addAction(QStringLiteral("&Open..."));
  OpenAction->setShortcut(QKeySequence::Open);
  connect(OpenAction, &QAction::triggered, this, &TMainForm::SpeedButton1Click);
  RecentMenu = File->addMenu(QStringLiteral("&Recent"));
  File->addSeparator();
  PreviewAction = File->addAction(QStringLiteral("Print Pre&view..."));
  PreviewAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
  connect(PreviewAction, &QAction::triggered, this, &TMainForm::PrintPreview);
  PrintAction = File->addAction(QStringLiteral("&Print..."));
  PrintAction->setShortcut(QKeySequence::Print);
  connect(PrintAction, &QAction::triggered, this, &TMainForm::SpeedButton2Click);
  MonochromeAction = File->addAction(QStringLiteral("Print in &Black and White"));
  MonochromeAction->setCheckable(true);
  connect(MonochromeAction, &QAction::toggled, SourceList1, &TSourceList::SetPrintMonochrome);
  QMenu* Sheets = File->addMenu(QStringLiteral("Pages per &Sheet"));
  auto* SheetChoices = new QActionGroup(this);
  for (const int Count : {1, 2, 4}) {
    QAction* Choice = Sheets->addAction(Count == 1 ? QStringLiteral("&1") : QStringLiteral("&%1").arg(Count));
    Choice->setCheckable(true);
    Choice->setData(Count);
    SheetChoices->addAction(Choice);
    connect(Choice, &QAction::triggered, this, [this, Count] { SetPagesPerSheet(Count); });
    PagesPerSheetActions.push_back(Choice);
  }
  PagesPerSheetActions.front()->setChecked(true);
  File->addSeparator();
  QuitAction = File->addAction(QStringLiteral("&Quit"));
  QuitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  connect(QuitAction, &QAction::triggered, this, &QWidget::close);

  QMenu* View = menuBar()->addMenu(QStringLiteral("&View"));
  FindAction = View->addAction(QStringLiteral("&Find..."));
  FindAction->setShortcut(QKeySequence::Find);
  connect(FindAction, &QAction::triggered, FindBar1, &TFindBar::Open);
  FindNextAction = View->addAction(QStringLiteral("Find &Next"));
  FindNextAction->setShortcut(QKeySequence(Qt::Key_F3));
  connect(FindNextAction, &QAction::triggered, FindBar1, &TFindBar::FindNext);
  FindPreviousAction = View->addAction(QStringLiteral("Find Pre&vious"));
  FindPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  connect(FindPreviousAction, &QAction::triggered, FindBar1, &TFindBar::FindPrevious);
  GoToLineAction = View->addAction(QStringLiteral("&Go to Line..."));
  GoToLineAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
  connect(GoToLineAction, &QAction::triggered, this, &TMainForm::GoToLine);
  GoToRoutineAction = View->addAction(QStringLiteral("Go to &Routine..."));
  GoToRoutineAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
  connect(GoToRoutineAction, &QAction::triggered, this, &TMainForm::GoToRoutine);
  View->addSeparator();
  // Everything on the toolbar, from the keyboard too.
  FontAction = View->addAction(QStringLiteral("F&ont..."));
  connect(FontAction, &QAction::triggered, this, &TMainForm::SpeedButton3Click);
  LineNumbersAction = View->addAction(QStringLiteral("&Line Numbers"));
  LineNumbersAction->setCheckable(true);
  LineNumbersAction->setChecked(SourceList1->ShowLineNumbers());
  LineNumbersAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
  LineNumbersAction->setIconText(QStringLiteral("1,2"));
  LineNumbersAction->setToolTip(QStringLiteral("Toggle line numbers"));
  connect(LineNumbersAction, &QAction::toggled, SourceList1, &TSourceList::SetShowLineNumbers);
  TabWidthMenu = View->addMenu(QStringLiteral("&Tab Width"));
  auto* TabWidths = new QActionGroup(TabWidthMenu);
  for (int Width = 1; Width <= 16; ++Width) {
    QAction* Item = TabWidthMenu->addAction(QString::number(Width));
    Item->setCheckable(true);
    Item->setChecked(Width == SourceList1->TabWidth());
    TabWidths->addAction(Item);
    connect(Item, &QAction::triggered, this, [this, Width] { TabWidthBox->setValue(Width); });
  }
  WrapAction = View->addAction(QStringLiteral("&Wrap Long Lines"));
  WrapAction->setCheckable(true);
  WrapAction->setIconText(QStringLiteral("Wrap"));
  WrapAction->setToolTip(QStringLiteral("Wrap long lines"));
  connect(WrapAction, &QAction::toggled, SourceList1,
          [this](bool Wrap) { SourceList1->KeepReading([&] { SourceList1->SetWrap(Wrap); }); });
  QMenu* SyntaxMenu = View->addMenu(QStringLiteral("S&yntax"));
  auto* Syntaxes = new QActionGroup(SyntaxMenu);
  ClassicSyntaxAction = SyntaxMenu->addAction(QStringLiteral("&Classic"));
  ModernSyntaxAction = SyntaxMenu->addAction(QStringLiteral("&Free Pascal and Delphi"));
  for (QAction* Choice : {ClassicSyntaxAction, ModernSyntaxAction}) {
    Choice->setCheckable(true);
    Syntaxes->addAction(Choice);
  }
  ClassicSyntaxAction->setChecked(true);
  connect(ModernSyntaxAction, &QAction::toggled, SourceList1,
          [this](bool Modern) { SourceList1->SetSyntax(Modern ? TSyntax::Modern : TSyntax::Classic); });

  About1 = menuBar()->addAction(QStringLiteral("&About"));
  UpdateRecentMenu();
}

void TMainForm::UpdateRecentMenu()
{
  RecentMenu->clear();
  for (const QString& File : FRecent)
    connect(RecentMenu->addAction(File), &QAction::triggered, this, [this, File] { OpenRecent(File); });
  RecentMenu->setEnabled(!FRecent.isEmpty());
}

int TMainForm::Scaled(int Designed) const
{
  return qRound(Designed * logicalDpiY() / double(DesignPixelsPerInch));
}

QToolButton* TMainForm::SpeedButton(int Left, const QString& Picture, const QString& Hint)
{
  auto* Button = new QToolButton(Panel1);
  Button->setGeometry(Scaled(Left), Scaled(4), Scaled(28), Scaled(28));
  Button->setAutoRaise(true);
  Button->setFocusPolicy(Qt::NoFocus);
  Button->setToolTip(Hint);
  if (!Picture.isEmpty()) {
    Button->setIcon(QIcon(QPixmap(Picture)));
    Button->setIconSize(QPixmap(Picture).size());
  }
  return Button;
}

void TMainForm::SpeedButton1Click()
{
  const std::optional<QString> File = OpenDialog1();
  if (!File)
    return;
  FOpenFolder = QFileInfo(*File).absolutePath();
  Open(*File);
}

void TMainForm::SpeedButton2Click()
{
  if (!SourceList1->Print())
    return;
  const TSourceLines& Lines = SourceList1->Lines();
  if (Lines.CutAtNul())
    ShowNotice(QStringLiteral("Printed, but ") + NulNotice(Lines.Count(), QStringLiteral("printed")) + u'.');
}

void TMainForm::SpeedButton3Click()
{
  const std::optional<TFont> Chosen = FontDialog(SourceList1->Font());
  if (Chosen)
    SourceList1->SetFont(*Chosen);
}

void TMainForm::SpeedButton4Click()
{
  LineNumbersAction->toggle();
}

void TMainForm::About1Click()
{
  // Drawing its sample page would slow the start: it is made when needed.
  if (!FAboutBox) {
    FOwnAboutBox = std::make_unique<TAboutBox>();
    FAboutBox = FOwnAboutBox.get();
  }
  FAboutBox->exec();
}

void TMainForm::Open(const QString& File, TReadAhead* Ahead)
{
  SourceList1->SetFileName(File);
  if (Ahead)
    SourceList1->LoadFile(*Ahead);
  else
    SourceList1->LoadFile();
  if (SourceList1->ShownFileName() != File || FileKind(File) != TFileKind::Regular)
    return;
  const QString Absolute = QFileInfo(File).absoluteFilePath();
  AddRecent(FRecent, Absolute);
  UpdateRecentMenu();
  Watch(File);
}

void TMainForm::OpenRecent(const QString& File)
{
  // A file that has gone is said so by the load, and leaves the list.
  Open(File);
  if (FileKind(File) == TFileKind::Missing) {
    FRecent.removeAll(File);
    UpdateRecentMenu();
  }
}

void TMainForm::Watch(const QString& File)
{
  if (!FWatcher->files().isEmpty())
    FWatcher->removePaths(FWatcher->files());
  FWatcher->addPath(File);
}

// The file shown changed on disk: show it again on the same page. While it
// is gone, or a print job is under way, look again a little later; the view
// keeps what it shows.
void TMainForm::ReloadShownFile()
{
  const QString File = SourceList1->ShownFileName();
  if (File.isEmpty())
    return;
  if (SourceList1->Printing() || FileKind(File) != TFileKind::Regular) {
    FReloadTimer->start(1000);
    return;
  }
  try {
    SourceList1->SetFileName(File);
    SourceList1->LoadFile();
  } catch (const Exception&) {
    // Unreadable for now, as while an editor writes it: keep the view.
  }
  if (!FWatcher->files().contains(File))
    FWatcher->addPath(File);
}

// Said on the window, not in a box: a box would come up at every reload
// of a file that an editor keeps writing.
void TMainForm::SayWhatIsLeftOut()
{
  const TSourceLines& Lines = SourceList1->Lines();
  ShowNotice(Lines.CutAtNul()
               ? NulSentence(Lines.Count(), QStringLiteral("shown"))
               : QString());
}

void TMainForm::ShowNotice(const QString& Text)
{
  NoticeBar1->setText(Text);
  if (NoticeBar1->isHidden() != Text.isEmpty())
    SourceList1->KeepReading([&] { NoticeBar1->setVisible(!Text.isEmpty()); });
}

void TMainForm::GoToLine()
{
  const int Count = SourceList1->LineCount();
  if (Count == 0)
    return;
  const std::optional<int> Typed = LineDialog(Count, SourceList1->FirstLineOfPage(SourceList1->Page()) + 1);
  if (!Typed)
    return;
  MarkLine(std::clamp(*Typed, 1, Count) - 1);
}

// The routines are found when asked for: loading a file does not wait
// for them.
void TMainForm::GoToRoutine()
{
  TRoutineChooser Chooser(FindRoutines(SourceList1->Lines(), SourceList1->Syntax()), this);
  if (Chooser.exec() != QDialog::Accepted)
    return;
  const std::optional<TRoutine> Routine = Chooser.Chosen();
  // The file may have been read again meanwhile, shorter.
  if (Routine && Routine->Line < SourceList1->LineCount())
    MarkLine(Routine->Line);
}

// The line is marked for a moment, on the screen only, so the eye finds it.
void TMainForm::MarkLine(int Line)
{
  // Counted from its bytes, as a long line decoded would take four bytes
  // a character.
  const std::int64_t Chars = SourceList1->Lines().Chars(Line);
  SourceList1->ShowMatch(Line, 0, static_cast<int>(Chars));
  FLineMarkTimer->start();
}

// The preview shows the pages the printer gets, drawn by the page engine as
// they are shown. Printing from it goes the way Print goes: the print
// dialog, then a job per page. Its black and white choice is the window's.
void TMainForm::PrintPreview()
{
  // Qt's printer waits minutes on a silent print server.
  CheckPrintServerAnswers();
  TPrintPreview Dialog(*SourceList1, ::Printer(), this);
  Dialog.exec();
  MonochromeAction->setChecked(Dialog.Monochrome());
  if (Dialog.PrintChosen())
    SpeedButton2Click();
}

void TMainForm::OpenWhenShown(const QString& File, std::shared_ptr<TReadAhead> Ahead)
{
  QTimer::singleShot(0, this, [this, File, Ahead] { Open(File, Ahead.get()); });
}

void TMainForm::FormShow()
{
  // The window shows all the same, with whatever could be read.
  try {
    RePosApp1->LoadAppPosition();
    LoadViewSettings();
  } catch (const Exception& E) {
    TApplication::ShowException(E.Message());
  }
}

// The view as it is now; the designed one before the settings are read.
TViewSettings TMainForm::CurrentView() const
{
  TViewSettings View;
  View.Page = SourceList1->Options();
  View.Page.Monochrome = SourceList1->PrintMonochrome();
  View.PagesPerSheet = SourceList1->PrintPagesPerSheet();
  View.OpenFolder = FOpenFolder;
  View.Recent = FRecent;
  return View;
}

void TMainForm::LoadViewSettings()
{
  const TViewSettings View = ReadViewSettings(FSettingsKey, CurrentView());
  if (!(View.Page.SourceFont == SourceList1->Font()))
    SourceList1->SetFont(View.Page.SourceFont);
  LineNumbersAction->setChecked(View.Page.ShowLineNumbers);
  TabWidthBox->setValue(View.Page.TabWidth);
  WrapAction->setChecked(View.Page.Wrap);
  (View.Page.Syntax == TSyntax::Modern ? ModernSyntaxAction : ClassicSyntaxAction)->setChecked(true);
  MonochromeAction->setChecked(View.Page.Monochrome);
  SetPagesPerSheet(View.PagesPerSheet);
  FOpenFolder = View.OpenFolder;
  FRecent = View.Recent;
  UpdateRecentMenu();
}

void TMainForm::SetPagesPerSheet(int Count)
{
  SourceList1->SetPrintPagesPerSheet(Count);
  for (QAction* Choice : PagesPerSheetActions)
    Choice->setChecked(Choice->data().toInt() == SourceList1->PrintPagesPerSheet());
}

void TMainForm::SaveViewSettings()
{
  WriteViewSettings(FSettingsKey, CurrentView());
}

void TMainForm::FormClose()
{
  // A save that fails is reported, and the window still closes: the user
  // must always be able to quit.
  try {
    RePosApp1->SaveAppPosition();
    SaveViewSettings();
  } catch (const Exception& E) {
    TApplication::ShowException(E.Message());
  }
}

void TMainForm::setVisible(bool Visible)
{
  if (Visible && !isVisible())
    FormShow();
  QMainWindow::setVisible(Visible);
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
  FormClose();
  Event->accept();
}

// The page keys turn pages even while the tab width box has the focus:
// they would change the tab width instead.
bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched != TabWidthBox || Event->type() != QEvent::KeyPress)
    return QMainWindow::eventFilter(Watched, Event);
  const int Key = static_cast<QKeyEvent*>(Event)->key();
  if (Key != Qt::Key_PageUp && Key != Qt::Key_PageDown && Key != Qt::Key_Home && Key != Qt::Key_End &&
      Key != Qt::Key_Escape)
    return QMainWindow::eventFilter(Watched, Event);
  SourceList1->setFocus();
  if (Key != Qt::Key_Escape)
    QCoreApplication::sendEvent(SourceList1, Event);
  return true;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event)
{
  if (!DroppedFile(Event->mimeData()).isEmpty())
    Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event)
{
  const QString File = DroppedFile(Event->mimeData());
  if (File.isEmpty())
    return;
  Event->acceptProposedAction();
  Open(File);
}
