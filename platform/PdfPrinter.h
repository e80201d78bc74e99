#pragma once

#include "platform/Printer.h"

#include <QPdfWriter>

// A printer that writes one PDF document to a file through Qt's PDF writer.
// Unlike a QPrinter it needs no print system: creating one loads no print
// server plugin, which costs more than a short export itself.
class TPdfPrinter : public TPagedPrinter {
public:
  explicit TPdfPrinter(const QString& FileName);
  ~TPdfPrinter() override;

  QPdfWriter& Device() { return FWriter; }

  int PageWidth() override;
  int PageHeight() override;
  bool ToFile() const override { return true; }

protected:
  QString Target() const override { return FFileName; }

private:
  QString FFileName;
  QPdfWriter FWriter;
};
