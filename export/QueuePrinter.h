#pragma once

#include "page/Margins.h"
#include "page/Sheets.h"
#include "pdf/PdfPrinter.h"
#include "platform/PrintQueue.h"
#include "platform/TemporaryFile.h"
#include "export/Progress.h"

// The IPP "sides" keyword for Duplex; empty for the queue's own.
const char* SidesKeyword(TDuplex Duplex);

// A printer that sends each job to a print queue as a PDF document of its
// pages, drawn as the export draws them, and raises EPrinter naming the
// file and pages unless the server took the job: Qt's print path does not
// say. A job is written to a temporary file first and created on the
// server once its pages are all drawn. Pages go on sheets as Sheets say.
class TQueuePrinter : public TPrinter {
public:
  TQueuePrinter(TPrintServer& Server, const QString& Queue, const QPageSize& Paper, const TMargins& Margins,
                int Copies, const TSheetOptions& Sheets, TProgress& Progress);

  // The file whose jobs follow; messages name it Path.
  void StartFile(const QString& Path);
  // The number of the page the next job starts with.
  void StartAtPage(int Page);
  // The pages of the file that went out and in how many jobs, as
  // "pages 1-3 in 3 jobs"; empty when none did.
  QString Printed() const;

  int PageWidth() override { return FSheets.PageWidth(); }
  int PageHeight() override { return FSheets.PageHeight(); }
  TCanvas& Canvas() override { return FSheets.Canvas(); }
  bool Printing() const override { return FPdf.Printing(); }
  bool ToFile() const override { return false; }
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;

private:
  TPrintServer& FServer;
  QString FQueue;
  TJobTicket FTicket;
  TProgress& FProgress;
  TTemporaryFile FJob;
  TPdfPrinter FPdf;
  TSheetPrinter FSheets;
  QString FPath;
  int FPage = 1;
  int FJobFirst = 1;
  int FFirstPrinted = 0;
  int FLastPrinted = 0;
  int FJobs = 0;
};
