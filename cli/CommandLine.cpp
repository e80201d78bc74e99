/*
 * Turns the program's arguments into one TCommandLine that says what to do and with which options,
 * or why the arguments are refused. The parser first checks the form; then come help and version,
 * the rules on which options go together, and the values one by one. The first rule broken decides
 * the message. Page choices common to PDF and printing are gathered once and copied into the
 * options of the command chosen. Nothing is printed or run here: the caller acts on the Command
 * and writes the Message.
 */
#include "cli/CommandLine.h"

#include "platform/FileName.h"
#include "platform/PrintQueue.h"
#include "platform/TextFile.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// FROM-TO with 1 <= FROM <= TO.
std::optional<TPageRange> ParsePages(const QString& Text)
{
  // At most nine digits, so that each number fits an int: 999999999 is below 2147483647. Spaces
  // around the numbers are accepted, so " 2 - 5 " is 2 to 5.
  static const QRegularExpression Pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*-\\s*(\\d{1,9})\\s*$"));
  const QRegularExpressionMatch Match = Pattern.match(Text);
  if (!Match.hasMatch())
    return std::nullopt;
  const TPageRange Range{Match.captured(1).toInt(), Match.captured(2).toInt()};
  // The pattern lets 0 and reversed ranges through; "0-3" and "5-2" are refused here.
  if (Range.First < 1 || Range.First > Range.Last)
    return std::nullopt;
  return Range;
}

// A whole number from Min to Max, or nothing.
std::optional<int> ParseNumber(const QString& Text, int Min, int Max)
{
  // Ok turns false for empty text, for anything but a whole number and for a number too large for
  // an int, so the range test sees only real values.
  bool Ok = false;
  const int Value = Text.toInt(&Ok);
  if (!Ok || Value < Min || Value > Max)
    return std::nullopt;
  return Value;
}

} // namespace

// Arguments begins with the program name, which the parser skips. The order of the checks matters:
// later steps rely on earlier ones, such as on there being at least one file.
TCommandLine ParseCommandLine(const QStringList& Arguments)
{
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
    QStringLiteral("Shows Pascal source a page at a time, highlighted, and prints it."));
  const QCommandLineOption Help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help."));
  const QCommandLineOption Version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version."));
  const QCommandLineOption Pdf(QStringLiteral("pdf"),
                               QStringLiteral("Write the pages of each FILE to OUT as one PDF, without a window; "
                                              "- writes it to standard output. Its outline lists the routines of "
                                              "each FILE, under the FILE's entry when there are several. OUT is "
                                              "never one of the FILEs, and "
                                              "an existing OUT is replaced only when it is a PDF or empty."),
                               QStringLiteral("OUT"));
  // The time limit in the help text comes from the constant, so that the text follows when the
  // constant changes.
  const QCommandLineOption Print(QStringLiteral("print"),
                                 QStringLiteral("Print each FILE without a window: one job per page for one "
                                                "file, one job per file for several or with --nup 2 or 4 or "
                                                "--duplex. A print server that does "
                                                "not answer within %1 seconds is an error.")
                                   .arg(PrintServerTimeoutSeconds));
  const QCommandLineOption PrinterName(QStringLiteral("printer"),
                                       QStringLiteral("With --print: print to this queue, not the default printer."),
                                       QStringLiteral("NAME"));
  // The default of 1 lets the value be parsed the same way whether or not the option was given.
  // --tab-width and --nup work likewise.
  const QCommandLineOption Copies(QStringLiteral("copies"),
                                  QStringLiteral("With --print: copies of each page, 1 to 999."), QStringLiteral("N"),
                                  QStringLiteral("1"));
  const QCommandLineOption KeepGoing(QStringLiteral("keep-going"),
                                     QStringLiteral("Skip a FILE that cannot be read, with a warning, "
                                                    "instead of stopping."));
  const QCommandLineOption Paper(QStringLiteral("paper"),
                                 QStringLiteral("Paper size: A4 or Letter (default: A4 for --pdf, the "
                                                "queue's own for --print)."),
                                 QStringLiteral("SIZE"));
  const QCommandLineOption Pages(QStringLiteral("pages"), QStringLiteral("Only pages FROM to TO (one FILE only)."),
                                 QStringLiteral("FROM-TO"));
  const QCommandLineOption NoLineNumbers(QStringLiteral("no-line-numbers"),
                                         QStringLiteral("Leave out the line numbers."));
  const QCommandLineOption Font(QStringLiteral("font"), QStringLiteral("Font family of the source text."),
                                QStringLiteral("FAMILY"));
  const QCommandLineOption FontSize(QStringLiteral("font-size"),
                                    QStringLiteral("Font size of the source text in points, 1 to 400."),
                                    QStringLiteral("POINTS"));
  const QCommandLineOption TabWidth(QStringLiteral("tab-width"),
                                    QStringLiteral("A tab advances to the next multiple of N cells, 1 to 16 "
                                                   "(default 1: a tab is one cell)."),
                                    QStringLiteral("N"), QStringLiteral("1"));
  const QCommandLineOption Wrap(QStringLiteral("wrap"),
                                QStringLiteral("Continue lines wider than the page on the following rows."));
  const QCommandLineOption Monochrome(QStringLiteral("monochrome"),
                                      QStringLiteral("Black and white: text, line numbers and rules in black, "
                                                     "comments in grey, bands without fill; bold keywords and "
                                                     "italic comments stay."));
  const QCommandLineOption Syntax(QStringLiteral("syntax"),
                                  QStringLiteral("How the source is read and highlighted: classic (the default) "
                                                 "or modern, Free Pascal and Delphi: (* *) comments, compiler "
                                                 "directives, numbers, all their reserved words, and modifiers "
                                                 "such as virtual or read in bold where they modify."),
                                  QStringLiteral("classic|modern"));
  const QCommandLineOption Contents(QStringLiteral("toc"),
                                    QStringLiteral("With --pdf: open the document with a contents page: the folder "
                                                   "that holds the files as title, the date, and each file's path "
                                                   "from that folder, first page (sheet, with --nup) and page "
                                                   "count, linked to it."));
  const QCommandLineOption PagesPerSheet(QStringLiteral("nup"),
                                         QStringLiteral("Pages per sheet: 1, 2 (side by side on a landscape "
                                                        "sheet) or 4 (two by two). Each file starts on a new "
                                                        "sheet."),
                                         QStringLiteral("N"), QStringLiteral("1"));
  const QCommandLineOption Duplex(QStringLiteral("duplex"),
                                  QStringLiteral("Print on both sides of the paper, turning it on its long or "
                                                 "short edge; each file of several starts on the front of a "
                                                 "sheet, after a blank page where needed. With --nup 2 or 4 "
                                                 "or --duplex, --print sends each file as one job."),
                                  QStringLiteral("long|short"));
  const QCommandLineOption Margins(QStringLiteral("margins"),
                                   QStringLiteral("Margins of each sheet in millimetres, 0 to %1 each (default "
                                                  "10,10,10,10). Inside is the left of a sheet and outside its "
                                                  "right; with --duplex they swap on the back. --print keeps "
                                                  "at least the edges the printer cannot print on.")
                                     .arg(MaxMargin),
                                   QStringLiteral("TOP,BOTTOM,INSIDE,OUTSIDE"));
  const QCommandLineOption HeaderPath(QStringLiteral("header-path"),
                                      QStringLiteral("What the header names each file by: its path as given (the "
                                                     "default), its path from the folder of the project, or its "
                                                     "name alone."),
                                      QStringLiteral("full|relative|name"));
  // An option left out of this list would be refused by the parser as unknown, even with its
  // object declared above.
  Parser.addOptions({Help, Version, Pdf, Print, PrinterName, Copies, KeepGoing, Paper, Pages, NoLineNumbers, Font,
                     FontSize, TabWidth, Wrap, Monochrome, Syntax, Contents, PagesPerSheet, Duplex, Margins,
                     HeaderPath});
  Parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("One or more Pascal source files or folders (a folder stands for "
                                              "the units under it: *.pas, *.pp, *.lpr, *.dpr, *.inc); the window "
                                              "opens a folder or several files as a project, listed in its "
                                              "project panel. After -- every argument is a FILE."),
                               QStringLiteral("[FILE...]"));

  // Filled step by step. For the window only Files is set, so the Command that a new TCommandLine
  // starts with has to be the one for the window.
  TCommandLine Line;
  // Overwrites the Command of the shared Line and returns a copy of it. It can be called at any
  // point, also after Command was set to Print; fields filled before then stay in the result, so a
  // caller has to look at Command first.
  const auto Usage = [&](const QString& Message) {
    Line.Command = TCommand::Usage;
    Line.Message = QStringLiteral("prentalo: %1\nTry 'prentalo --help' for more information.").arg(Message);
    return Line;
  };
  // parse() only reports an error, where process() would print it and end the program itself.
  if (!Parser.parse(Arguments))
    return Usage(Parser.errorText());
  // Ahead of the rules on combinations, so that help is given even beside options that contradict
  // each other. An unknown option is still an error first. With both --help and --version, help
  // wins.
  if (Parser.isSet(Help)) {
    // Qt names the program after argv[0]; it is prentalo, however started.
    Line.Command = TCommand::Help;
    Line.Message = Parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S*")),
                                             QStringLiteral("Usage: prentalo"));
    // Qt ends the text with a line break; the output adds its own.
    if (Line.Message.endsWith(u'\n'))
      Line.Message.chop(1);
    return Line;
  }
  if (Parser.isSet(Version)) {
    Line.Command = TCommand::Version;
    Line.Message = QStringLiteral("prentalo " PRENTALO_VERSION);
    return Line;
  }
  const QStringList Files = Parser.positionalArguments();
  const bool ToPdf = Parser.isSet(Pdf);
  const bool ToPrinter = Parser.isSet(Print);
  if (ToPdf && ToPrinter)
    return Usage(QStringLiteral("Give either --pdf or --print."));
  // value() gives only the last OUT, so an earlier one would be dropped without a word.
  if (Parser.values(Pdf).size() > 1)
    return Usage(QStringLiteral("Give --pdf once: the files all go to one OUT."));
  // Tested before the window's own list below, which leaves --toc out, so that the message names
  // --pdf alone.
  if (!ToPdf && Parser.isSet(Contents))
    return Usage(QStringLiteral("--toc applies to --pdf only."));
  // Neither --pdf nor --print means the window. Every option that shapes pages or a job is refused
  // there instead of being ignored.
  if (!ToPdf && !ToPrinter) {
    // isSet() is true only for options given on the command line; the defaults of --copies,
    // --tab-width and --nup do not count. A new option for --pdf and --print has to be added to
    // this list too.
    for (const QCommandLineOption& Option :
         {PrinterName, Copies, KeepGoing, Paper, Pages, NoLineNumbers, Font, FontSize, TabWidth, Wrap, Monochrome,
          Syntax, PagesPerSheet, Duplex, Margins, HeaderPath})
      if (Parser.isSet(Option))
        return Usage(QStringLiteral("--%1 applies to --pdf and --print; the window keeps its own settings.")
                       .arg(Option.names().constLast()));
    // The list may be empty here; only export and print need a FILE.
    Line.Files = Files;
    return Line;
  }
  // From here on exactly one of --pdf and --print is given, so these two options are refused for
  // the one and read for the other further down.
  if (ToPdf)
    for (const QCommandLineOption& Option : {PrinterName, Copies})
      if (Parser.isSet(Option))
        return Usage(QStringLiteral("--%1 applies to --print only.").arg(Option.names().constLast()));
  if (Parser.isSet(Contents) && Parser.isSet(Pages))
    return Usage(QStringLiteral("--toc lists whole files: it does not take --pages."));
  // An empty OUT comes from "--pdf=" or an empty argument; --pdf as the very last argument is
  // already an error of the parser.
  if (ToPdf && Parser.value(Pdf).isEmpty())
    return Usage(QStringLiteral("--pdf takes OUT: a file name, or - for standard output."));
  // OUT left out takes the next option for the file's name.
  if (ToPdf && Parser.value(Pdf).startsWith(QStringLiteral("--")))
    return Usage(QStringLiteral("--pdf takes OUT first, and %1 is an option: write ./%1 for a file of that name.")
                   .arg(Parser.value(Pdf)));
  // Also guards the use of Files[0] in the check of --pages.
  if (Files.isEmpty())
    return Usage(QStringLiteral("Give the FILE to %1.").arg(ToPdf ? "export" : "print"));

  // Options not given leave their fields at the defaults of TPageChoices, except those that are
  // set in any case below.
  TPageChoices PageOptions;
  if (Parser.isSet(Paper)) {
    const QString Name = Parser.value(Paper);
    // Upper and lower case are the same here, and the name is passed on as typed: "letter" stays
    // "letter".
    if (Name.compare(QLatin1String("A4"), Qt::CaseInsensitive) != 0 &&
        Name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) != 0)
      return Usage(QStringLiteral("--paper takes A4 or Letter."));
    PageOptions.Paper = Parser.value(Paper);
  }
  PageOptions.LineNumbers = !Parser.isSet(NoLineNumbers);
  // Empty when --font is not given, which is no error; a blank name counts as one only when the
  // option was used.
  PageOptions.FontFamily = Parser.value(Font);
  if (Parser.isSet(Font) && PageOptions.FontFamily.trimmed().isEmpty())
    return Usage(QStringLiteral("--font takes the name of a font family."));
  if (Parser.isSet(FontSize)) {
    const std::optional<int> Size = ParseNumber(Parser.value(FontSize), 1, 400);
    if (!Size)
      return Usage(QStringLiteral("--font-size takes a whole number of points from 1 to 400."));
    PageOptions.FontSize = *Size;
  }
  // Read without asking isSet(), since the option has the default 1. The message takes its limits
  // from the same constants as the check.
  const std::optional<int> Tab = ParseNumber(Parser.value(TabWidth), MinTabWidth, MaxTabWidth);
  if (!Tab)
    return Usage(QStringLiteral("--tab-width takes a whole number from %1 to %2.").arg(MinTabWidth).arg(MaxTabWidth));
  PageOptions.TabWidth = *Tab;
  PageOptions.Wrap = Parser.isSet(Wrap);
  PageOptions.Monochrome = Parser.isSet(Monochrome);
  if (Parser.isSet(Syntax)) {
    // Unlike the paper size, this has to match exactly: "Modern" is refused. "classic" is accepted
    // and leaves the field at its default.
    const QString Name = Parser.value(Syntax);
    if (Name == QLatin1String("modern"))
      PageOptions.Syntax = TSyntax::Modern;
    else if (Name != QLatin1String("classic"))
      return Usage(QStringLiteral("--syntax takes classic or modern."));
  }
  // The range alone would let 3 through; the second test leaves the layouts that exist. It reads
  // *Nup only when there is a number, thanks to the order of the two.
  const std::optional<int> Nup = ParseNumber(Parser.value(PagesPerSheet), 1, 4);
  if (!Nup || !PagesPerSheetAllowed(*Nup))
    return Usage(QStringLiteral("--nup takes 1, 2 or 4."));
  PageOptions.Sheets.PagesPerSheet = *Nup;
  if (Parser.isSet(Duplex)) {
    // Only the exact words long and short are taken. Without --duplex the field keeps its default.
    const QString Edge = Parser.value(Duplex);
    if (Edge == QLatin1String("long"))
      PageOptions.Sheets.Duplex = TDuplex::LongEdge;
    else if (Edge == QLatin1String("short"))
      PageOptions.Sheets.Duplex = TDuplex::ShortEdge;
    else
      return Usage(QStringLiteral("--duplex takes long or short."));
  }
  if (Parser.isSet(Margins)) {
    // All four margins are taken or none: a text that does not parse stops the command instead of
    // falling back to the default margins.
    const std::optional<TMargins> Asked = ParseMargins(Parser.value(Margins));
    if (!Asked)
      return Usage(QStringLiteral("--margins takes TOP,BOTTOM,INSIDE,OUTSIDE in millimetres, each from 0 to %1, "
                                  "for example 15,15,20,10.")
                     .arg(MaxMargin));
    PageOptions.Margins = *Asked;
  }
  if (Parser.isSet(HeaderPath)) {
    const std::optional<THeaderPath> Asked = ParseHeaderPath(Parser.value(HeaderPath));
    if (!Asked)
      return Usage(QStringLiteral("--header-path takes full, relative or name."));
    PageOptions.HeaderPath = *Asked;
  }
  // Stays empty without --pages, which stands for all pages.
  std::optional<TPageRange> Range;
  if (Parser.isSet(Pages)) {
    Range = ParsePages(Parser.value(Pages));
    if (!Range)
      return Usage(QStringLiteral("--pages takes FROM-TO, with 1 <= FROM <= TO, for example 2-5."));
    // A folder is refused even when it is the only argument, as it stands for the units under it.
    // For example, "--pages 2-5 A.pas B.pas" ends here as well.
    if (Files.size() > 1 || FileKind(Files[0]) == TFileKind::Directory)
      return Usage(QStringLiteral("--pages takes one FILE: page numbers are each file's own."));
  }

  if (ToPrinter) {
    Line.Command = TCommand::Print;
    TPrintOptions& Options = Line.Print;
    // Assigns only the base part, so the members that the print options add keep their values
    // until they are set below. The export does the same further down.
    static_cast<TPageChoices&>(Options) = PageOptions;
    Options.Inputs = Files;
    Options.KeepGoing = Parser.isSet(KeepGoing);
    Options.PrinterName = Parser.value(PrinterName);
    // An empty name would quietly mean the default printer.
    if (Parser.isSet(PrinterName) && Options.PrinterName.trimmed().isEmpty())
      return Usage(QStringLiteral("--printer takes the name of a print queue."));
    Options.Pages = Range;
    // Checked only on the way to the printer, as --pdf has already refused the option. 0 and 1000
    // are both out of range, and without --copies the default gives 1.
    const std::optional<int> CopyCount = ParseNumber(Parser.value(Copies), 1, 999);
    if (!CopyCount)
      return Usage(QStringLiteral("--copies takes a whole number from 1 to 999."));
    Options.Copies = *CopyCount;
    return Line;
  }

  // Only --pdf is left here: the window and the printer have returned above.
  Line.Command = TCommand::ExportPdf;
  TPdfExportOptions& Export = Line.Export;
  static_cast<TPageChoices&>(Export) = PageOptions;
  // Handed on as given, so "-" for standard output is still to be told apart from a file name by
  // the export.
  Export.Output = Parser.value(Pdf);
  Export.Inputs = Files;
  Export.KeepGoing = Parser.isSet(KeepGoing);
  // Never set together with Contents: --toc with --pages was refused above.
  Export.Pages = Range;
  Export.Contents = Parser.isSet(Contents);
  return Line;
}

// The text goes through DisplayText first, then into the encoding of the locale. The line break is
// added last, which is why the help text gives up its own.
QByteArray OutputLine(const QString& Text)
{
  return DisplayText(Text).toLocal8Bit() + '\n';
}

// True for help, version and usage errors as well as for export and print, so those too are
// answered without a window.
bool RunsHeadless(const TCommandLine& Line)
{
  return Line.Command != TCommand::ShowWindow;
}
