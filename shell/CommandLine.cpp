/*
 * Turns the program's arguments into one TCommandLine: which command to run, and the options or
 * message that go with it. The checks run in a fixed order and the first one that fails decides
 * the message, which is followed by the help text. Nothing is printed, loaded or exported here;
 * the file system is touched only to see whether an input is a folder. Callers should go by
 * Command first, since it tells which of the other fields count.
 */
#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Accepts two numbers around a dash, with spaces allowed: " 2 - 5 " gives {2, 5}, while "3" or
// "2-" gives nothing. Nine digits at most keep both numbers within an int. Order and lower bound
// are not judged here, so "5-2" comes back as {5, 2}.
std::optional<TPageRange> ParsePages(const QString& Text)
{
  static const QRegularExpression Pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*-\\s*(\\d{1,9})\\s*$"));
  const QRegularExpressionMatch Match = Pattern.match(Text);
  if (!Match.hasMatch())
    return std::nullopt;
  return TPageRange{Match.captured(1).toInt(), Match.captured(2).toInt()};
}

} // namespace

// Arguments must start with the program's name, as QCoreApplication::arguments() does, because the
// parser skips the first entry. The order of decisions is parse errors, help, version, window,
// then the checks shared by --pdf and --print, and last those of each command.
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
                               QStringLiteral("Write the pages of each FILE to OUT as one PDF, without a window."),
                               QStringLiteral("OUT"));
  // The last argument is the default that value() returns when the option is not given. --copies
  // and --tab-width have one too, so their checks below can run without asking whether they were
  // set.
  const QCommandLineOption Paper(QStringLiteral("paper"), QStringLiteral("Paper size: A4 or Letter."),
                                 QStringLiteral("SIZE"), QStringLiteral("A4"));
  const QCommandLineOption Pages(QStringLiteral("pages"), QStringLiteral("Only pages FROM to TO (one FILE only)."),
                                 QStringLiteral("FROM-TO"));
  const QCommandLineOption NoLineNumbers(QStringLiteral("no-line-numbers"),
                                         QStringLiteral("Leave out the line numbers."));
  const QCommandLineOption Font(QStringLiteral("font"), QStringLiteral("Font family of the source text."),
                                QStringLiteral("FAMILY"));
  const QCommandLineOption FontSize(QStringLiteral("font-size"),
                                    QStringLiteral("Font size of the source text in points."),
                                    QStringLiteral("POINTS"));
  const QCommandLineOption Print(QStringLiteral("print"),
                                 QStringLiteral("Print each FILE without a window: one job per page for one "
                                                "file, one job per file for several."));
  const QCommandLineOption KeepGoing(QStringLiteral("keep-going"),
                                     QStringLiteral("Skip a FILE that cannot be read, with a warning, "
                                                    "instead of stopping."));
  const QCommandLineOption PrinterName(QStringLiteral("printer"),
                                       QStringLiteral("Print to this queue, not the default printer."),
                                       QStringLiteral("NAME"));
  const QCommandLineOption Copies(QStringLiteral("copies"), QStringLiteral("Copies of each page."),
                                  QStringLiteral("N"), QStringLiteral("1"));
  const QCommandLineOption TabWidth(QStringLiteral("tab-width"),
                                    QStringLiteral("A tab advances to the next multiple of N cells, 1 to 16 "
                                                   "(default 1: a tab is one cell)."),
                                    QStringLiteral("N"), QStringLiteral("1"));
  const QCommandLineOption Wrap(QStringLiteral("wrap"),
                                QStringLiteral("Continue lines wider than the page on the following rows."));
  // Options have to be registered before parse and helpText run; one left out would be refused as
  // unknown and be absent from the help.
  Parser.addOptions({Help, Version, Pdf, Print, PrinterName, Copies, KeepGoing, Paper, Pages, NoLineNumbers, Font,
                     FontSize, TabWidth, Wrap});
  Parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("A Pascal source file; with --pdf or --print, one or more files "
                                              "or folders (a folder stands for the units under it: *.pas, *.pp, "
                                              "*.lpr, *.dpr, *.inc)."),
                               QStringLiteral("[FILE...]"));

  // Qt names the program after argv[0], or not at all before the
  // application object exists; it is prentalo, however it was started.
  const auto HelpText = [&] {
    // value(0) gives an empty string rather than failing on an empty list. Matching "Usage: "
    // along with the name keeps the same word elsewhere in the help from being replaced.
    const QString Started = qApp ? QCoreApplication::arguments().value(0) : QStringLiteral("<executable_name>");
    return Parser.helpText().replace(QStringLiteral("Usage: ") + Started, QStringLiteral("Usage: prentalo"));
  };
  TCommandLine Line;
  // Overwrites whatever command was already chosen and returns a copy of Line. After a late
  // failure, such as a bad --copies, the print options are already partly filled in, but Command
  // says Usage.
  const auto Usage = [&](const QString& Message) {
    Line.Command = TCommand::Usage;
    Line.Message = Message + QStringLiteral("\n\n") + HelpText();
    return Line;
  };
  // parse only reports errors, where process would print them and end the program itself.
  if (!Parser.parse(Arguments))
    return Usage(Parser.errorText());
  // Comes before the checks on combinations, so --help together with both --pdf and --print still
  // shows the help. An unknown option beside it is a usage error all the same.
  if (Parser.isSet(Help)) {
    Line.Command = TCommand::Help;
    Line.Message = HelpText();
    return Line;
  }
  if (Parser.isSet(Version)) {
    Line.Command = TCommand::Version;
    return Line;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Parser.isSet(Pdf) && Parser.isSet(Print))
    return Usage(QStringLiteral("Give either --pdf or --print."));
  // Without --pdf or --print, Command keeps its default, ShowWindow. Only the file is passed on;
  // the remaining options are not looked at.
  if (!Parser.isSet(Pdf) && !Parser.isSet(Print)) {
    if (Files.size() > 1)
      return Usage(QStringLiteral("Give one file only: the window shows one file at a time."));
    // Empty when no file was given.
    Line.File = Files.value(0);
    return Line;
  }
  if (Files.isEmpty())
    return Usage(QStringLiteral("Give the FILE to %1.").arg(Parser.isSet(Pdf) ? "export" : "print"));
  // Stays empty when --pages is not given, which differs from a text that does not parse: that one
  // ends in a usage error.
  std::optional<TPageRange> Range;
  if (Parser.isSet(Pages)) {
    Range = ParsePages(Parser.value(Pages));
    if (!Range)
      return Usage(QStringLiteral("--pages takes FROM-TO, for example 2-5."));
    // Files[0] exists, as an empty list was turned away above. A folder is refused even when
    // alone, since it can stand for many files.
    if (Files.size() > 1 || QFileInfo(Files[0]).isDir())
      return Usage(QStringLiteral("--pages takes one FILE: page numbers are each file's own."));
  }
  const bool KeepGoingSet = Parser.isSet(KeepGoing);
  bool TabWidthOk = false;
  const int TabWidthValue = Parser.value(TabWidth).toInt(&TabWidthOk);
  // toInt reports text such as "x" or "4.5" through the flag, so such text is refused just like 0
  // or 17.
  if (!TabWidthOk || TabWidthValue < 1 || TabWidthValue > 16)
    return Usage(QStringLiteral("--tab-width takes a whole number from 1 to 16."));
  const bool WrapSet = Parser.isSet(Wrap);

  // The printer and the number of copies are read only here; paper, font, font size and line
  // numbers go only to the PDF export below.
  if (Parser.isSet(Print)) {
    Line.Command = TCommand::Print;
    TPrintOptions& Options = Line.Print;
    Options.Inputs = Files;
    Options.KeepGoing = KeepGoingSet;
    Options.PrinterName = Parser.value(PrinterName);
    Options.Pages = Range;
    Options.TabWidth = TabWidthValue;
    Options.Wrap = WrapSet;
    bool Ok = false;
    Options.Copies = Parser.value(Copies).toInt(&Ok);
    // The value is already stored in Options at this point, but a failure switches the command to
    // Usage.
    if (!Ok || Options.Copies < 1 || Options.Copies > 999)
      return Usage(QStringLiteral("--copies takes a whole number from 1 to 999."));
    return Line;
  }

  // Only --pdf can be left here: the window and --print have returned, and giving both was
  // refused.
  Line.Command = TCommand::ExportPdf;
  TPdfExportOptions& Export = Line.Export;
  Export.Output = Parser.value(Pdf);
  Export.Inputs = Files;
  Export.KeepGoing = KeepGoingSet;
  // Passed on as typed, or as A4 when not given; the name is not checked here.
  Export.Paper = Parser.value(Paper);
  Export.LineNumbers = !Parser.isSet(NoLineNumbers);
  Export.FontFamily = Parser.value(Font);
  Export.Pages = Range;
  Export.TabWidth = TabWidthValue;
  Export.Wrap = WrapSet;
  // --font-size has no default text, so parsing it unasked would fail. When it is absent, FontSize
  // keeps the value TPdfExportOptions starts with.
  if (Parser.isSet(FontSize)) {
    bool Ok = false;
    Export.FontSize = Parser.value(FontSize).toInt(&Ok);
    if (!Ok || Export.FontSize < 1 || Export.FontSize > 400)
      return Usage(QStringLiteral("--font-size takes a whole number of points from 1 to 400."));
  }
  return Line;
}

// Help, version and usage errors count as headless too, so they work where no display can be
// opened. A new command that opens a window has to be named here.
bool RunsHeadless(const TCommandLine& Line)
{
  return Line.Command != TCommand::ShowWindow;
}
