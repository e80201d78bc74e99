#pragma once

#include "platform/Printer.h"
#include "platform/QtCanvas.h"

#include <QPainter>
#include <QPrinter>
#include <optional>

// A printer that paints its pages on a Qt paged device owned by the class
// that derives from it.
class TPagedPrinter : public TPrinter {
public:
  TCanvas& Canvas() override { return *FCanvas; }
  bool Printing() const override { return FPainter.isActive(); }
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;

protected:
  // Called by the deriving class's constructor once its device exists.
  void Bind(QPagedPaintDevice* Device);
  // What a job is about to go to, for messages.
  virtual QString Target() const = 0;
  // Raises EPrinter when a job cannot start now.
  virtual void CheckReady() {}
  // Throws away what the device holds of the current job.
  virtual void Discard() {}

private:
  QPagedPaintDevice* FDevice = nullptr;
  std::optional<TQtCanvas> FCanvas;
  QPainter FPainter;
};

class TQtPrinter : public TPagedPrinter {
public:
  TQtPrinter();
  ~TQtPrinter() override;

  QPrinter& Device() { return FPrinter; }

  int PageWidth() override;
  int PageHeight() override;
  bool ToFile() const override { return !FPrinter.outputFileName().isEmpty(); }
  // While the print server is silent the printer offers files alone; once
  // it answers, the queue chosen before comes back.
  void KeepToFiles(bool Files);

protected:
  QString Target() const override;
  void CheckReady() override;
  void Discard() override;

private:
  QPrinter FPrinter;
  // The queue left while the printer is kept to files; empty otherwise.
  QString FQueueLeft;
};

// The application's printer; it keeps the printer chosen last.
TQtPrinter& Printer();
