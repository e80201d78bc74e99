/*
 * Turns the window's view settings into text values of one section and back. Each value is read on
 * its own through Read, so one bad entry does not spoil the others, and the typed readers then
 * check form and range before it replaces what was copied from the defaults. The writers use the
 * same names and words that the readers look for, so a change to one side needs the same change on
 * the other. The list of recent files is kept as numbered entries, rebuilt through AddRecent.
 */
#include "shell/ViewSettings.h"

#include "page/Sheets.h"
#include "platform/Exceptions.h"
#include "platform/RegIniFile.h"

#include <QFontDatabase>
#include <optional>

namespace {

const QString Section = QStringLiteral("View");

// StyleText writes the words in this order, and ReadStyle matches them exactly, case included, so
// renaming one makes styles already stored unreadable.
const std::pair<TFontStyle, QString> StyleNames[] = {{fsBold, QStringLiteral("Bold")},
                                                     {fsItalic, QStringLiteral("Italic")},
                                                     {fsUnderline, QStringLiteral("Underline")},
                                                     {fsStrikeOut, QStringLiteral("StrikeOut")}};

// A value as text, or nothing when it is missing or not text.
std::optional<QString> Read(const TRegIniFile& Settings, const QString& Name)
{
  try {
    // Asking first keeps a missing value apart from one stored as empty text, which is returned as
    // it is.
    if (!Settings.ValueExists(Section, Name))
      return std::nullopt;
    return Settings.ReadString(Section, Name, QString());
  } catch (const ERegistryException&) {
    // A value that cannot be read as text counts as missing, so one such entry does not stop the
    // rest from loading.
    return std::nullopt;
  }
}

int ReadInteger(const TRegIniFile& Settings, const QString& Name, int Low, int High, int Default)
{
  const std::optional<QString> Text = Read(Settings, Name);
  if (!Text)
    return Default;
  // Low - 1 stands for text that is no number, so the range test below turns it down too. For a
  // font size from 1 to 400, "abc" becomes 0 and gives Default, as "500" does. Low must therefore
  // be above the smallest int.
  const int Value = StrToIntDef(*Text, Low - 1);
  return Value >= Low && Value <= High ? Value : Default;
}

bool ReadBoolean(const TRegIniFile& Settings, const QString& Name, bool Default)
{
  const std::optional<QString> Text = Read(Settings, Name);
  // Case is ignored but spaces are not trimmed, so " True" gives Default.
  if (Text && Text->compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (Text && Text->compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
    return false;
  return Default;
}

std::optional<TFontStyles> ReadStyle(const TRegIniFile& Settings)
{
  const std::optional<QString> Text = Read(Settings, QStringLiteral("FontStyle"));
  if (!Text)
    return std::nullopt;
  // Empty text skips the loop and gives a plain style, which differs from no result: a stored
  // plain style overrides a bold default.
  TFontStyles Style = 0;
  for (const QString& Word : Text->split(u',', Qt::SkipEmptyParts)) {
    const auto Known = std::find_if(std::begin(StyleNames), std::end(StyleNames),
                                    [&](const auto& Name) { return Name.second == Word.trimmed(); });
    // One unknown word rejects the whole value: "Bold,Heavy" gives the default style, not bold
    // alone.
    if (Known == std::end(StyleNames))
      return std::nullopt;
    Style |= Known->first;
  }
  return Style;
}

QString StyleText(TFontStyles Style)
{
  // Bold with underline gives "Bold,Underline"; a plain style gives empty text, which ReadStyle
  // takes back as plain.
  QStringList Words;
  for (const auto& [Bit, Name] : StyleNames)
    if (Style & Bit)
      Words << Name;
  return Words.join(u',');
}

QString BooleanText(bool Value)
{
  return Value ? QStringLiteral("True") : QStringLiteral("False");
}

// Shared by ReadSyntax and WriteViewSettings, so that the word written is the word recognised.
const QString ModernName = QStringLiteral("Modern");

// Any value but Modern reads as the classic syntax.
TSyntax ReadSyntax(const TRegIniFile& Settings)
{
  const std::optional<QString> Text = Read(Settings, QStringLiteral("Syntax"));
  return Text && Text->trimmed().compare(ModernName, Qt::CaseInsensitive) == 0 ? TSyntax::Modern : TSyntax::Classic;
}

// A paper Page Setup offers, spelled as it offers it; anything else is the
// printer's own.
QString PaperNamed(const QString& Text)
{
  for (const QString& Paper : SetupPapers())
    if (Text.trimmed().compare(Paper, Qt::CaseInsensitive) == 0)
      return Paper;
  return {};
}

} // namespace

const QStringList& SetupPapers()
{
  // Built on the first call and kept until the program ends, so the reference returned stays
  // valid.
  static const QStringList Papers{QStringLiteral("A4"), QStringLiteral("Letter")};
  return Papers;
}

TViewSettings ReadViewSettings(const QString& Key, const TViewSettings& Defaults)
{
  const TRegIniFile Settings(Key);
  TViewSettings Result = Defaults;
  // The name is compared and stored trimmed. Matching the default family first only saves the font
  // database lookup, since the result would be the same name either way.
  const std::optional<QString> FontName = Read(Settings, QStringLiteral("FontName"));
  // A family that is not installed would be drawn in a stand-in, often
  // a proportional one.
  if (FontName && (FontName->trimmed() == Defaults.Page.SourceFont.Name || QFontDatabase::hasFamily(FontName->trimmed())))
    Result.Page.SourceFont.Name = FontName->trimmed();
  Result.Page.SourceFont.Size = ReadInteger(Settings, QStringLiteral("FontSize"), 1, 400, Defaults.Page.SourceFont.Size);
  Result.Page.SourceFont.Style = ReadStyle(Settings).value_or(Defaults.Page.SourceFont.Style);
  Result.Page.ShowLineNumbers =
    ReadBoolean(Settings, QStringLiteral("LineNumbers"), Defaults.Page.ShowLineNumbers);
  Result.Page.TabWidth =
    ReadInteger(Settings, QStringLiteral("TabWidth"), MinTabWidth, MaxTabWidth, Defaults.Page.TabWidth);
  Result.Page.Wrap = ReadBoolean(Settings, QStringLiteral("Wrap"), Defaults.Page.Wrap);
  Result.Page.Monochrome = ReadBoolean(Settings, QStringLiteral("Monochrome"), Defaults.Page.Monochrome);
  Result.Page.Syntax = ReadSyntax(Settings);
  Result.PagesPerSheet = ReadInteger(Settings, QStringLiteral("PagesPerSheet"), 1, 4, Defaults.PagesPerSheet);
  // The range alone lets 3 through, which is not among the layouts, so the value is checked again.
  if (!PagesPerSheetAllowed(Result.PagesPerSheet))
    Result.PagesPerSheet = Defaults.PagesPerSheet;
  // Only a missing folder falls back to the default; one stored as empty stays empty.
  Result.OpenFolder = Read(Settings, QStringLiteral("OpenFolder")).value_or(Defaults.OpenFolder);
  Result.ProjectPanel = ReadBoolean(Settings, QStringLiteral("ProjectPanel"), Defaults.ProjectPanel);
  // A stored paper replaces the default even when PaperNamed does not know it; the default stays
  // only if the value is missing.
  if (const std::optional<QString> Paper = Read(Settings, QStringLiteral("Paper")))
    Result.Paper.Paper = PaperNamed(*Paper);
  Result.Paper.Margins =
    ParseMargins(Read(Settings, QStringLiteral("Margins")).value_or(QString())).value_or(Defaults.Paper.Margins);
  Result.Paper.HeaderPath =
    ParseHeaderPath(Read(Settings, QStringLiteral("HeaderPath")).value_or(QString())).value_or(Defaults.Paper.HeaderPath);
  // The defaults' recent files are dropped, so the list holds only what was stored.
  Result.Recent.clear();
  // Read from the oldest to the latest, because AddRecent puts each file in front. With a in
  // Recent1 and b in Recent2, b goes in first and a lands before it. A file stored twice keeps its
  // lower number's place.
  for (int I = TViewSettings::MaxRecent; I >= 1; --I) {
    const std::optional<QString> File = Read(Settings, QStringLiteral("Recent%1").arg(I));
    if (File && !File->isEmpty())
      AddRecent(Result.Recent, *File);
  }
  return Result;
}

void WriteViewSettings(const QString& Key, const TViewSettings& View)
{
  TRegIniFile Settings(Key);
  Settings.WriteString(Section, QStringLiteral("FontName"), View.Page.SourceFont.Name);
  Settings.WriteString(Section, QStringLiteral("FontSize"), QString::number(View.Page.SourceFont.Size));
  Settings.WriteString(Section, QStringLiteral("FontStyle"), StyleText(View.Page.SourceFont.Style));
  Settings.WriteString(Section, QStringLiteral("LineNumbers"), BooleanText(View.Page.ShowLineNumbers));
  Settings.WriteString(Section, QStringLiteral("TabWidth"), QString::number(View.Page.TabWidth));
  Settings.WriteString(Section, QStringLiteral("Wrap"), BooleanText(View.Page.Wrap));
  Settings.WriteString(Section, QStringLiteral("Monochrome"), BooleanText(View.Page.Monochrome));
  Settings.WriteString(Section, QStringLiteral("Syntax"),
                       View.Page.Syntax == TSyntax::Modern ? ModernName : QStringLiteral("Classic"));
  Settings.WriteString(Section, QStringLiteral("PagesPerSheet"), QString::number(View.PagesPerSheet));
  Settings.WriteString(Section, QStringLiteral("OpenFolder"), View.OpenFolder);
  Settings.WriteString(Section, QStringLiteral("ProjectPanel"), BooleanText(View.ProjectPanel));
  Settings.WriteString(Section, QStringLiteral("Paper"), View.Paper.Paper);
  Settings.WriteString(Section, QStringLiteral("Margins"), MarginsText(View.Paper.Margins));
  Settings.WriteString(Section, QStringLiteral("HeaderPath"), HeaderPathText(View.Paper.HeaderPath));
  // Every slot is written, also those past the end of the list, where value() gives an empty
  // string. With three files, Recent4 to Recent8 are emptied, so entries of an earlier, longer
  // list do not come back; the reader skips them.
  for (int I = 1; I <= TViewSettings::MaxRecent; ++I)
    Settings.WriteString(Section, QStringLiteral("Recent%1").arg(I), View.Recent.value(I - 1));
  Settings.Flush();
}

void AddRecent(QStringList& Recent, const QString& File)
{
  // Removing first moves a file opened again to the front instead of listing it twice. Names are
  // compared as exact text, so two spellings of one path make two entries. File must not refer to
  // an element of Recent, since this call would remove it before it is put in front.
  Recent.removeAll(File);
  Recent.prepend(File);
  // A ninth file pushes out the oldest; the loop also shortens a list that came in longer.
  while (Recent.size() > TViewSettings::MaxRecent)
    Recent.removeLast();
}
