#pragma once

#include "page/Columns.h"
#include "page/LineStates.h"
#include "page/ResumePoints.h"
#include "page/SourceLines.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// Finds resume points of a line one at a time, each from a point before
// it: the bytes between are read for their state alone, and only the last
// Lead cells before the point are decoded and lexed.
class TResumeSearch {
public:
  TResumeSearch(const TSourceLines& Lines, int TabWidth, TSyntax Syntax)
    : FLines(Lines), FTabWidth(TabWidth), FSyntax(Syntax)
  {
  }

  // The point of Line at the first character at or past Mark cells, or
  // before it inside a word in progress there. From is a point of the
  // line, or its start, at least Lead cells before Mark. None when the
  // line ends before Mark.
  std::optional<TResumePoint> At(int Line, const TResumePoint& From, std::int64_t Mark);

private:
  TResumePoint StateBefore(int Line, const TResumePoint& From, std::int64_t Cell) const;
  TResumePoint PointAtStop(const TLexStop& Stop, const TResumePoint& From, TLexState State) const;

  const TSourceLines& FLines;
  int FTabWidth;
  TSyntax FSyntax;
  std::u32string FLineText;
  TCharColumns FColumns;
};

// Finds the resume points of a text's long lines for one tab width. A
// large text's are found on a thread of their own, so that its first page
// need not wait for them; until they are all there, a reader sees none.
class TResumeFinder {
public:
  TResumeFinder(std::shared_ptr<const TSourceLines> Lines, std::shared_ptr<const TLineStates> States, int TabWidth);
  ~TResumeFinder();
  TResumeFinder(const TResumeFinder&) = delete;
  TResumeFinder& operator=(const TResumeFinder&) = delete;

  int TabWidth() const { return FTabWidth; }
  TSyntax Syntax() const { return FStates->Syntax(); }
  // Every point once they are all found; before, none.
  const TResumePoints& Points() const;
  // Waits until every point is found.
  void Wait() const;

private:
  void Find();

  std::shared_ptr<const TSourceLines> FLines;
  std::shared_ptr<const TLineStates> FStates;
  int FTabWidth;
  TResumePoints FPoints;
  std::atomic<bool> FFound{false};
  std::atomic<bool> FStop{false};
  std::thread FThread;
};
