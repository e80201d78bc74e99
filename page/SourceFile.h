#pragma once

#include "page/SourceLines.h"

#include <QString>
#include <exception>
#include <thread>

// Reads a regular file's lines. Raises EFOpenError for a file that cannot
// be opened or is not a regular file (a FIFO, socket or device would block
// or never end), EOutOfMemory for one too large to hold.
TSourceLines ReadSourceFile(const QString& FileName, const TLineLimits& Limits = {});

// A file's lines read on a thread of their own from now on, for a file
// named before there is anywhere to show it.
class TReadAhead {
public:
  explicit TReadAhead(const QString& FileName);
  // Waits for the read.
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  const QString& FileName() const { return FFileName; }
  // The lines, once read, or what the read raised; once only.
  TSourceLines Take();

private:
  QString FFileName;
  TSourceLines FLines;
  std::exception_ptr FRaised;
  std::thread FThread;
};
