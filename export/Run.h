#pragma once

#include "export/InputWalk.h"
#include "export/OutputFile.h"
#include "page/Printing.h"
#include "page/SourceText.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Arguments a command will not act on as given (exit status 2).
class ERefused : public Exception {
  using Exception::Exception;
};

// The files Arguments name, as WalkInputs finds them. Each problem met is
// named on standard error; with KeepGoing it is skipped, otherwise an error
// is raised once all are named, before anything is drawn.
std::vector<TInput> ExpandInputs(const QStringList& Arguments, bool KeepGoing);

// Whether the command was given one file, not a folder or several: its
// page range and job per page apply, and nothing is skipped.
bool NamedAlone(const QStringList& Arguments, const std::vector<TInput>& Inputs);

std::vector<TFileId> InputIds(const std::vector<TInput>& Inputs);

// The folder that holds every one of Inputs, of which there is one at
// least.
QString InputsFolder(const std::vector<TInput>& Inputs);
// The project's folder, from which its headers may name each file: the
// folder that holds every argument (a folder itself, a file its folder);
// absolute, without "." or "..".
QString ProjectFolder(const QStringList& Arguments);

// Where a command's warnings go: standard error, or a thread's steps.
using TSay = std::function<void(const QString& Message)>;

// A message on standard error, after "prentalo: ", on a line of its own; a
// message that cannot be written is lost, nothing worse. Where a
// TWarningSink lives on the calling thread, it goes there instead.
void Warn(const QString& Message);

// While it lives, the warnings given on the thread that made it go to Sink:
// a run in the window names them in one message at its end.
class TWarningSink {
public:
  explicit TWarningSink(TSay Sink);
  ~TWarningSink();
  TWarningSink(const TWarningSink&) = delete;
  TWarningSink& operator=(const TWarningSink&) = delete;

  void Say(const QString& Message) const { FSink(Message); }

private:
  TSay FSink;
  TWarningSink* FOuter;
};

// What is said of a file whose text a NUL byte ends after LinesShown
// lines, the rest being LeftOut ("shown", "printed"): a clause, and a
// sentence of its own.
QString NulNotice(int LinesShown, const QString& LeftOut);
QString NulSentence(int LinesShown, const QString& LeftOut);

// Loads Path for a command without a window: errors are raised, never
// shown in a box; Say is told when a NUL byte ends the text. With KeepGoing
// a file that cannot be loaded is skipped instead, with a word to Say
// (nothing).
std::optional<TSourceText> LoadOrSkip(const QString& Path, bool KeepGoing, const TSay& Say = Warn);
// The same, the lines alone: without the scan for their lexer states.
std::optional<TSourceLines> ReadOrSkip(const QString& Path, bool KeepGoing, const TSay& Say = Warn);


// A progress line was drawn on the terminal: a warning starts on a fresh
// line below it. EndProgressLine ends the line if it is still there.
void ProgressLineDrawn();
void EndProgressLine();

// Answers the print question with fixed pages (all when none are given),
// raising an error when they lie outside the document.
TPrintChooser FixedPages(std::optional<TPageRange> Pages);
