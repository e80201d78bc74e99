#pragma once

#include "page/Lexer.h"
#include "page/LineStates.h"
#include "page/ResumeFinder.h"
#include "page/ResumePoints.h"
#include "page/SourceLines.h"

#include <memory>

// A file's lines with the lexer state every line starts in, so that a page
// starts from the state its preceding lines give and costs only its own
// lines; and, once asked for, the resume points of its long lines. Copies
// share the lines, their states and the points.
class TSourceText {
public:
  TSourceText();
  // Scans the lines once for their start states.
  explicit TSourceText(TSourceLines Lines);

  const TSourceLines& Lines() const { return *FLines; }
  // The brace-comment and string state at the start of a line.
  TLexState LineStart(int LineIndex) const;

  // Starts finding the resume points for TabWidth unless they are there
  // or on their way.
  void FindResumePoints(int TabWidth);
  // The points once they are all found; none before, nor before asked for.
  const TResumePoints& ResumePoints() const;
  // Waits for the points asked for last.
  void WaitForResumePoints() const;

private:
  std::shared_ptr<const TSourceLines> FLines;
  std::shared_ptr<const TLineStates> FLineStates;
  std::shared_ptr<const TResumeFinder> FResumeFinder;
};
