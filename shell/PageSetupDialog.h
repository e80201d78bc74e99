#pragma once

#include "shell/ViewSettings.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;

// The paper setup's fields, as rows of a form: the paper, the four margins
// and what the header names each file by. Page Setup shows them, and so
// does Export PDF. The widgets belong to Owner.
class TPaperSetupFields {
public:
  // With OfferPrinters the printer's own paper is a choice; without, it
  // shows as A4.
  TPaperSetupFields(const TPaperSetup& Start, bool OfferPrinters, QFormLayout& Form, QWidget* Owner);

  TPaperSetup Setup() const;

private:
  QComboBox* FPaper;
  QDoubleSpinBox* FTop;
  QDoubleSpinBox* FBottom;
  QDoubleSpinBox* FInside;
  QDoubleSpinBox* FOutside;
  QComboBox* FHeaderPath;
};

// File > Page Setup...: how printing and export lay out the paper.
class TPageSetupDialog : public QDialog {
  Q_OBJECT

public:
  explicit TPageSetupDialog(const TPaperSetup& Start, QWidget* Owner = nullptr);

  TPaperSetup Setup() const { return FFields->Setup(); }

private:
  std::unique_ptr<TPaperSetupFields> FFields;
};
