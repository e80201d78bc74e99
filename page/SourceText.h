#pragma once

#include "page/Lexer.h"
#include "page/LineStates.h"
#include "page/ResumeFinder.h"
#include "page/ResumePoints.h"
#include "page/SourceLines.h"

#include <array>
#include <memory>
#include <mutex>

// A file's lines with the lexer state every line starts in, so that a page
// starts from the state its preceding lines give and costs only its own
// lines; and, once asked for, the resume points of its long lines. Copies
// share the lines, their states and the points.
class TSourceText {
public:
  TSourceText();
  // The start states of each syntax are scanned when first asked for: an
  // export under one syntax never scans for the other.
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
  // The start states of a syntax, scanned once on the first ask, by
  // whichever copy asks first.
  struct TStatesOnce {
    std::once_flag Once;
    std::shared_ptr<const TLineStates> States;
  };

  const std::shared_ptr<const TLineStates>& States(TSyntax Syntax) const;

  std::shared_ptr<const TSourceLines> FLines;
  // Classic, then modern.
  std::shared_ptr<std::array<TStatesOnce, 2>> FStates;
  std::shared_ptr<const TResumeFinder> FResumeFinder;
};
