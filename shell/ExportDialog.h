#pragma once

#include "export/PdfExport.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TPaperSetupFields;

// What Export PDF may export: the file shown, and the project's inputs
// when a project is open.
struct TExportScope {
  QString File;
  int FilePageCount = 1;
  QStringList Project;
};

// File > Export PDF...: what to export and how, over the page the window
// shows. The choices start from Start; Choices() gives them as the command
// line's --pdf takes them, with the inputs the scope chosen names.
class TExportDialog : public QDialog {
  Q_OBJECT

public:
  TExportDialog(const TExportScope& Scope, const TPdfExportOptions& Start, QWidget* Owner = nullptr);
  ~TExportDialog() override;

  TPdfExportOptions Choices() const;
  // Whether the whole project is chosen, rather than the file shown.
  bool WholeProject() const;

  // Offers Qt's own file dialog for the output, the same on every desktop.
  void Browse();

  void accept() override;

private:
  void UpdateEnabled();
  QString OutputPath() const;

  TExportScope FScope;
  TPdfExportOptions FStart;
  QRadioButton* FFileChoice;
  QRadioButton* FProjectChoice;
  QRadioButton* FAllPages;
  QRadioButton* FSomePages;
  QSpinBox* FFromPage;
  QSpinBox* FToPage;
  QCheckBox* FContents;
  QComboBox* FPagesPerSheet;
  QComboBox* FTwoSided;
  QCheckBox* FMonochrome;
  QComboBox* FSyntax;
  std::unique_ptr<TPaperSetupFields> FPaper;
  QLineEdit* FOutput;
};
