#include "shell/MainForm.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "shell/About.h"
#include "shell/ReposApp.h"
#include "shell/SourceListDesign.h"
#include "view/SourceList.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::optional<QString> ExecuteOpenDialog(QWidget* Parent)
{
  QFileDialog Dialog(Parent);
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

QString DroppedFile(const QMimeData* Data)
{
  if (!Data || !Data->hasUrls() || Data->urls().isEmpty() || !Data->urls().first().isLocalFile())
    return QString();
  return Data->urls().first().toLocalFile();
}

} // namespace

TMainForm::TMainForm(TAboutBox* AboutBox, const QString& SettingsKey) : FAboutBox(AboutBox)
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
  Layout->addWidget(Panel1);

  SourceList1 = new TSourceList(Client);
  SourceList1->setObjectName(QStringLiteral("SourceList1"));
  ApplySourceListDesign(*SourceList1);
  Layout->addWidget(SourceList1, 1);
  setCentralWidget(Client);

  About1 = menuBar()->addAction(QStringLiteral("&About"));
  RePosApp1 = new TRePosApp(this, SettingsKey);

  OpenDialog1 = [this] { return ExecuteOpenDialog(this); };
  FontDialog = [this](const TFont& Current) { return ExecuteFontDialog(Current, this); };

  connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TMainForm::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &TMainForm::SpeedButton4Click);
  connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
  connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, &TMainForm::SpeedButton1Click);
  connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &TMainForm::SpeedButton2Click);

  resize(Scaled(588), Scaled(470));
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
  if (File)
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
  } catch (const Exception& E) {
    TApplication::ShowException(E.Message());
  }
}

void TMainForm::FormClose()
{
  // A save that fails is reported, and the window still closes: the user
  // must always be able to quit.
  try {
    RePosApp1->SaveAppPosition();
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
