/*
 * Builds the fixed-size About dialog, whose picture is a page of sample Pascal drawn by the same
 * painter that draws real pages. SamplePage lays out and paints the page, SlantedSample tilts it
 * over a shadow, and the constructor puts the result beside the product texts. Positions and sizes
 * are written in design pixels and go through Scaled, so the box keeps its proportions at other
 * screen resolutions.
 */
#include "shell/About.h"

#include "page/PagePainter.h"
#include "platform/QtCanvas.h"
#include "export/SourceListDesign.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTransform>
#include <algorithm>
#include <qdrawutil.h>

namespace {

const char* const SampleSource = "{ Prentalo prints Pascal }\n"
                                 "procedure Greet(const Name: string);\n"
                                 "var\n"
                                 "  I: Integer;\n"
                                 "begin\n"
                                 "  for I := 1 to 3 do\n"
                                 "    WriteLn('Hello, ' + Name);\n"
                                 "end;\n";

// A page of sample source drawn by the page drawing itself.
QImage SamplePage(const QSize& Size)
{
  TPageDesign Design = DesignedPage();
  Design.Header.Text = QStringLiteral("Greet.pas");
  TSourceText Text(TSourceLines::FromText(SampleSource));

  QImage Image(Size, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the paper has to be filled in first.
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  TQtCanvas Canvas(&Image, QString());
  Canvas.Attach(&Painter);
  const TPageArea Area{Size.width(), Size.height(), Size.width()};
  const TPageLayout Layout = LayOutPages(Text, Design.Options, Design.Header, Design.Footer, Area, Canvas);
  // Only page 1 is drawn; the layout needs the same text, options, header and footer as the
  // painter, or the rows would not match.
  TPagePainter(Canvas, Text, Design.Options, Design.Header, Design.Footer, Layout).DrawPage(1, {PrintedNow(), {}});
  Canvas.Detach();
  return Image;
}

QPixmap SlantedSample(const QSize& Size)
{
  const QImage Page = SamplePage(QSize(400, 190));
  QPixmap Picture(Size);
  Picture.fill(QColor(0xF5, 0xF5, 0xF5));
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The slanted page and its shadow, scaled to fit with a margin and
  // centred: nothing of it is cut at the picture's edges.
  const QRectF Drawn = QTransform().rotate(8).mapRect(QRectF(QPointF(0, 0), QSizeF(Page.size()) + QSizeF(6, 6)));
  // The 400 by 190 page with its 6 pixel shadow is 406 by 196, and turned by 8 degrees it spans
  // about 429 by 251. In a 317 by 238 picture the width is the tighter limit: 317 / 429 * 0.9
  // gives a scale of about 0.66.
  const qreal Scale = 0.9 * std::min(Size.width() / Drawn.width(), Size.height() / Drawn.height());
  // Painter transforms apply to a point in reverse order of these calls: it is rotated, then
  // scaled, then moved. That is why the centre of the rotated bounds is multiplied by Scale here.
  Painter.translate(QPointF(Size.width(), Size.height()) / 2 - Drawn.center() * Scale);
  Painter.scale(Scale, Scale);
  Painter.rotate(8);
  // Painted before the page, which then covers all but a strip 6 pixels wide at the right and
  // bottom.
  Painter.fillRect(QRect(QPoint(6, 6), Page.size()), QColor(0x80, 0x80, 0x80));
  Painter.drawImage(0, 0, Page);
  return Picture;
}

// A panel framed by an outer lowered and an inner raised bevel.
class TBevelPanel : public QFrame {
public:
  using QFrame::QFrame;

protected:
  // QFrame's own painting is not called, so a frame style set on this panel would not show. The
  // second bevel is inset by the one pixel the first takes up.
  void paintEvent(QPaintEvent*) override
  {
    QPainter Painter(this);
    qDrawShadePanel(&Painter, rect(), palette(), true, 1);
    qDrawShadePanel(&Painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
  }
};

} // namespace

// Every widget made here has a parent, which deletes it; the public pointers are not owners. Child
// positions are relative to that parent, so the labels are placed within Panel1.
TAboutBox::TAboutBox(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  // Title and close button only: no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(Scaled(560), Scaled(336));
  TFont FormFont;
  FormFont.SetHeight(-14);
  setFont(FontToQFont(FormFont));

  Panel1 = new TBevelPanel(this);
  Panel1->setGeometry(Scaled(10), Scaled(10), Scaled(539), Scaled(275));
  auto* Panel2 = new QFrame(Panel1);
  Panel2->setGeometry(Scaled(12), Scaled(12), Scaled(323), Scaled(244));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setLineWidth(2);

  ProgramIcon = new QLabel(Panel2);
  ProgramIcon->setGeometry(Scaled(3), Scaled(3), Scaled(317), Scaled(238));
  // The picture is made at its design size of 317 by 238 and stretched to the label, which may be
  // larger or smaller after Scaled.
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(SlantedSample(QSize(317, 238)));

  ProductName = Label(Panel1, 344, 32, QStringLiteral("Prentalo"), -23);
  QPalette Blue = ProductName->palette();
  Blue.setColor(QPalette::WindowText, Qt::blue);
  ProductName->setPalette(Blue);
  Version = Label(Panel1, 344, 65, QStringLiteral("Version 1.0"), -14);
  Copyright = Label(Panel1, 342, 90, QStringLiteral("Free software"), -15);
  Comments = Label(Panel1, 342, 120, QStringLiteral("Delphi & Pascal sourcecode printing program."), -14);
  // Replaces the size Label worked out with the designed box. This must come before FitText, which
  // measures against the label's current width and height.
  Comments->setGeometry(Scaled(342), Scaled(120), Scaled(165), Scaled(32));
  FitText(*Comments);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(Scaled(234), Scaled(298), Scaled(92), Scaled(30));
  // As the default button it is pressed by Enter, through QDialog's key handling.
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TAboutBox::Scaled(int Designed) const
{
  // At one and a half times the design resolution, a length of 560 becomes 840.
  return qRound(Designed * logicalDpiY() / double(DesignPixelsPerInch));
}

QLabel* TAboutBox::Label(QWidget* Parent, int Left, int Top, const QString& Text, int FontHeight)
{
  auto* Result = new QLabel(Text, Parent);
  TFont Font;
  Font.SetHeight(FontHeight);
  Result->setFont(FontToQFont(Font));
  // Wrapping, font and text must be set before adjustSize, which takes the label's size from them.
  Result->setWordWrap(true);
  Result->move(Scaled(Left), Scaled(Top));
  Result->adjustSize();
  return Result;
}

// The designed box was measured in a narrower face than the one that
// stands in for it here: a smaller size keeps every wrapped line inside.
void TAboutBox::FitText(QLabel& Label)
{
  Label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont Font = Label.font();
  // Each pass takes half a point off and sets the font again, so that heightForWidth measures the
  // new size. It ends once the text fits or the size is down to 6 points; a font already that
  // small is left as it is.
  while (Label.heightForWidth(Label.width()) > Label.height() && Font.pointSizeF() > 6) {
    Font.setPointSizeF(Font.pointSizeF() - 0.5);
    Label.setFont(Font);
  }
}

void TAboutBox::keyPressEvent(QKeyEvent* Event)
{
  // There is no cancel button, so Escape closes nothing.
  if (Event->key() == Qt::Key_Escape) {
    // Returning here keeps the key from QDialog, which would reject the dialog; accepting it keeps
    // it from going on to the parent.
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}
