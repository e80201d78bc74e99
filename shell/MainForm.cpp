#include "shell/MainForm.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/MessageBox.h"
#include "platform/PrintServerWatch.h"
#include "shell/Background.h"
#include "export/InputWalk.h"
#include "shell/ProjectPanel.h"
#include "shell/ProjectTree.h"
#include "platform/QtPrinter.h"
#include "platform/TextFile.h"
#include "shell/About.h"
#include "shell/FindBar.h"
#include "export/Run.h"
#include "shell/PrintPreview.h"
#include "shell/ReposApp.h"
#include "shell/RoutineChooser.h"
#include "shell/DesignedList.h"
#include "shell/ExportDialog.h"
#include "shell/PageSetupDialog.h"
#include "shell/PagesRun.h"
#include "export/PrintCommand.h"
#include "export/SourceListDesign.h"
#include "shell/ViewSettings.h"
#include "view/SourceList.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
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
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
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

// Picking several files needs Qt's ExistingFiles mode, which refuses a
// typed name of a missing file in a box of its own. The designed dialog
// returns that name like any other, and the load then says the file is
// not found.
class TOpenDialog : public QFileDialog {
public:
  using QFileDialog::QFileDialog;

  void accept() override
  {
    const QStringList Files = selectedFiles();
    if (Files.size() == 1 && !QFileInfo::exists(Files.constFirst()))
      QDialog::accept();
    else
      QFileDialog::accept();
  }
};

// Several files chosen open as a project.
QStringList ExecuteOpenDialog(QWidget* Parent, const QString& Folder)
{
  TOpenDialog Dialog(Parent);
  if (!Folder.isEmpty() && FileKind(Folder) == TFileKind::Directory)
    Dialog.setDirectory(Folder);
  Dialog.setNameFilters({QStringLiteral("Pascal sourcecode files (*.pas)"), QStringLiteral("All files (*)")});
  Dialog.setFileMode(QFileDialog::ExistingFiles);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setOption(QFileDialog::ReadOnly);
  if (Dialog.exec() != QDialog::Accepted)
    return {};
  return Dialog.selectedFiles();
}

std::optional<QString> ExecuteFolderDialog(QWidget* Parent, const QString& Folder)
{
  const QString Chosen = QFileDialog::getExistingDirectory(Parent, QStringLiteral("Open Folder"), Folder);
  if (Chosen.isEmpty())
    return std::nullopt;
  return Chosen;
}

// The problems a walk met, the first few in the text and all of them in
// the details: one message, however many there are.
constexpr qsizetype ProblemsInText = 8;

QString ProblemLines(const QStringList& Problems)
{
  QStringList Lines;
  for (qsizetype I = 0; I < std::min(ProblemsInText, Problems.size()); ++I)
    Lines << VisibleText(Problems[I]);
  if (Problems.size() > ProblemsInText)
    Lines << QStringLiteral("and %1 more (see the details).").arg(Problems.size() - ProblemsInText);
  return Lines.join(u'\n');
}

QString ProblemDetails(const QStringList& Problems)
{
  if (Problems.size() <= ProblemsInText)
    return QString();
  QStringList Lines;
  for (const QString& Problem : Problems)
    Lines << VisibleText(Problem);
  return Lines.join(u'\n');
}

const QString OpenProjectTitle = QStringLiteral("Open Project");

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

QStringList DroppedPaths(const QMimeData* Data)
{
  QStringList Paths;
  if (!Data || !Data->hasUrls())
    return Paths;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile())
      Paths << Url.toLocalFile();
  return Paths;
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
  Layout->addWidget(SourceList1, 1);
  FindBar1 = new TFindBar(SourceList1, Client);
  Layout->addWidget(FindBar1);
  setCentralWidget(Client);
  ProjectFiles = new TProjectTree(this);
  ProjectPanel1 = new TProjectPanel(ProjectFiles, this);
  addDockWidget(Qt::LeftDockWidgetArea, ProjectPanel1);
  // A third of the designed window: the page keeps room for its text.
  resizeDocks({ProjectPanel1}, {Scaled(190)}, Qt::Horizontal);
  ProjectPanel1->hide();
  FProjectWalk = std::make_unique<TBackgroundWork>(this);
  FRoutineSearch = std::make_unique<TBackgroundWork>(this);

  BuildMenus();
  RePosApp1 = new TRePosApp(this, SettingsKey);
  WrapButton->setDefaultAction(WrapAction);
  WrapButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton4->setDefaultAction(LineNumbersAction);
  SpeedButton4->setToolButtonStyle(Qt::ToolButtonTextOnly);

  OpenDialog1 = [this] { return ExecuteOpenDialog(this, FOpenFolder); };
  FolderDialog = [this] { return ExecuteFolderDialog(this, FOpenFolder); };
  FontDialog = [this](const TFont& Current) { return ExecuteFontDialog(Current, this); };
  LineDialog = [this](int LineCount, int Current) { return ExecuteLineDialog(LineCount, Current, this); };
  PaperDialog = [this](const TPaperSetup& Current) -> std::optional<TPaperSetup> {
    TPageSetupDialog Dialog(Current, this);
    if (Dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return Dialog.Setup();
  };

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
  connect(SourceList1, &TSourceList::Loaded, this, [this] {
    FRoutinesStale = true;
    FindShownRoutines();
  });
  connect(ProjectPanel1, &QDockWidget::visibilityChanged, this, [this](bool Shown) {
    if (Shown)
      FindShownRoutines();
  });
  connect(ProjectPanel1, &TProjectPanel::FileChosen, this, [this](int File) {
    ShowFile(File);
    SourceList1->setFocus();
  });
  connect(ProjectPanel1, &TProjectPanel::RoutineChosen, this, [this](int Line) {
    if (Line < SourceList1->LineCount())
      MarkLine(Line);
    SourceList1->setFocus();
  });
  if (qEnvironmentVariableIsSet("PRENTALO_FIRST_PAINT"))
    new TFirstPaintClock(SourceList1);

  connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TMainForm::SpeedButton3Click);
  connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
  FPagesRun = new TPagesRun(*statusBar(), this);
  statusBar()->hide();
  connect(FPagesRun, &TPagesRun::Finished, this, &TMainForm::RunFinished);
  // Esc stops an export, or closes the find bar, wherever the focus is in
  // the window.
  auto* Escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(Escape, &QShortcut::activated, this, [this] {
    if (FPagesRun->Running())
      FPagesRun->Cancel();
    else if (FindBar1->isVisible())
      FindBar1->Close();
  });

  resize(Scaled(588), Scaled(470));
}

TMainForm::~TMainForm() = default;

bool TMainForm::OpeningProject() const
{
  return FProjectWalk->Running();
}

// The menus beyond the designed About: the file menu with the files opened
// last, and the view menu with finding, going to a line and wrapping.
void TMainForm::BuildMenus()
{
  QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
  OpenAction = File->addAction(QStringLiteral("&Open..."));
  OpenAction->setShortcut(QKeySequence::Open);
  connect(OpenAction, &QAction::triggered, this, &TMainForm::SpeedButton1Click);
  OpenFolderAction = File->addAction(QStringLiteral("Open &Folder..."));
  OpenFolderAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
  connect(OpenFolderAction, &QAction::triggered, this, &TMainForm::OpenFolder);
  RecentMenu = File->addMenu(QStringLiteral("&Recent"));
  File->addSeparator();
  PageSetupAction = File->addAction(QStringLiteral("Page Set&up..."));
  connect(PageSetupAction, &QAction::triggered, this, &TMainForm::PageSetup);
  PreviewAction = File->addAction(QStringLiteral("Print Pre&view..."));
  PreviewAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
  connect(PreviewAction, &QAction::triggered, this, &TMainForm::PrintPreview);
  PrintAction = File->addAction(QStringLiteral("&Print..."));
  PrintAction->setShortcut(QKeySequence::Print);
  connect(PrintAction, &QAction::triggered, this, &TMainForm::SpeedButton2Click);
  PrintProjectAction = File->addAction(QStringLiteral("Print Pro&ject..."));
  PrintProjectAction->setEnabled(false);
  connect(PrintProjectAction, &QAction::triggered, this, &TMainForm::PrintProject);
  ExportAction = File->addAction(QStringLiteral("&Export PDF..."));
  ExportAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  connect(ExportAction, &QAction::triggered, this, &TMainForm::ExportPdfFile);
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
  ProjectPanelAction = ProjectPanel1->toggleViewAction();
  ProjectPanelAction->setText(QStringLiteral("&Project Panel"));
  View->addAction(ProjectPanelAction);
  NextFileAction = View->addAction(QStringLiteral("Ne&xt File"));
  NextFileAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  connect(NextFileAction, &QAction::triggered, this, &TMainForm::NextFile);
  PreviousFileAction = View->addAction(QStringLiteral("Previo&us File"));
  PreviousFileAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  connect(PreviousFileAction, &QAction::triggered, this, &TMainForm::PreviousFile);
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
  connect(ModernSyntaxAction, &QAction::toggled, SourceList1, [this](bool Modern) {
    SourceList1->SetSyntax(Modern ? TSyntax::Modern : TSyntax::Classic);
    FRoutinesStale = true;
    FindShownRoutines();
  });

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
  const QStringList Files = OpenDialog1();
  if (Files.isEmpty())
    return;
  FOpenFolder = QFileInfo(Files[0]).absolutePath();
  if (Files.size() == 1)
    Open(Files[0]);
  else
    OpenProject(Files);
}

void TMainForm::OpenFolder()
{
  const std::optional<QString> Folder = FolderDialog();
  if (!Folder)
    return;
  FOpenFolder = *Folder;
  OpenProject({*Folder});
}

void TMainForm::OpenProject(const QStringList& Arguments)
{
  // The panel says what is being read, and is put back as it was when
  // nothing comes of it.
  if (!OpeningProject())
    FPanelBeforeWalk = !ProjectPanel1->isHidden();
  ProjectPanel1->ShowReading(Arguments.size() == 1 ? Arguments[0]
                                                   : QStringLiteral("%1 files and folders").arg(Arguments.size()));
  ProjectPanel1->show();
  setCursor(Qt::BusyCursor);
  using TWalked = std::pair<QString, TWalkedInputs>;
  FProjectWalk->Start(
    [Arguments](const std::atomic<bool>& Stop) { return TWalked{ProjectFolder(Arguments), WalkInputs(Arguments, &Stop)}; },
    [this, Arguments](TWalked Walked) { ProjectWalked(Arguments, Walked.first, std::move(Walked.second)); });
}

void TMainForm::ProjectWalked(const QStringList& Arguments, const QString& Root, TWalkedInputs Walk)
{
  unsetCursor();
  ProjectPanel1->ShowReading(QString());
  if (Walk.Inputs.empty()) {
    ProjectPanel1->setVisible(FPanelBeforeWalk);
    ErrorBox(OpenProjectTitle, QStringLiteral("Nothing was opened.\n") + ProblemLines(Walk.Problems),
             ProblemDetails(Walk.Problems));
    return;
  }
  QStringList Files;
  for (const TInput& Input : Walk.Inputs)
    Files << Input.Path;
  ProjectFiles->SetFiles(Root, Files);
  FProjectArguments = Arguments;
  PrintProjectAction->setEnabled(true);
  ProjectPanel1->setVisible(FPanelBeforeWalk || ProjectFiles->FileCount() > 1);
  if (Arguments.size() == 1 && FileKind(Arguments[0]) == TFileKind::Directory) {
    AddRecent(FRecent, QFileInfo(Arguments[0]).absoluteFilePath());
    UpdateRecentMenu();
  }
  ShowFile(0);
  if (!Walk.Problems.isEmpty())
    WarningBox(OpenProjectTitle,
               QStringLiteral("%1 of the entries cannot be read; the project opens without them.\n")
                   .arg(Walk.Problems.size()) +
                 ProblemLines(Walk.Problems),
               ProblemDetails(Walk.Problems));
}

void TMainForm::ShowFile(int File)
{
  if (File < 0 || File >= ProjectFiles->FileCount())
    return;
  // The file shown stays on its page.
  if (File == ProjectFiles->Shown() && SourceList1->ShownFileName() == ProjectFiles->Files()[File])
    return;
  if (!Load(ProjectFiles->Files()[File]))
    return;
  ProjectFiles->SetShown(File);
  ProjectPanel1->RevealShown();
}

void TMainForm::NextFile()
{
  ShowFile(ProjectFiles->Shown() + 1);
}

void TMainForm::PreviousFile()
{
  if (ProjectFiles->Shown() > 0)
    ShowFile(ProjectFiles->Shown() - 1);
}

void TMainForm::FindShownRoutines()
{
  if (ProjectPanel1->isHidden() || !FRoutinesStale)
    return;
  FRoutinesStale = false;
  if (SourceList1->ShownFileName().isEmpty()) {
    ProjectPanel1->SetRoutines({});
    return;
  }
  ProjectPanel1->ShowFindingRoutines();
  FRoutineSearch->Start(
    [Lines = SourceList1->Lines(), Syntax = SourceList1->Syntax()](const std::atomic<bool>&) {
      return FindRoutines(Lines, Syntax);
    },
    [this](std::vector<TRoutine> Routines) { ProjectPanel1->SetRoutines(Routines); });
}

void TMainForm::SpeedButton2Click()
{
  PrintFromWindow();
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
  if (!Load(File, Ahead))
    return;
  // A project still being walked would replace the file opened since.
  if (OpeningProject()) {
    FProjectWalk->Cancel();
    unsetCursor();
    ProjectPanel1->ShowReading(QString());
    ProjectPanel1->setVisible(FPanelBeforeWalk);
  }
  const QString Absolute = QFileInfo(File).absoluteFilePath();
  ProjectFiles->SetFiles(QFileInfo(Absolute).path(), {File});
  ProjectFiles->SetShown(0);
  FProjectArguments.clear();
  PrintProjectAction->setEnabled(false);
  AddRecent(FRecent, Absolute);
  UpdateRecentMenu();
}

bool TMainForm::Load(const QString& File, TReadAhead* Ahead)
{
  SourceList1->SetFileName(File);
  if (Ahead)
    SourceList1->LoadFile(*Ahead);
  else
    SourceList1->LoadFile();
  if (SourceList1->ShownFileName() != File || FileKind(File) != TFileKind::Regular)
    return false;
  Watch(File);
  return true;
}

void TMainForm::OpenRecent(const QString& File)
{
  if (FileKind(File) == TFileKind::Directory) {
    OpenProject({File});
    return;
  }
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
  // Qt's printer waits minutes on a silent print server: it is kept off it.
  const TServerWord Server = AskPrintServer();
  ::Printer().KeepToFiles(!Server.Answers);
  SourceList1->PreparePrinter(::Printer());
  TPrintPreview Dialog(*SourceList1, ::Printer(), this);
  Dialog.SetHeaderText(PaperHeaderText());
  Dialog.SetNotice(FileOnlyNotice(Server));
  Dialog.exec();
  MonochromeAction->setChecked(Dialog.Monochrome());
  if (Dialog.PrintChosen())
    SpeedButton2Click();
}

void TMainForm::PageSetup()
{
  if (const std::optional<TPaperSetup> Chosen = PaperDialog(FPaperSetup))
    SetPaperSetup(*Chosen);
}

void TMainForm::SetPaperSetup(const TPaperSetup& Setup)
{
  FPaperSetup = Setup;
  SourceList1->SetPrintPaper(PaperSize(Setup.Paper), Setup.Margins);
}

QString TMainForm::PaperHeaderText() const
{
  const QString Shown = SourceList1->ShownFileName();
  return HeaderText(FPaperSetup.HeaderPath, Shown,
                    FProjectArguments.isEmpty() ? QFileInfo(Shown).absolutePath() : ProjectFiles->Root());
}

// The window's page as the command line would ask for it. The designed
// face goes by its design name, which need not be installed under it:
// only a face the user chose is named.
TPageChoices TMainForm::WindowPage() const
{
  TPageChoices Choices;
  const TPageOptions& Page = SourceList1->Options();
  const TFont Designed = DesignedPage().Options.SourceFont;
  Choices.FontFamily = Page.SourceFont.Name == Designed.Name ? QString() : Page.SourceFont.Name;
  Choices.FontSize = Page.SourceFont.Size == Designed.Size ? 0 : Page.SourceFont.Size;
  Choices.LineNumbers = Page.ShowLineNumbers;
  Choices.TabWidth = Page.TabWidth;
  Choices.Wrap = Page.Wrap;
  Choices.Monochrome = SourceList1->PrintMonochrome();
  Choices.Syntax = Page.Syntax;
  Choices.Sheets.PagesPerSheet = SourceList1->PrintPagesPerSheet();
  Choices.Paper = FPaperSetup.Paper;
  Choices.Margins = FPaperSetup.Margins;
  Choices.HeaderPath = FPaperSetup.HeaderPath;
  return Choices;
}

TPdfExportOptions TMainForm::ExportStart() const
{
  const TPageChoices Page = WindowPage();
  TPdfExportOptions Start;
  if (FLastExport)
    Start = *FLastExport;
  else
    static_cast<TPageChoices&>(Start) = Page;
  Start.FontFamily = Page.FontFamily;
  Start.FontSize = Page.FontSize;
  Start.LineNumbers = Page.LineNumbers;
  Start.TabWidth = Page.TabWidth;
  Start.Wrap = Page.Wrap;
  Start.Paper = Page.Paper;
  Start.Margins = Page.Margins;
  Start.HeaderPath = Page.HeaderPath;
  const QFileInfo Source(SourceList1->ShownFileName());
  const QString Folder = FLastExport ? QFileInfo(FLastExport->Output).absolutePath() : Source.absolutePath();
  Start.Output = QDir(Folder).absoluteFilePath(Source.completeBaseName() + QStringLiteral(".pdf"));
  return Start;
}

void TMainForm::ExportPdfFile()
{
  const QString Shown = SourceList1->ShownFileName();
  if (Shown.isEmpty() || FPagesRun->Running())
    return;
  // One row a page is the most pages any paper can give.
  TExportDialog Dialog({Shown, SourceList1->LineCount() + 1, FProjectArguments}, ExportStart(), this);
  if (Dialog.exec() != QDialog::Accepted)
    return;
  FLastExport = Dialog.Choices();
  TPdfExportOptions Options = *FLastExport;
  // One paper setup serves export and printing; an export's A4 stands for
  // the printer's own.
  TPaperSetup Setup{FPaperSetup.Paper, Options.Margins, Options.HeaderPath};
  if (!Setup.Paper.isEmpty() || Options.Paper != SetupPapers().constFirst())
    Setup.Paper = Options.Paper;
  SetPaperSetup(Setup);
  StartRun({QStringLiteral("Exporting..."), QStringLiteral("Exported %1"), Options.Output, false,
            Dialog.WholeProject()},
           [Options](TProgressWatcher& Watcher) mutable {
             Options.Watcher = &Watcher;
             ExportPdf(Options);
           });
}

// Printing goes the way of the command line's --print and --pdf, on a
// thread of its own: what the print dialog chose becomes their options.
void TMainForm::PrintFromWindow()
{
  const QString Shown = SourceList1->ShownFileName();
  if (Shown.isEmpty() || FPagesRun->Running())
    return;
  if (const std::optional<TPrintChoice> Choice = SourceList1->ChoosePrint())
    PrintChosen(*Choice, {Shown}, false);
}

// The project's files, each from a new sheet.
void TMainForm::PrintProject()
{
  if (FProjectArguments.isEmpty() || FPagesRun->Running())
    return;
  if (const std::optional<TPrintChoice> Choice = SourceList1->ChoosePrint(false))
    PrintChosen(*Choice, FProjectArguments, true);
}

// To a file as the export of Inputs; to a queue as --print sends them, or,
// for a project whose pages share sheets or sides, as one job of its
// export, since jobs a file would break the run of sheets.
void TMainForm::PrintChosen(const TPrintChoice& Choice, const QStringList& Inputs, bool Project)
{
  TPageChoices Page = WindowPage();
  Page.Paper = Choice.Paper;
  Page.Sheets.Duplex = Choice.Duplex;
  const bool Whole = Project || (Choice.Pages.First == 1 && Choice.Pages.Last == TPageRange::All().Last);
  const std::optional<TPageRange> Pages = Whole ? std::nullopt : std::optional<TPageRange>(Choice.Pages);
  const bool ToFile = !Choice.File.isEmpty();
  const TRunSaying Saying{QStringLiteral("Printing..."),
                          ToFile ? QStringLiteral("Printed to %1") : QStringLiteral("Printed on %1"),
                          ToFile ? Choice.File : Choice.Queue, true, Project};
  if (ToFile) {
    TPdfExportOptions Options;
    static_cast<TPageChoices&>(Options) = Page;
    Options.Inputs = Inputs;
    Options.KeepGoing = Project;
    Options.Output = Choice.File;
    Options.Pages = Pages;
    StartRun(Saying, [Options](TProgressWatcher& Watcher) mutable {
      Options.Watcher = &Watcher;
      ExportPdf(Options);
    });
    return;
  }
  TPrintOptions Options;
  static_cast<TPageChoices&>(Options) = Page;
  Options.Inputs = Inputs;
  Options.KeepGoing = Project;
  Options.PrinterName = Choice.Queue;
  Options.Copies = Choice.Copies;
  Options.Pages = Pages;
  const bool OneJob = Project && Page.Sheets.NeedOneJob();
  const QString JobName = VisibleText(QFileInfo(ProjectFiles->Root()).fileName());
  StartRun(Saying, [Options, OneJob, JobName](TProgressWatcher& Watcher) mutable {
    Options.Watcher = &Watcher;
    if (OneJob)
      PrintAsOneJob(Options, JobName);
    else
      PrintFile(Options);
  });
}

void TMainForm::StartRun(const TRunSaying& Saying, TPagesRun::TWork Work)
{
  FRun = Saying;
  statusBar()->clearMessage();
  statusBar()->show();
  FPagesRun->Start(Saying.Doing, std::move(Work));
}

// What a run of the file shown has to say of it beyond a failure is what
// the window says already: only the NUL byte that ends its text early. A
// project's run names the files it skipped and why, in one box.
void TMainForm::RunFinished(bool Done, const QString& Problem, const QStringList& Warnings)
{
  const QString Target = QDir::toNativeSeparators(FRun.Target);
  QStringList Said;
  for (const QString& Warning : Warnings)
    // A print's account of the pages that went out is the status line's.
    if (FRun.Project && !(FRun.Print && Warning.startsWith(QLatin1String("printed "))))
      Said << VisibleText(Warning);
  if (!Said.isEmpty())
    QMessageBox::information(this, ApplicationTitle(), Said.join(u'\n'));
  if (!Done) {
    statusBar()->hide();
    // Most problems name the file already.
    if (!Problem.isEmpty())
      ErrorBox(ApplicationTitle(),
               Problem.contains(Target) ? VisibleText(Problem)
                                        : QStringLiteral("Cannot %1 %2:\n%3")
                                            .arg(FRun.Print ? QStringLiteral("print to") : QStringLiteral("export"),
                                                 Target, VisibleText(Problem)));
    return;
  }
  statusBar()->showMessage(FRun.Done.arg(Target), 10000);
  QTimer::singleShot(10000, statusBar(), [this] {
    if (!FPagesRun->Running())
      statusBar()->hide();
  });
  const TSourceLines& Lines = SourceList1->Lines();
  if (Lines.CutAtNul())
    ShowNotice((FRun.Print ? QStringLiteral("Printed, but ") : QStringLiteral("Exported, but ")) +
               NulNotice(Lines.Count(), QStringLiteral("printed")) + u'.');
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
  View.ProjectPanel = !ProjectPanel1->isHidden();
  View.Paper = FPaperSetup;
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
  ProjectPanel1->setVisible(View.ProjectPanel);
  SetPaperSetup(View.Paper);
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
  if (!DroppedPaths(Event->mimeData()).isEmpty())
    Event->acceptProposedAction();
}

// A file dropped alone is opened as Open opens it; a folder or several,
// as a project.
void TMainForm::dropEvent(QDropEvent* Event)
{
  const QStringList Paths = DroppedPaths(Event->mimeData());
  if (Paths.isEmpty())
    return;
  Event->acceptProposedAction();
  if (Paths.size() == 1 && FileKind(Paths[0]) != TFileKind::Directory)
    Open(Paths[0]);
  else
    OpenProject(Paths);
}
