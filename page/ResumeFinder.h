#pragma once

#include "page/LineStates.h"
#include "page/ResumePoints.h"
#include "page/SourceLines.h"

#include <atomic>
#include <memory>
#include <thread>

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
