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

void ApplySourceListDesign(TSourceList& List)
{
  List.SetColor(16119285);
  TFont Source = DesignedFont("Courier New", -13, clWindowText, 0);
  Source.Charset = ANSI_CHARSET;
  List.SetFont(Source);
  List.SetShowLineNumbers(true);

  THeader& Header = List.Header();
  Header.SetFont(DesignedFont("Arial", -17, clBlue, fsBold));
  Header.SetShow(true);
  Header.SetColor(8454143);
  Header.SetText(QStringLiteral("Header"));

  THeader& Footer = List.Footer();
  Footer.SetFont(DesignedFont("Arial", -13, clBlack, 0));
  Footer.SetShow(true);
  Footer.SetColor(clSilver);
  Footer.SetText(QStringLiteral("Printed 2/16/99 14:07:53"));
}
