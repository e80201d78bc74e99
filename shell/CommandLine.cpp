#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

std::optional<TPageRange> ParsePages(const QString& Text)
{
  static const QRegularExpression Pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*-\\s*(\\d{1,9})\\s*$"));
  const QRegularExpressionMatch Match = Pattern.match(Text);
  if (!Match.hasMatch())
    return std::nullopt;
  return TPageRange{Match.captured(1).toInt(), Match.captured(2).toInt()};
}

} // namespace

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
                               QStringLiteral("Write all pages of FILE to OUT as PDF, without a window."),
                               QStringLiteral("OUT"));
  const QCommandLineOption Paper(QStringLiteral("paper"), QStringLiteral("Paper size: A4 or Letter."),
                                 QStringLiteral("SIZE"), QStringLiteral("A4"));
  const QCommandLineOption Pages(QStringLiteral("pages"), QStringLiteral("Only pages FROM to TO."),
                                 QStringLiteral("FROM-TO"));
  const QCommandLineOption NoLineNumbers(QStringLiteral("no-line-numbers"),
                                         QStringLiteral("Leave out the line numbers."));
  const QCommandLineOption Font(QStringLiteral("font"), QStringLiteral("Font family of the source text."),
                                QStringLiteral("FAMILY"));
  const QCommandLineOption FontSize(QStringLiteral("font-size"),
                                    QStringLiteral("Font size of the source text in points."),
                                    QStringLiteral("POINTS"));
  Parser.addOptions({Help, Version, Pdf, Paper, Pages, NoLineNumbers, Font, FontSize});
  Parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The Pascal source file."),
                               QStringLiteral("[FILE]"));

  TCommandLine Line;
  const auto Usage = [&](const QString& Message) {
    Line.Command = TCommand::Usage;
    Line.Message = Message + QStringLiteral("\n\n") + Parser.helpText();
    return Line;
  };
  if (!Parser.parse(Arguments))
    return Usage(Parser.errorText());
  if (Parser.isSet(Help)) {
    Line.Command = TCommand::Help;
    Line.Message = Parser.helpText();
    return Line;
  }
  if (Parser.isSet(Version)) {
    Line.Command = TCommand::Version;
    return Line;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() > 1)
    return Usage(QStringLiteral("Give one file only."));
  Line.File = Files.value(0);
  if (!Parser.isSet(Pdf))
    return Line;

  Line.Command = TCommand::ExportPdf;
  if (Line.File.isEmpty())
    return Usage(QStringLiteral("--pdf needs a FILE to export."));
  TPdfExportOptions& Export = Line.Export;
  Export.Output = Parser.value(Pdf);
  Export.Input = Line.File;
  Export.Paper = Parser.value(Paper);
  Export.LineNumbers = !Parser.isSet(NoLineNumbers);
  Export.FontFamily = Parser.value(Font);
  if (Parser.isSet(Pages)) {
    Export.Pages = ParsePages(Parser.value(Pages));
    if (!Export.Pages)
      return Usage(QStringLiteral("--pages takes FROM-TO, for example 2-5."));
  }
  if (Parser.isSet(FontSize)) {
    bool Ok = false;
    Export.FontSize = Parser.value(FontSize).toInt(&Ok);
    if (!Ok || Export.FontSize < 1 || Export.FontSize > 400)
      return Usage(QStringLiteral("--font-size takes a whole number of points from 1 to 400."));
  }
  return Line;
}

bool RunsHeadless(const TCommandLine& Line)
{
  return Line.Command != TCommand::ShowWindow;
}
