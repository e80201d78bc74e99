#pragma once

#include "page/Lexer.h"
#include "page/LineStates.h"
#include "page/ResumePoints.h"
#include "page/SourceLines.h"

#include <memory>

// A file's lines with the lexer state every line starts in, so that a page
// starts from the state its preceding lines give and costs only its own
// lines; and, once asked for, the resume points of its long lines. Copies
// share the lines and their states.
class TSourceText {
public:
  TSourceText();
  // Scans the lines once for their start states.
  explicit TSourceText(TSourceLines Lines);

  const TSourceLines& Lines() const { return *FLines; }
  // The brace-comment and string state at the start of a line.
  TLexState LineStart(int LineIndex) const;

  // Finds the resume points for TabWidth unless they are there.
  void FindResumePoints(int TabWidth);
  const TResumePoints& ResumePoints() const { return FResumePoints; }

private:
  std::shared_ptr<const TSourceLines> FLines;
  std::shared_ptr<const TLineStates> FLineStates;
  TResumePoints FResumePoints;
};
