/*
 * Shows one sheet at a time as the printer would put it on paper. The constructor lays the text
 * out once in the printer's measures. Changes of page, zoom, colour, header text or view size then
 * go through ShowPage(), which settles the scale, has DrawPage() paint an image and updates the
 * controls. FPage counts sheets, which may hold several pages each. Nothing is printed here: the
 * Print button records the choice and closes the dialog.
 */
#include "shell/PrintPreview.h"

#include "page/PagePainter.h"
#include "page/Sheets.h"
#include "export/Run.h"
#include "platform/QtPrinter.h"
#include "platform/QtCanvas.h"
#include "view/SourceList.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// Room around the page in the view.
constexpr int Margin = 12;

// Without focus, a clicked button does not take the keyboard from the dialog, which turns pages by
// key.
QToolButton* Button(QWidget* Owner, const QString& Text, const QString& Tip)
{
  auto* Result = new QToolButton(Owner);
  Result->setText(Text);
  Result->setToolTip(Tip);
  Result->setAutoRaise(true);
  Result->setFocusPolicy(Qt::NoFocus);
  return Result;
}

} // namespace

TPrintPreview::TPrintPreview(const TSourceList& List, TQtPrinter& Printer, QWidget* Owner)
  : QDialog(Owner),
    FPrinter(Printer),
    FText(List.Text()),
    FOptions(List.PrintOptions()),
    FHeader(List.Header().Band()),
    FFooter(List.Footer().Band()),
    FPagesPerSheet(List.PrintPagesPerSheet())
{
  setWindowTitle(QStringLiteral("Print Preview"));
  const int Width = Printer.PageWidth();
  // Measured on the printer's canvas, so lines and pages break as they will in print. Later
  // changes only redraw from this layout.
  FLayout = LayOutPages(FText, FOptions, FHeader, FFooter, {Width, Printer.PageHeight(), Width}, Printer.Canvas());

  FFirstButton = Button(this, QStringLiteral("|<"), QStringLiteral("First page (Home)"));
  FPreviousButton = Button(this, QStringLiteral("<"), QStringLiteral("Previous page (Page Up)"));
  FPageBox = new QSpinBox(this);
  FPageBox->setRange(1, PageCount());
  FPageBox->setPrefix(FPagesPerSheet == 1 ? QStringLiteral("Page ") : QStringLiteral("Sheet "));
  // Otherwise typing 12 would show page 1 on the way.
  FPageBox->setKeyboardTracking(false);
  // The page keys turn pages unless the box is clicked to type a number.
  FPageBox->setFocusPolicy(Qt::ClickFocus);
  FPageCountLabel = new QLabel(QStringLiteral("of %1").arg(PageCount()), this);
  FNextButton = Button(this, QStringLiteral(">"), QStringLiteral("Next page (Page Down)"));
  FLastButton = Button(this, QStringLiteral(">|"), QStringLiteral("Last page (End)"));
  FFitWidthButton = Button(this, QStringLiteral("Fit width"), QStringLiteral("Fit the page's width to the window"));
  FFitPageButton = Button(this, QStringLiteral("Fit page"), QStringLiteral("Show the whole page"));
  FMonochromeButton = Button(this, QStringLiteral("Black and White"),
                             QStringLiteral("Print in black and white: grey comments, bands without fill"));
  FZoomOutButton = Button(this, QStringLiteral("−"), QStringLiteral("Zoom out (Ctrl+minus, Ctrl+wheel)"));
  FZoomLabel = new QLabel(this);
  FZoomLabel->setAlignment(Qt::AlignCenter);
  // Room for four digits keeps the buttons beside it from shifting when 95% becomes 105%.
  FZoomLabel->setMinimumWidth(FZoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
  FZoomInButton = Button(this, QStringLiteral("+"), QStringLiteral("Zoom in (Ctrl+plus, Ctrl+wheel)"));
  for (QToolButton* Checkable : {FFitWidthButton, FFitPageButton, FMonochromeButton})
    Checkable->setCheckable(true);
  // Set before toggled is connected, so it does not call SetMonochrome() while the dialog is half
  // built.
  FMonochromeButton->setChecked(FOptions.Monochrome);
  FPrintButton = Button(this, QStringLiteral("Print..."), QStringLiteral("Print as the window's Print does"));

  auto* Bar = new QHBoxLayout;
  for (QWidget* Item : std::initializer_list<QWidget*>{FFirstButton, FPreviousButton, FPageBox, FPageCountLabel,
                                                       FNextButton, FLastButton})
    Bar->addWidget(Item);
  Bar->addSpacing(16);
  Bar->addWidget(FFitWidthButton);
  Bar->addWidget(FFitPageButton);
  Bar->addWidget(FZoomOutButton);
  Bar->addWidget(FZoomLabel);
  Bar->addWidget(FZoomInButton);
  Bar->addSpacing(16);
  Bar->addWidget(FMonochromeButton);
  Bar->addStretch();
  Bar->addWidget(FPrintButton);

  FPageLabel = new QLabel;
  FPageLabel->setAlignment(Qt::AlignCenter);
  FScroll = new QScrollArea(this);
  FScroll->setWidget(FPageLabel);
  // The label grows to fill a view larger than the page, and its own alignment then centres the
  // picture.
  FScroll->setWidgetResizable(true);
  FScroll->setAlignment(Qt::AlignCenter);
  FScroll->setBackgroundRole(QPalette::Dark);
  FScroll->setFocusPolicy(Qt::NoFocus);

  FStatusLine = new QLabel(this);
  const TSourceLines& Lines = FText.Lines();
  if (Lines.CutAtNul())
    FStatusLine->setText(NulSentence(Lines.Count(), QStringLiteral("printed")));
  FStatusLine->setVisible(Lines.CutAtNul());

  FNotice = new QLabel(this);
  FNotice->setWordWrap(true);
  FNotice->hide();

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FNotice);
  Layout->addLayout(Bar);
  Layout->addWidget(FScroll, 1);
  Layout->addWidget(FStatusLine);

  connect(FFirstButton, &QToolButton::clicked, this, [this] { SetPage(1); });
  connect(FPreviousButton, &QToolButton::clicked, this, [this] { SetPage(FPage - 1); });
  connect(FNextButton, &QToolButton::clicked, this, [this] { SetPage(FPage + 1); });
  connect(FLastButton, &QToolButton::clicked, this, [this] { SetPage(PageCount()); });
  connect(FPageBox, &QSpinBox::valueChanged, this, [this](int Value) { SetPage(Value); });
  connect(FFitWidthButton, &QToolButton::clicked, this, [this] { SetZoom(TZoom::FitWidth); });
  connect(FFitPageButton, &QToolButton::clicked, this, [this] { SetZoom(TZoom::FitPage); });
  connect(FZoomOutButton, &QToolButton::clicked, this, [this] { ZoomBy(-1); });
  connect(FZoomInButton, &QToolButton::clicked, this, [this] { ZoomBy(1); });
  connect(FMonochromeButton, &QToolButton::toggled, this, &TPrintPreview::SetMonochrome);
  connect(FPrintButton, &QToolButton::clicked, this, [this] {
    // Tells a close by Print from other ways of closing the dialog.
    FPrintChosen = true;
    accept();
  });

  if (Owner)
    resize(Owner->size() * 9 / 10);
  // setChecked() does not emit clicked, so this marks the button without going through SetZoom().
  FFitPageButton->setChecked(true);
  // Installed after the resize above, once all that ShowPage() touches exists. From here on a
  // resized view is fitted again.
  FScroll->viewport()->installEventFilter(this);
  ShowPage();
}

void TPrintPreview::SetNotice(const QString& Text)
{
  FNotice->setText(Text);
  FNotice->setVisible(!Text.isEmpty());
}

// Callers may pass a page beyond either end: on the last of 5 pages, 6 becomes 5, equals FPage and
// draws nothing.
void TPrintPreview::SetPage(int Value)
{
  Value = std::clamp(Value, 1, PageCount());
  if (Value == FPage)
    return;
  FPage = Value;
  ShowPage();
}

void TPrintPreview::SetZoom(TZoom Value)
{
  FZoom = Value;
  // A click on a button already checked unchecks it, so both are set again from the mode. With
  // TZoom::Scaled neither is checked.
  FFitWidthButton->setChecked(Value == TZoom::FitWidth);
  FFitPageButton->setChecked(Value == TZoom::FitPage);
  ShowPage();
}

void TPrintPreview::ZoomBy(int Steps)
{
  const double Real = RealSize();
  // Starts from the scale now shown, even one that came from fitting, so the first step does not
  // jump. Negative steps divide by ZoomStep. The limits are relative to real size, hence the
  // factor Real.
  FScale = std::clamp(FScale * std::pow(ZoomStep, Steps), MinZoom * Real, MaxZoom * Real);
  SetZoom(TZoom::Scaled);
}

// The zoom as shown to the user, 1 being real size: with RealSize() at 0.16, an FScale of 0.08 is
// 50%.
double TPrintPreview::ZoomFactor() const
{
  return FScale / RealSize();
}

// Screen pixels for each printer pixel at 100%: a 96 dpi screen and a 600 dpi printer give 0.16.
double TPrintPreview::RealSize() const
{
  return logicalDpiX() / double(FPrinter.Device().resolution());
}

void TPrintPreview::SetMonochrome(bool Value)
{
  if (Value == FOptions.Monochrome)
    return;
  // Stored before the button is set, because setChecked() emits toggled and calls this method
  // again; the test above then ends that call.
  FOptions.Monochrome = Value;
  FMonochromeButton->setChecked(Value);
  ShowPage();
}

// The layout stays as it was, so a new header text does not move the page breaks.
void TPrintPreview::SetHeaderText(const QString& Text)
{
  FHeader.Text = Text;
  ShowPage();
}

void TPrintPreview::keyPressEvent(QKeyEvent* Event)
{
  // Ctrl with + whether Shift makes it or not, and with the = under it.
  const bool Control = Event->modifiers() & Qt::ControlModifier;
  const int Key = Event->key();
  if (Event->matches(QKeySequence::ZoomIn) || (Control && (Key == Qt::Key_Plus || Key == Qt::Key_Equal))) {
    ZoomBy(1);
    return;
  }
  if (Event->matches(QKeySequence::ZoomOut) || (Control && Key == Qt::Key_Minus)) {
    ZoomBy(-1);
    return;
  }
  switch (Event->key()) {
  case Qt::Key_PageUp:
    SetPage(FPage - 1);
    break;
  case Qt::Key_PageDown:
    SetPage(FPage + 1);
    break;
  case Qt::Key_Home:
    SetPage(1);
    break;
  case Qt::Key_End:
    SetPage(PageCount());
    break;
  default:
    // Keys not used here keep their meaning in a dialog, such as Esc to close it.
    QDialog::keyPressEvent(Event);
    return;
  }
  Event->accept();
}

bool TPrintPreview::eventFilter(QObject* Watched, QEvent* Event)
{
  // A resize is only watched and goes on to the scroll area. The wheel event below is used up by
  // returning true, or the view would scroll a second time.
  if (Watched == FScroll->viewport() && Event->type() == QEvent::Resize)
    ShowPage();
  if (Watched == FScroll->viewport() && Event->type() == QEvent::Wheel) {
    Wheel(*static_cast<QWheelEvent*>(Event));
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

// A notch is 120 eighths of a degree; a touchpad's small steps add up.
void TPrintPreview::Wheel(const QWheelEvent& Event)
{
  constexpr int Notch = 120;
  const int Turn = Event.angleDelta().y();
  if (Event.modifiers() & Qt::ControlModifier) {
    // Division rounds toward zero and the rest is kept with its sign: three turns of 50 make 150,
    // which is one step with 30 left over.
    FZoomTurn += Turn;
    const int Steps = FZoomTurn / Notch;
    FZoomTurn -= Steps * Notch;
    if (Steps != 0)
      ZoomBy(Steps);
    return;
  }
  // A page taller than the view scrolls first, and turns at its end.
  QScrollBar* Bar = FScroll->verticalScrollBar();
  const bool Down = Turn < 0;
  // While there is room to scroll in this direction no page turns. Clearing FPageTurn makes the
  // turn at the page's end need a full notch of its own.
  if (Down ? Bar->value() < Bar->maximum() : Bar->value() > Bar->minimum()) {
    FPageTurn = 0;
    // A full notch moves three single steps. Multiplying before dividing keeps small turns: with a
    // step of 20, a turn of 40 moves 20 pixels.
    Bar->setValue(Bar->value() - Turn * Bar->singleStep() * 3 / Notch);
    return;
  }
  FPageTurn += Turn;
  // Positive when turning up, toward earlier pages, hence FPage - Pages below. A turn that would
  // pass either end is dropped whole, not cut to the end.
  const int Pages = FPageTurn / Notch;
  FPageTurn -= Pages * Notch;
  if (Pages == 0 || FPage - Pages < 1 || FPage - Pages > PageCount())
    return;
  SetPage(FPage - Pages);
  // The next page from its top, the one before from its foot.
  QCoreApplication::sendPostedEvents(FScroll->viewport(), QEvent::LayoutRequest);
  Bar->setValue(Down ? Bar->minimum() : Bar->maximum());
}

// The page at the scale the zoom gives for the view's size: only this one
// page is drawn, and it replaces the one shown before.
void TPrintPreview::ShowPage()
{
  const QSizeF Paper = SheetRects().first.size();
  // May come out negative in a tiny view; the lower bound of 0.001 below keeps the scale positive.
  const QSize View = FScroll->viewport()->size() - QSize(2 * Margin, 2 * Margin);
  // Screen pixels for each printer pixel: 600 across a paper of 4800 give 0.125. Fit width also
  // takes off the vertical scroll bar's width, so the page still fits beside the bar. A scale set
  // by ZoomBy() is left as it is.
  const double ToWidth = View.width() / Paper.width();
  // A view too small for any page still shows a speck of one.
  if (FZoom == TZoom::FitWidth)
    FScale = std::max(ToWidth - (FScroll->verticalScrollBar()->sizeHint().width() + 0.0) / Paper.width(), 0.001);
  else if (FZoom == TZoom::FitPage)
    FScale = std::max(std::min(ToWidth, View.height() / Paper.height()), 0.001);
  FPicture = DrawPage(FScale);
  FZoomLabel->setText(QStringLiteral("%1%").arg(qRound(100 * ZoomFactor())));
  // The small factor allows for rounding: a scale clamped to the limit may divide back to a hair
  // beside it, and the button would stay enabled with nowhere to go.
  FZoomOutButton->setEnabled(ZoomFactor() > MinZoom * 1.0001);
  FZoomInButton->setEnabled(ZoomFactor() < MaxZoom / 1.0001);
  FPageLabel->setPixmap(QPixmap::fromImage(FPicture));
  // Keeps setValue() from calling SetPage() again through valueChanged.
  const QSignalBlocker Quiet(FPageBox);
  FPageBox->setValue(FPage);
  FFirstButton->setEnabled(FPage > 1);
  FPreviousButton->setEnabled(FPage > 1);
  FNextButton->setEnabled(FPage < PageCount());
  FLastButton->setEnabled(FPage < PageCount());
}

// Drawn as on the printer, in its pixels and with its fonts' metrics, and
// scaled to the screen: the printable area where the printer puts it on
// the paper.
std::pair<QRectF, QRectF> TPrintPreview::SheetRects() const
{
  QPrinter& Device = FPrinter.Device();
  // Gives the paper first and its printable area second, both in printer pixels. Two pages to a
  // sheet lie side by side on a turned sheet; other counts keep the printer's orientation.
  if (FPagesPerSheet != 2)
    return {Device.paperRect(QPrinter::DevicePixel), Device.pageRect(QPrinter::DevicePixel)};
  // A copy is turned, so the printer's own setting stays as it was.
  QPageLayout Sheet = Device.pageLayout();
  Sheet.setOrientation(Sheet.orientation() == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
  return {Sheet.fullRectPixels(Device.resolution()), Sheet.paintRectPixels(Device.resolution())};
}

QImage TPrintPreview::DrawPage(double Scale) const
{
  QPrinter& Device = FPrinter.Device();
  const auto [Paper, Printable] = SheetRects();
  const qreal Ratio = devicePixelRatioF();
  // In the screen's physical pixels, rounded up so that the paper's edge is not cut off. A paper
  // 4800 wide at scale 0.125 and ratio 2 needs 1200, shown as 600.
  const QSize Size(static_cast<int>(std::ceil(Paper.width() * Scale * Ratio)),
                   static_cast<int>(std::ceil(Paper.height() * Scale * Ratio)));
  QImage Image(Size, QImage::Format_RGB32);
  Image.setDevicePixelRatio(Ratio);
  // Text the painter sets in its own font takes the device's resolution:
  // the printer's, as the layout measured it.
  const int DotsPerMeter = qRound(Device.resolution() / 0.0254);
  // A 600 dpi printer gives 23622.
  Image.setDotsPerMeterX(DotsPerMeter);
  Image.setDotsPerMeterY(DotsPerMeter);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // The scale comes first, so the shift after it is in printer pixels: a printable area 100 in
  // from the edge starts 12.5 in at scale 0.125. Drawing then has its origin at that area's
  // corner, as on the printer.
  Painter.scale(Scale, Scale);
  Painter.translate(Printable.topLeft() - Paper.topLeft());
  TQtCanvas Canvas(&Device, QStringLiteral("The preview is not drawing"));
  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Attach(&Painter);
  TPagePainter Pages(Canvas, FText, FOptions, FHeader, FFooter, FLayout);
  const std::vector<TPlacement> Cells =
    SheetCells(FPagesPerSheet, Printable.size().toSize(), {FPrinter.PageWidth(), FPrinter.PageHeight()});
  for (std::size_t Cell = 0; Cell < Cells.size(); ++Cell) {
    // Pages count from 1: sheet 3 with two pages to a sheet holds pages 5 and 6. If the text ends
    // at page 5, the second cell stays white.
    const int Page = (FPage - 1) * FPagesPerSheet + static_cast<int>(Cell) + 1;
    if (Page > FLayout.FPageCount)
      break;
    if (!Cells[Cell].IsIdentity())
      Canvas.Place(Cells[Cell]);
    Pages.DrawPage(Page, {PrintedNow(), std::nullopt});
  }
  Canvas.Detach();
  return Image;
}
