/*
 * Copies the page design from DesignedPage, which the About box's sample also starts from, into a
 * source list: colour, source font and line numbers first, then header and footer through the
 * list's references.
 */
#include "shell/DesignedList.h"

#include "export/SourceListDesign.h"
#include "view/SourceList.h"

void ApplySourceListDesign(TSourceList& List)
{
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
