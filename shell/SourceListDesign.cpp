/*
 * Holds the fixed look of the source list and applies it: one function gathers fonts, colours and
 * texts into a page design, the other hands them to the list and its header and footer.
 */
#include "shell/SourceListDesign.h"

#include "view/SourceList.h"

namespace {

TFont DesignedFont(const char* Name, int Height, TColor Color, TFontStyles Style)
{
  TFont Font;
  Font.Name = QString::fromLatin1(Name);
  Font.SetHeight(Height);
  Font.Color = Color;
  Font.Style = Style;
  return Font;
}

} // namespace

TPageDesign DesignedPage()
{
  TPageDesign Design;
  Design.Color = 16119285;
  Design.Options.SourceFont = DesignedFont("Courier New", -13, clWindowText, 0);
  // Set apart because DesignedFont takes no character set; the header and footer fonts keep the
  // one a new TFont has.
  Design.Options.SourceFont.Charset = ANSI_CHARSET;
  Design.Options.ShowLineNumbers = true;
  Design.Header = {DesignedFont("Arial", -17, clBlue, fsBold), true, QStringLiteral("Header"), 8454143};
  Design.Footer = {DesignedFont("Arial", -13, clBlack, 0), true, QStringLiteral("Printed 2/16/99 14:07:53"), clSilver};
  return Design;
}

void ApplySourceListDesign(TSourceList& List)
{
  // Values reach the list only through the setters below, so another field filled in DesignedPage
  // needs its own line here.
  const TPageDesign Design = DesignedPage();
  List.SetColor(Design.Color);
  List.SetFont(Design.Options.SourceFont);
  List.SetShowLineNumbers(Design.Options.ShowLineNumbers);

  THeader& Header = List.Header();
  Header.SetFont(Design.Header.Font);
  Header.SetShow(Design.Header.Show);
  Header.SetColor(Design.Header.Color);
  Header.SetText(Design.Header.Text);

  THeader& Footer = List.Footer();
  Footer.SetFont(Design.Footer.Font);
  Footer.SetShow(Design.Footer.Show);
  Footer.SetColor(Design.Footer.Color);
  Footer.SetText(Design.Footer.Text);
}
