// The source list control: loading, properties, painting and paging.
#include "view/SourceList.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/MessageBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

TSourceList::TSourceList(QWidget* Owner)
  : QFrame(Owner),
    FHeader(std::make_unique<THeader>(this, clSilver)),
    FFooter(std::make_unique<THeader>(this, RGBToColor(255, 255, 128))),
    FScrollBar(new QScrollBar(Qt::Vertical, this)),
    FColor(0xF5F5F5),
    FControlCanvas(this, QStringLiteral("Canvas does not allow drawing"))
{
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FSourceFont.Name = QStringLiteral("Courier new");
  FSourceFont.Size = 7;
  FScrollBar->setRange(1, 1);
  FScrollBar->setSingleStep(1);
  FScrollBar->setPageStep(1);
  FScrollBar->setFocusPolicy(Qt::NoFocus);
  connect(FScrollBar, &QScrollBar::valueChanged, this, &TSourceList::ScrollBarChange);
  Clear();
}

TSourceList::~TSourceList() = default;

void TSourceList::Clear()
{
  FLines.Clear();
  FShownFileName.clear();
  FLineStates = {};
  FResumePoints.Clear();
}

void TSourceList::LoadFile()
{
  const TFileKind Kind = FileKind(FFileName);
  if (Kind == TFileKind::Missing || Kind == TFileKind::Directory) {
    ErrorBox(QStringLiteral("Error"), QStringLiteral("File not found."));
    return;
  }
  if (Kind == TFileKind::Special)
    throw EFOpenError(QStringLiteral("Cannot open file %1: not a regular file").arg(FFileName));

  // Read into new storage and swap only once everything has succeeded, so a
  // failed load leaves the view as it was.
  TSourceLines Lines;
  try {
    Lines = TSourceLines::FromBytes(ReadRegularFile(FFileName, TSourceLines::MaxFileSize), FLineLimits);
  } catch (const ETextTooLarge& E) {
    throw EOutOfMemory(QStringLiteral("The file %1 is too large to load: %2").arg(FFileName, E.Message()));
  }
  ShowLines(std::move(Lines), FFileName);
}

void TSourceList::ShowText(std::string_view Text, const QString& Name)
{
  ShowLines(TSourceLines::FromText(Text), Name);
}

void TSourceList::ShowLines(TSourceLines Lines, const QString& Name)
{
  std::vector<std::uint8_t> LineStates = ScanLineStates(Lines);
  Clear();
  FLines = std::move(Lines);
  FLineStates = std::move(LineStates);
  FMatch.reset();
  FShownFileName = Name;
  FHeader->SetText(DisplayText(Name));
  FLayoutValid = false;
  Invalidate();
}

void TSourceList::SetFont(const TFont& Value)
{
  FSourceFont = Value;
  UpdateLayout();
  Invalidate();
}

void TSourceList::SetShowLineNumbers(bool Value)
{
  if (Value != FShowLineNumbers) {
    FShowLineNumbers = Value;
    // The gutter narrows the rows that wrapped lines fill.
    if (FWrap)
      FLayoutValid = false;
    Invalidate();
  }
}

void TSourceList::SetTabWidth(int Value)
{
  Value = std::clamp(Value, 1, MaxTabWidth);
  if (Value != FTabWidth) {
    FTabWidth = Value;
    if (FMatch)
      MeasureMatch();
    FLayoutValid = false;
    Invalidate();
  }
}

void TSourceList::SetWrap(bool Value)
{
  if (Value != FWrap) {
    FWrap = Value;
    FLayoutValid = false;
    Invalidate();
  }
}

void TSourceList::SetColor(TColor Value)
{
  if (Value != FColor) {
    FColor = Value;
    Invalidate();
  }
}

int TSourceList::Page() const
{
  return FScrollBar->value();
}

void TSourceList::SetPage(int Value)
{
  FScrollBar->setValue(Value);
}

int TSourceList::PageCount() const
{
  return FPageCount;
}

void TSourceList::Invalidate()
{
  update();
}

void TSourceList::ScrollBarChange()
{
  Invalidate();
}

void TSourceList::paintEvent(QPaintEvent*)
{
  Paint();
}

void TSourceList::Paint()
{
  QPainter Painter(this);
  drawFrame(&Painter);
  const QRect Client = contentsRect();
  Painter.fillRect(Client, ColorToQColor(FColor));
  Painter.setClipRect(Client);
  Painter.translate(Client.topLeft());

  // Like a panel's own painting, leave a clear brush behind.
  FControlCanvas.Brush.Style = TBrushStyle::bsClear;
  FControlCanvas.Attach(&Painter);
  struct TDetach {
    TQtCanvas& Canvas;
    ~TDetach() { Canvas.Detach(); }
  } Detach{FControlCanvas};

  if (FPrinting) {
    DrawScreenPageWhilePrinting();
    return;
  }
  if (!FLayoutValid)
    UpdateLayout();
  DrawPage(FScrollBar->value());
}

void TSourceList::resizeEvent(QResizeEvent* Event)
{
  QFrame::resizeEvent(Event);
  Resize();
}

void TSourceList::Resize()
{
  FLayoutValid = false;
  const QRect Client = contentsRect();
  FScrollBar->setGeometry(Client.right() + 1 - ScrollBarWidth, Client.top(), ScrollBarWidth,
                          Client.height());
  Invalidate();
}

void TSourceList::wheelEvent(QWheelEvent* Event)
{
  const int Notches = Event->angleDelta().y() / 120;
  if (Notches != 0)
    FScrollBar->setValue(FScrollBar->value() - Notches);
  Event->accept();
}

void TSourceList::keyPressEvent(QKeyEvent* Event)
{
  switch (Event->key()) {
  case Qt::Key_PageUp:
    FScrollBar->setValue(FScrollBar->value() - 1);
    break;
  case Qt::Key_PageDown:
    FScrollBar->setValue(FScrollBar->value() + 1);
    break;
  case Qt::Key_Home:
    FScrollBar->setValue(FScrollBar->minimum());
    break;
  case Qt::Key_End:
    FScrollBar->setValue(FScrollBar->maximum());
    break;
  default:
    QFrame::keyPressEvent(Event);
    return;
  }
  Event->accept();
}
