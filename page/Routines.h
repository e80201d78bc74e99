#pragma once

#include "page/SourceLines.h"
#include "page/Syntax.h"

#include <QString>
#include <limits>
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

// The lines, from 0, whose headings are asked for.
struct TLineSpan {
  int First = 0;
  int Last = std::numeric_limits<int>::max();
};

// The routines with a body, in the order of their headings: a nested
// routine comes after the one it is nested in. Headings without a body (in
// an interface section or a type declaration, forward, external) and
// procedural types are not routines; words in comments, directives and
// strings do not count, as the lexer has them for Syntax. Only the routines
// whose heading starts on a line of Span are listed, each at the depth it
// has in the whole file; the lines after Span are read only until every
// heading up to its end is known to have a body or not.
std::vector<TRoutine> FindRoutines(const TSourceLines& Lines, TSyntax Syntax, TLineSpan Span = {});
// The same under the classic syntax.
std::vector<TRoutine> FindRoutines(const TSourceLines& Lines, TLineSpan Span = {});
