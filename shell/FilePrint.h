#pragma once

#include "view/SourceList.h"

#include <QObject>
#include <QString>
#include <thread>

// Prints to PDF files as the export makes its documents, with every core
// and off the window's thread, so that the window keeps answering while a
// large file is written.
class TFilePrints : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  // Waits for the print under way.
  ~TFilePrints() override;

  // Starts Print, after the one under way; false when the export has no
  // such paper.
  bool Start(const TFilePrint& Print);

signals:
  // A print ended; Error says why it failed, and is empty when it was
  // written.
  void Finished(const QString& Output, const QString& Error);

private:
  std::thread FPrinting;
};
