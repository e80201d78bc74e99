#include "shell/MainForm.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/PrintQueue.h"
#include "platform/Printer.h"
#include "platform/TextFile.h"
#include "shell/About.h"
#include "shell/FindBar.h"
#include "shell/ReposApp.h"
#include "shell/SourceListDesign.h"
#include "shell/ViewSettings.h"
#include "view/SourceList.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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

std::optional<TFont> ExecuteFontDialog(const TFont& Current, QWidget* Parent)
{
  bool Ok = false;
  const QFont Chosen = QFontDialog::getFont(&Ok, FontToQFont(Current), Parent);
  if (!Ok)
    return std::nullopt;
  TFont Result = QFontToFont(Chosen, Current.Color);
  Result.Charset = Current.Charset;
  return Result;
}

std::optional<int> ExecuteLineDialog(int LineCount, int Current, QWidget* Parent)
{
  bool Ok = false;
  const int Line = QInputDialog::getInt(Parent, QStringLiteral("Go to Line"),
                                        QStringLiteral("Line (1 to %1):").arg(LineCount), Current, 1, LineCount, 1, &Ok);
  if (!Ok)
    return std::nullopt;
  return Line;
}

QString DroppedFile(const QMimeData* Data)
{
  if (!Data || !Data->hasUrls() || Data->urls().isEmpty() || !Data->urls().first().isLocalFile())
    return QString();
  return Data->urls().first().toLocalFile();
}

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
  TabWidthBox->setRange(1, 16);
  TabWidthBox->setPrefix(QStringLiteral("Tab "));
  TabWidthBox->setToolTip(QStringLiteral("Tab width: a tab goes to the next multiple of this many cells"));
  TabWidthBox->setFocusPolicy(Qt::ClickFocus);
  TabWidthBox->setGeometry(Scaled(152), Scaled(7), Scaled(64), Scaled(22));
  WrapButton = SpeedButton(222, QString(), QStringLiteral("Wrap long lines"));
  WrapButton->setGeometry(Scaled(222), Scaled(4), Scaled(44), Scaled(28));
  Layout->addWidget(Panel1);

  SourceList1 = new TSourceList(Client);
  SourceList1->setObjectName(QStringLiteral("SourceList1"));
  ApplySourceListDesign(*SourceList1);
  Layout->addWidget(SourceList1, 1);
  FindBar1 = new TFindBar(SourceList1, Client);
  Layout->addWidget(FindBar1);
  setCentralWidget(Client);

  BuildMenus();
  RePosApp1 = new TRePosApp(this, SettingsKey);
  WrapButton->setDefaultAction(WrapAction);
  WrapButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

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
  connect(TabWidthBox, &QSpinBox::valueChanged, SourceList1, &TSourceList::SetTabWidth);
  connect(SpeedButton5, &QToolButton::clicked, this, &TMainForm::PrintPreview);

  connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TMainForm::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &TMainForm::SpeedButton4Click);
  connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
  connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, &TMainForm::SpeedButton1Click);
  connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &TMainForm::SpeedButton2Click);

  resize(Scaled(588), Scaled(470));
}

// The menus beyond the designed About: the file menu with the files opened
// last, and the view menu with finding, going to a line and wrapping.
void TMainForm::BuildMenus()
{
  QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
  connect(File->addAction(QStringLiteral("&Open...")), &QAction::triggered, this, &TMainForm::SpeedButton1Click);
  RecentMenu = File->addMenu(QStringLiteral("&Recent"));
  PreviewAction = File->addAction(QStringLiteral("Print Pre&view..."));
  PreviewAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
  connect(PreviewAction, &QAction::triggered, this, &TMainForm::PrintPreview);
  connect(File->addAction(QStringLiteral("&Print...")), &QAction::triggered, this, &TMainForm::SpeedButton2Click);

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
  View->addSeparator();
  WrapAction = View->addAction(QStringLiteral("&Wrap Long Lines"));
  WrapAction->setCheckable(true);
  WrapAction->setIconText(QStringLiteral("Wrap"));
  WrapAction->setToolTip(QStringLiteral("Wrap long lines"));
  connect(WrapAction, &QAction::toggled, SourceList1, &TSourceList::SetWrap);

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
  SourceList1->Print();
}

void TMainForm::SpeedButton3Click()
{
  const std::optional<TFont> Chosen = FontDialog(SourceList1->Font());
  if (Chosen)
    SourceList1->SetFont(*Chosen);
}

void TMainForm::SpeedButton4Click()
{
  SourceList1->SetShowLineNumbers(!SourceList1->ShowLineNumbers());
}

void TMainForm::About1Click()
{
  FAboutBox->exec();
}

void TMainForm::Open(const QString& File)
{
  SourceList1->SetFileName(File);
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

void TMainForm::GoToLine()
{
  const int Count = SourceList1->LineCount();
  if (Count == 0)
    return;
  const std::optional<int> Line = LineDialog(Count, SourceList1->FirstLineOfPage(SourceList1->Page()) + 1);
  if (Line)
    SourceList1->SetPage(SourceList1->PageOfLine(*Line));
}

// The preview draws through the printing path on the printer it lends, so
// it shows the pages the printer gets. Printing from it goes the way Print
// goes: the print dialog, then a job per page.
void TMainForm::PrintPreview()
{
  // Qt's printer waits minutes on a silent print server.
  CheckPrintServerAnswers();
  QPrintPreviewDialog Dialog(&::Printer().Device(), this);
  Dialog.setWindowTitle(QStringLiteral("Print Preview"));
  bool Closed = false;
  connect(&Dialog, &QDialog::finished, this, [&] { Closed = true; });
  connect(&Dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* Device) {
    try {
      TLentPrinter Lent(*Device, [&] { return Closed; });
      SourceList1->PrintPages(Lent, [](int) { return std::optional<TPageRange>(TPageRange::All()); }, true);
    } catch (const EAbort&) {
      // Closed while its pages were drawn.
    } catch (const Exception& E) {
      TApplication::ShowException(E.Message());
    }
  });
  bool PrintAfter = false;
  for (QAction* Action : Dialog.findChildren<QAction*>()) {
    if (Action->text() != QStringLiteral("Print"))
      continue;
    disconnect(Action, &QAction::triggered, nullptr, nullptr);
    connect(Action, &QAction::triggered, &Dialog, [&] {
      PrintAfter = true;
      Dialog.accept();
    });
  }
  Dialog.exec();
  if (PrintAfter)
    SpeedButton2Click();
}

void TMainForm::OpenWhenShown(const QString& File)
{
  QTimer::singleShot(0, this, [this, File] { Open(File); });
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
  View.Font = SourceList1->Font();
  View.LineNumbers = SourceList1->ShowLineNumbers();
  View.TabWidth = SourceList1->TabWidth();
  View.Wrap = SourceList1->Wrap();
  View.OpenFolder = FOpenFolder;
  View.Recent = FRecent;
  return View;
}

void TMainForm::LoadViewSettings()
{
  const TViewSettings View = ReadViewSettings(FSettingsKey, CurrentView());
  if (!(View.Font == SourceList1->Font()))
    SourceList1->SetFont(View.Font);
  SourceList1->SetShowLineNumbers(View.LineNumbers);
  TabWidthBox->setValue(View.TabWidth);
  WrapAction->setChecked(View.Wrap);
  FOpenFolder = View.OpenFolder;
  FRecent = View.Recent;
  UpdateRecentMenu();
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
