#pragma once

#include "platform/Canvas.h"

#include <limits>

// Pages to print, 1-based and inclusive.
struct TPageRange {
  int First = 1;
  int Last = 1;

  // Every page of the layout that is printed, however many it has.
  static constexpr TPageRange All() { return {1, std::numeric_limits<int>::max()}; }
};

// A printer as the page drawing sees it: a printable area in printer
// pixels, a canvas that measures at any time and draws only inside a job.
class TPrinter {
public:
  virtual ~TPrinter();

  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  virtual TCanvas& Canvas() = 0;
  virtual bool Printing() const = 0;
  // Whether the output goes to a file rather than a print queue.
  virtual bool ToFile() const = 0;

  // Starts a job and its first page.
  virtual void BeginDoc() = 0;
  // Starts the next page of the same job.
  virtual void NewPage() = 0;
  // Ends the page and the job.
  virtual void EndDoc() = 0;
  // Ends the job, discarding what it holds where the device allows.
  virtual void Abort() = 0;
};
