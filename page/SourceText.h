#pragma once

#include "page/Lexer.h"
#include "page/LineStates.h"
#include "page/ResumeFinder.h"
#include "page/ResumePoints.h"
#include "page/SourceLines.h"

#include <memory>
#include <mutex>

// A file's lines with the lexer state every line starts in, so that a page
// starts from the state its preceding lines give and costs only its own
// lines; and, once asked for, the resume points of its long lines. Copies
// share the lines, their states and the points.
class TSourceText {
public:
  TSourceText();
  // Scans the lines once for their classic start states; those of the
  // other syntax are scanned when first asked for.
  explicit TSourceText(TSourceLines Lines);

  const TSourceLines& Lines() const { return *FLines; }
  // The lexer state at the start of a line.
  TLexState LineStart(int LineIndex, TSyntax Syntax = TSyntax::Classic) const;
  // Starts the scan for Syntax's start states unless it has run.
  void ScanLineStates(TSyntax Syntax) const { (void)States(Syntax); }

  // Starts finding the resume points for TabWidth and Syntax unless they
  // are there or on their way.
  void FindResumePoints(int TabWidth, TSyntax Syntax = TSyntax::Classic);
  // The points once they are all found; none before, nor before asked for.
  const TResumePoints& ResumePoints() const;
  // Waits for the points asked for last.
  void WaitForResumePoints() const;

private:
  // The start states of the other syntax, scanned once on the first ask,
  // by whichever copy asks first.
  struct TModernStates {
    std::once_flag Once;
    std::shared_ptr<const TLineStates> States;
  };

  const std::shared_ptr<const TLineStates>& States(TSyntax Syntax) const;

  std::shared_ptr<const TSourceLines> FLines;
  std::shared_ptr<const TLineStates> FLineStates;
  std::shared_ptr<TModernStates> FModern;
  std::shared_ptr<const TResumeFinder> FResumeFinder;
};
