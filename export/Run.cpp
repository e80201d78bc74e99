/*
 * Holds what export and printing share around their main work: finding the inputs, loading their
 * text, choosing pages and speaking to the user. ExpandInputs settles the list of files before the
 * work starts, and LoadOrSkip then reads a file through ReadOrSkip, where KeepGoing decides
 * between raising and skipping. Warnings go to the innermost sink of the calling thread, or to
 * standard error, where ProgressShown tells whether a progress line must be ended first.
 */
#include "export/Run.h"

#include "page/SourceFile.h"
#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

bool ProgressShown = false;
// One for each thread, so a sink catches only the warnings given on the thread that made it.
thread_local TWarningSink* WarningSink = nullptr;

} // namespace

std::vector<TInput> ExpandInputs(const QStringList& Arguments, bool KeepGoing)
{
  TWalkedInputs Walk = WalkInputs(Arguments);
  // A lone problem becomes the exception's own message. With three, each is warned of and the
  // exception then gives the count.
  if (!Walk.Problems.isEmpty() && !KeepGoing && Walk.Problems.size() == 1)
    throw Exception(Walk.Problems[0]);
  for (const QString& Problem : Walk.Problems)
    Warn(KeepGoing ? QStringLiteral("skipped: ") + Problem : Problem);
  if (!Walk.Problems.isEmpty() && !KeepGoing)
    throw Exception(QStringLiteral("Nothing was written: %1 of the inputs cannot be read "
                                   "(--keep-going skips them)")
                      .arg(Walk.Problems.size()));
  // Walk.Inputs is a member, which a plain return would copy.
  return std::move(Walk.Inputs);
}

bool NamedAlone(const QStringList& Arguments, const std::vector<TInput>& Inputs)
{
  // A folder that holds a single file does not count, as the path found in it differs from the
  // argument.
  return Arguments.size() == 1 && Inputs.size() == 1 && Inputs[0].Path == Arguments[0];
}

namespace {

// The folder that holds every one of Folders, each absolute and clean.
QString FolderHolding(const QStringList& Folders)
{
  QStringList Common;
  bool First = true;
  for (const QString& Folder : Folders) {
    const QStringList Names = Folder.split(u'/', Qt::SkipEmptyParts);
    if (First) {
      Common = Names;
      First = false;
      continue;
    }
    qsizetype Same = 0;
    // Compares whole names, not characters: /a/src and /a/src2 have /a in common. With nothing in
    // common the result is "/".
    while (Same < Common.size() && Same < Names.size() && Common[Same] == Names[Same])
      ++Same;
    Common.resize(Same);
  }
  return u'/' + Common.join(u'/');
}

} // namespace

QString InputsFolder(const std::vector<TInput>& Inputs)
{
  QStringList Folders;
  for (const TInput& Input : Inputs)
    Folders << QDir::cleanPath(QFileInfo(Input.Path).absolutePath());
  return FolderHolding(Folders);
}

QString ProjectFolder(const QStringList& Arguments)
{
  QStringList Folders;
  for (const QString& Argument : Arguments) {
    const QString Path = QDir::cleanPath(QFileInfo(Argument).absoluteFilePath());
    // A folder counts itself, not its parent. For /w/app with files only in /w/app/src this gives
    // /w/app, where InputsFolder gives /w/app/src.
    Folders << (QFileInfo(Path).isDir() ? Path : QFileInfo(Path).path());
  }
  return FolderHolding(Folders);
}

std::vector<TFileId> InputIds(const std::vector<TInput>& Inputs)
{
  std::vector<TFileId> Ids;
  Ids.reserve(Inputs.size());
  for (const TInput& Input : Inputs)
    Ids.push_back(Input.Id);
  return Ids;
}

QString NulNotice(int LinesShown, const QString& LeftOut)
{
  if (LinesShown == 0)
    return QStringLiteral("no text is %1: it starts with a NUL byte").arg(LeftOut);
  return QStringLiteral("text after line %1 is not %2: it holds a NUL byte").arg(LinesShown).arg(LeftOut);
}

QString NulSentence(int LinesShown, const QString& LeftOut)
{
  const QString Notice = NulNotice(LinesShown, LeftOut);
  return Notice.left(1).toUpper() + Notice.mid(1) + u'.';
}

std::optional<TSourceLines> ReadOrSkip(const QString& Path, bool KeepGoing, const TSay& Say)
{
  try {
    const TFileKind Kind = FileKind(Path);
    // Raised inside the try, so that KeepGoing skips a missing file like one that fails to read.
    if (Kind == TFileKind::Missing || Kind == TFileKind::Directory)
      throw EFOpenError(QStringLiteral("File not found: %1").arg(Path));
    TSourceLines Lines = ReadSourceFile(Path);
    if (Lines.CutAtNul())
      Say(Path + QStringLiteral(": ") + NulNotice(Lines.Count(), QStringLiteral("shown")));
    return Lines;
  } catch (const Exception& E) {
    if (!KeepGoing)
      throw;
    Say(QStringLiteral("skipped: ") + E.Message());
    return std::nullopt;
  }
}

std::optional<TSourceText> LoadOrSkip(const QString& Path, bool KeepGoing, const TSay& Say)
{
  std::optional<TSourceLines> Lines = ReadOrSkip(Path, KeepGoing, Say);
  if (!Lines)
    return std::nullopt;
  return TSourceText(std::move(*Lines));
}

void ProgressLineDrawn()
{
  ProgressShown = true;
}

void EndProgressLine()
{
  if (ProgressShown)
    std::fputc('\n', stderr);
  ProgressShown = false;
}

// Sinks nest: each remembers the one before it and puts it back when destroyed. They must
// therefore end in reverse order, on the thread that made them.
TWarningSink::TWarningSink(TSay Sink) : FSink(std::move(Sink)), FOuter(WarningSink)
{
  WarningSink = this;
}

TWarningSink::~TWarningSink()
{
  WarningSink = FOuter;
}

void Warn(const QString& Message)
{
  if (WarningSink) {
    WarningSink->Say(Message);
    return;
  }
  // The cursor stands at the end of a drawn progress line, so the message starts with a line
  // break. VisibleText is applied before the final line break is added, to the message alone.
  const QString Line = (ProgressShown ? QStringLiteral("\n") : QString()) + QStringLiteral("prentalo: ") +
                       VisibleText(Message) + u'\n';
  ProgressShown = false;
  std::fputs(Line.toLocal8Bit().constData(), stderr);
}

TPrintChooser FixedPages(std::optional<TPageRange> Pages)
{
  return [Pages](int PageCount) -> std::optional<TPageRange> {
    if (!Pages)
      return TPageRange{1, PageCount};
    // A range left open at the end stops at the last page: from 5 on, in a file of 12, gives 5-12.
    // A closed range such as 5-20 is refused below, not shortened.
    if (Pages->Last == TPageRange::All().Last && Pages->First >= 1 && Pages->First <= PageCount)
      return TPageRange{Pages->First, PageCount};
    if (Pages->First < 1 || Pages->First > Pages->Last || Pages->Last > PageCount)
      throw Exception(QStringLiteral("Page range %1-%2 is outside the document (pages 1-%3)")
                        .arg(Pages->First)
                        .arg(Pages->Last)
                        .arg(PageCount));
    return Pages;
  };
}
