#pragma once

#include "platform/Exceptions.h"
#include "platform/Printer.h"
#include "tests/support/RecordingCanvas.h"

#include <QStringList>

// A printer that records its jobs: "begin", "new page", "end", "abort", and
// for every job the page indicators drawn in it.
class TFakePrinter : public TPrinter {
public:
  int Width = 400;
  int Height = 600;
  bool File = false;
  int FailAtBegin = 0; // the BeginDoc call (1-based) that fails, 0 for none
  TRecordingCanvas FakeCanvas;
  QStringList Events;
  int Begun = 0;

  int PageWidth() override { return Width; }
  int PageHeight() override { return Height; }
  TCanvas& Canvas() override { return FakeCanvas; }
  bool Printing() const override { return FPrinting; }
  bool ToFile() const override { return File; }
  void BeginDoc() override
  {
    if (++Begun == FailAtBegin)
      throw EPrinter(QStringLiteral("The printer fake is stopped"));
    FPrinting = true;
    Events << QStringLiteral("begin");
  }
  void NewPage() override { Events << QStringLiteral("new page"); }
  void EndDoc() override
  {
    Events << Indicators() << QStringLiteral("end");
    FPrinting = false;
  }
  void Abort() override
  {
    Events << QStringLiteral("abort");
    FPrinting = false;
  }

private:
  // The page indicators drawn since the last call.
  QStringList Indicators()
  {
    QStringList Found;
    for (const QString& Text : FakeCanvas.Texts()) {
      const qsizetype At = Text.indexOf(QStringLiteral("\"Page "));
      if (At >= 0)
        Found << Text.mid(At + 1, Text.indexOf(u'"', At + 1) - At - 1);
    }
    FakeCanvas.Log.clear();
    return Found;
  }

  bool FPrinting = false;
};
