/*
 * Builds the page design in code: one helper makes the fonts, and the result is returned by value,
 * so a caller may change its copy without touching another's.
 */
#include "export/SourceListDesign.h"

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
  // The helper sets no charset, so it is set here afterwards.
  Design.Options.SourceFont.Charset = ANSI_CHARSET;
  Design.Options.ShowLineNumbers = true;
  Design.Header = {DesignedFont("Arial", -17, clBlue, fsBold), true, QStringLiteral("Header"), 8454143};
  Design.Footer = {DesignedFont("Arial", -13, clBlack, 0), true, QStringLiteral("Printed 2/16/99 14:07:53"), clSilver};
  return Design;
}
