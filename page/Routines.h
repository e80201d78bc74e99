#pragma once

#include "page/SourceLines.h"
#include "page/Syntax.h"

#include <QString>
#include <functional>
#include <vector>

// A routine that has a body: a procedure, function, constructor, destructor
// or operator.
struct TRoutine {
  // The name as declared, with its class for a method: "TFoo.Bar".
  QString Title;
  // The line its heading starts on, from 0.
  int Line = 0;
  // 0, or one more than the routine it is nested in.
  int Depth = 0;

  bool operator==(const TRoutine&) const = default;
};

// The routines with a body, in the order of their headings: a nested
// routine comes after the one it is nested in. Headings without a body (in
// an interface section or a type declaration, forward, external) and
// procedural types are not routines; words in comments, directives and
// strings do not count, as the lexer has them for Syntax. Keep, when given,
// takes the routines to list by the line their heading starts on: the
// others cost no title.
std::vector<TRoutine> FindRoutines(const TSourceLines& Lines, TSyntax Syntax,
                                   const std::function<bool(int Line)>& Keep = {});
// The same under the classic syntax.
std::vector<TRoutine> FindRoutines(const TSourceLines& Lines, const std::function<bool(int Line)>& Keep = {});
