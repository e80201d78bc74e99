// Finding the routines that have a body, by the lexer's tokens.
#include "page/Routines.h"
#include "page/SourceFile.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A routine as the tests write it: its line from 1.
struct TExpected {
  const char* Title;
  int Line;
  int Depth;
};

// Turns the tables' lines from 1 into the finder's lines from 0, so 43 becomes 42, and reads
// titles as UTF-8 whatever the encoding of the source under test.
std::vector<TRoutine> Expected(const std::vector<TExpected>& Routines)
{
  std::vector<TRoutine> Result;
  for (const auto& [Title, Line, Depth] : Routines)
    Result.push_back({QString::fromUtf8(Title), Line - 1, Depth});
  return Result;
}

// Every span of lines, the empty ones past the end too, lists what the
// whole text lists with headings in it: the finder stops early only where
// nothing after could change that.
void ExpectEverySpanAsInTheWhole(const TSourceLines& Lines, TSyntax Syntax)
{
  // The finder is compared with itself here, so a wrong list for the whole text would pass.
  // Callers pin that list separately with Expected.
  const std::vector<TRoutine> Whole = FindRoutines(Lines, Syntax);
  // Both ends of a span are inclusive and run up to Count(), one past the last line. N lines give
  // (N + 1)(N + 2) / 2 spans, 55 for a source of nine lines, each with a search of its own, so
  // long sources get slow quickly.
  for (int First = 0; First <= Lines.Count(); ++First)
    for (int Last = First; Last <= Lines.Count(); ++Last) {
      std::vector<TRoutine> InSpan;
      std::copy_if(Whole.begin(), Whole.end(), std::back_inserter(InSpan),
                   [&](const TRoutine& Routine) { return Routine.Line >= First && Routine.Line <= Last; });
      // A failed ASSERT returns from this helper only: the first bad span ends the loops, but the
      // calling test goes on.
      ASSERT_EQ(FindRoutines(Lines, Syntax, {First, Last}), InSpan) << "lines " << First << " to " << Last;
    }
}

} // namespace

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// next to TRoutine itself. Lines are printed from 1, so a failure can be read against the tables.
void PrintTo(const TRoutine& Routine, std::ostream* Out)
{
  *Out << Routine.Title.toStdString() << " line " << Routine.Line + 1 << " depth " << Routine.Depth;
}

namespace {

TEST(Routines, OfAUnitWithMethodsNestedRoutinesAndDeclarationsWithoutBodies)
{
  const TSourceLines Lines = ReadSourceFile(QStringLiteral(PRENTALO_TESTS_DIR "/data/Routines.pas"));
  // Titles need not be unique: TShape.Grow is expected twice, told apart by its line. Depth counts
  // the enclosing routines, so Deeper, inside Side inside TShape.Area, has 2.
  EXPECT_EQ(FindRoutines(Lines), Expected({{"TShape.Create", 43, 0},
                                           {"TShape.Destroy", 48, 0},
                                           {"TShape.Area", 53, 0},
                                           {"Side", 60, 1},
                                           {"Deeper", 62, 2},
                                           {"TShape.Make", 82, 0},
                                           {"Fresh", 87, 1},
                                           {"Spare", 92, 1},
                                           {"TShape.Grow", 101, 0},
                                           {"TShape.Grow", 108, 0},
                                           {"TPoint.Add", 116, 0},
                                           {"TList<T>.Add", 122, 0},
                                           {"Later", 128, 0},
                                           {"Draw", 132, 0},
                                           {"Twice", 141, 0}}));
  // The table above is checked without naming a syntax. Here the spans are held against the whole
  // list found under the same syntax, not against the table.
  for (const TSyntax Syntax : {TSyntax::Classic, TSyntax::Modern}) {
    SCOPED_TRACE(static_cast<int>(Syntax));
    ExpectEverySpanAsInTheWhole(Lines, Syntax);
  }
}

// Only the routines whose headings lie in a span of lines (from 0 here),
// as a page range asks, each at its depth in the whole file: whether a
// heading has a body may be known only well past the span, and what
// encloses it may start before.
TEST(Routines, OfASpanOfLinesKeepTheirPlaceInTheFile)
{
  const TSourceLines Lines = ReadSourceFile(QStringLiteral(PRENTALO_TESTS_DIR "/data/Routines.pas"));
  const struct {
    const char* Name;
    TLineSpan Span;
    std::vector<TExpected> Routines;
  } Cases[] = {
    {"an enclosing heading and the first nested one", {52, 60}, {{"TShape.Area", 53, 0}, {"Side", 60, 1}}},
    {"nested in two that start before", {60, 66}, {{"Deeper", 62, 2}}},
    {"a heading whose body follows its nested ones, past the span", {81, 81}, {{"TShape.Make", 82, 0}}},
    {"the nested ones alone", {83, 98}, {{"Fresh", 87, 1}, {"Spare", 92, 1}}},
    {"across two enclosing routines",
     {59, 99},
     {{"Side", 60, 1}, {"Deeper", 62, 2}, {"TShape.Make", 82, 0}, {"Fresh", 87, 1}, {"Spare", 92, 1}}},
    {"a body and no heading", {96, 99}, {}},
    {"the last lines", {140, std::numeric_limits<int>::max()}, {{"Twice", 141, 0}}},
    {"past the end", {1000, 2000}, {}},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(FindRoutines(Lines, Case.Span), Expected(Case.Routines)) << Case.Name;
}

// Shared by the classic and the modern suite. Source is raw bytes, not necessarily UTF-8, and its
// lines count from 1 in Routines.
struct TRoutineCase {
  const char* Name;
  const char* Source;
  std::vector<TExpected> Routines;
};

// Without this GoogleTest would show a failing case as a dump of the struct's bytes.
void PrintTo(const TRoutineCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class RoutineCases : public ::testing::TestWithParam<TRoutineCase> {};

TEST_P(RoutineCases, AreFound)
{
  const TRoutineCase& Case = GetParam();
  const TSourceLines Lines = TSourceLines::FromText(Case.Source);
  // Pins the list itself; the span check after it only proves that parts agree with the whole.
  EXPECT_EQ(FindRoutines(Lines), Expected(Case.Routines));
  ExpectEverySpanAsInTheWhole(Lines, TSyntax::Classic);
}

INSTANTIATE_TEST_SUITE_P(
  Sources, RoutineCases,
  ::testing::Values(
    TRoutineCase{"program",
                 "program P;\nprocedure A;\n  procedure B;\n  begin end;\nbegin\nend;\nbegin\n  A;\nend.\n",
                 {{"A", 2, 0}, {"B", 3, 1}}},
    TRoutineCase{"comment over lines",
                 "{\nprocedure Hidden;\nbegin end;\n}\nprocedure Shown;\nbegin end;\n",
                 {{"Shown", 5, 0}}},
    // Conditional compilation gives one routine two headings.
    TRoutineCase{"heading twice",
                 "{$ifdef A}\nprocedure P(X: Integer);\n{$else}\nprocedure P;\n{$endif}\nbegin\nend;\n"
                 "procedure Q;\nbegin end;\n",
                 {{"P", 4, 0}, {"Q", 8, 0}}},
    TRoutineCase{"begin left open",
                 "function F: Integer;\n{$ifdef X}\nbegin\n  Result := 1;\n{$else}\nbegin\n  Result := 2;\n{$endif}\n"
                 "end;\nprocedure G;\nbegin end;\n",
                 {{"F", 1, 0}, {"G", 10, 0}}},
    TRoutineCase{"begin in a record",
                 "type\n  TR = record\n    begin\n    ;\nprocedure X;\nbegin end;\n",
                 {{"X", 5, 0}}},
    TRoutineCase{"operators by symbol",
                 "operator + (A, B: TVec) R: TVec;\nbegin end;\noperator := (X: Integer) R: TVec;\nbegin end;\n",
                 {{"+", 1, 0}, {":=", 3, 0}}},
    TRoutineCase{"class forms",
                 "type\n  TFoo = class sealed\n    procedure A;\n  end;\n  TBar = class(TFoo);\n"
                 "  IBaz = interface(IUnknown)\n    procedure B;\n  end;\nprocedure TFoo.A;\nbegin end;\n",
                 {{"TFoo.A", 9, 0}}},
    TRoutineCase{"procedural variables",
                 "var\n  P: procedure;\n  F: function(X: Integer): Integer;\n  operator: Integer;\n"
                 "procedure Real;\nbegin end;\n",
                 {{"Real", 5, 0}}},
    TRoutineCase{"anonymous method",
                 "procedure Outer;\nbegin\n  Run(procedure begin Work; end);\nend;\nprocedure After;\nbegin end;\n",
                 {{"Outer", 1, 0}, {"After", 5, 0}}},
    TRoutineCase{"generic", "generic function Max<T, U>(A: T; B: U): T;\nbegin end;\n", {{"Max<T, U>", 1, 0}}},
    TRoutineCase{"underscores", "procedure create_smart_link;\nbegin end;\n", {{"create_smart_link", 1, 0}}},
    TRoutineCase{"UTF-8 name", "procedure Größe;\nbegin end;\n", {{"Größe", 1, 0}}},
    TRoutineCase{"Windows-1252 name", "procedure Gr\xF6\xDF" "e;\nbegin end;\n", {{"Größe", 1, 0}}}));

} // namespace

// Under the Free Pascal and Delphi syntax "(* *)" is a comment and "{$ }"
// a directive: headings inside them are no routines; the rest is found as
// under the classic syntax.
class ModernRoutineCases : public ::testing::TestWithParam<TRoutineCase> {};

// The syntax goes to both checks, so the spans are compared with a whole list found under the same
// rules.
TEST_P(ModernRoutineCases, AreFound)
{
  const TRoutineCase& Case = GetParam();
  const TSourceLines Lines = TSourceLines::FromText(Case.Source);
  EXPECT_EQ(FindRoutines(Lines, TSyntax::Modern), Expected(Case.Routines));
  ExpectEverySpanAsInTheWhole(Lines, TSyntax::Modern);
}

INSTANTIATE_TEST_SUITE_P(
  Sources, ModernRoutineCases,
  ::testing::Values(
    TRoutineCase{"paren comment",
                 "(* procedure Hidden;\nbegin end; *)\nprocedure Shown;\nbegin end;\n",
                 {{"Shown", 3, 0}}},
    TRoutineCase{"directive", "{$define procedure Hidden; begin end;}\nprocedure Shown;\nbegin end;\n", {{"Shown", 2, 0}}},
    TRoutineCase{"string with quotes", "procedure A;\nbegin S := 'it''s procedure B; begin'; end;\n", {{"A", 1, 0}}},
    TRoutineCase{"generic, operator and helper method",
                 "type\n  TH = class helper for TFoo\n    procedure Go;\n  end;\nimplementation\n"
                 "generic function Max<T>(A, B: T): T;\nbegin end;\n"
                 "operator + (A, B: TVec) R: TVec;\nbegin end;\n"
                 "procedure TH.Go;\n  procedure Inner_Step;\n  begin end;\nbegin end;\n",
                 {{"Max<T>", 6, 0}, {"+", 8, 0}, {"TH.Go", 10, 0}, {"Inner_Step", 11, 1}}},
    TRoutineCase{"record helper and escaped name",
                 "procedure TRecHelper.&Begin;\nbegin\n  asm\n    mov eax, 1\n  end;\nend;\n",
                 {{"TRecHelper.&Begin", 1, 0}}}));
