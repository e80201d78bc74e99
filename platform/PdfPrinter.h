#pragma once

#include "platform/Printer.h"

#include <QPdfWriter>

// A printer that writes one PDF document to a file through Qt's PDF writer.
// Unlike a QPrinter it needs no print system: creating one loads no print
// server plugin, which costs more than a short export itself.
class TPdfPrinter : public TPrinter {
public:
  explicit TPdfPrinter(const QString& FileName);
  ~TPdfPrinter() override;

  QPdfWriter& Device() { return FWriter; }

  int PageWidth() override;
  int PageHeight() override;
  TCanvas& Canvas() override { return FCanvas; }
  bool Printing() const override { return FPainter.isActive(); }
  bool ToFile() const override { return true; }
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;

private:
  QString FFileName;
  QPdfWriter FWriter;
  TQtCanvas FCanvas;
  QPainter FPainter;
};
