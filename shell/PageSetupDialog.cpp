/*
 * Puts a paper setup into form rows and reads it back. The TPaperSetupFields constructor fills the
 * widgets from Start, and Setup() answers from whatever they hold at that moment, so edits are
 * kept nowhere else. The dialog adds OK and Cancel around the same rows. Its Setup() answers alike
 * after either button, so the dialog's result has to tell whether the answer is wanted.
 */
#include "shell/PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Both the text shown and the mark Setup() looks for, so no name in SetupPapers() may equal it.
const QString PrintersOwn = QStringLiteral("The printer's own");

// The header box is filled in this order, and Setup() uses the box's index to look up the choice
// here.
const std::pair<THeaderPath, QString> HeaderChoices[] = {
  {THeaderPath::Full, QStringLiteral("The full path")},
  {THeaderPath::Relative, QStringLiteral("The path from the project's folder")},
  {THeaderPath::Name, QStringLiteral("The file's name alone")}};

// The range and the decimals are set before the value, which the box fits to both: 12.34 is held,
// and later read back, as 12.3.
QDoubleSpinBox* MarginBox(double Value, QWidget* Owner)
{
  auto* Box = new QDoubleSpinBox(Owner);
  Box->setRange(0, MaxMargin);
  Box->setDecimals(1);
  Box->setSingleStep(1);
  Box->setSuffix(QStringLiteral(" mm"));
  Box->setValue(Value);
  return Box;
}

} // namespace

TPaperSetupFields::TPaperSetupFields(const TPaperSetup& Start, bool OfferPrinters, QFormLayout& Form,
                                     QWidget* Owner)
{
  FPaper = new QComboBox(Owner);
  FPaper->addItems(SetupPapers());
  if (OfferPrinters)
    FPaper->addItem(PrintersOwn);
  // The choice when no paper's name matches below: the printer's own, added last, or else the
  // first paper.
  FPaper->setCurrentIndex(OfferPrinters ? FPaper->count() - 1 : 0);
  // The papers were added first, so an index in SetupPapers() is also the index in the box.
  for (qsizetype I = 0; I < SetupPapers().size(); ++I)
    if (Start.Paper.compare(SetupPapers()[I], Qt::CaseInsensitive) == 0)
      FPaper->setCurrentIndex(static_cast<int>(I));

  FTop = MarginBox(Start.Margins.Top, Owner);
  FBottom = MarginBox(Start.Margins.Bottom, Owner);
  FInside = MarginBox(Start.Margins.Inside, Owner);
  FOutside = MarginBox(Start.Margins.Outside, Owner);
  auto* Margins = new QGridLayout;
  // A label and its box take two grid columns: Column 1 puts them in 2 and 3. The buddy lets the
  // label's & key reach the box.
  const auto AddMargin = [&](int Row, int Column, const QString& Text, QDoubleSpinBox* Box) {
    auto* Label = new QLabel(Text, Owner);
    Label->setBuddy(Box);
    Margins->addWidget(Label, Row, Column * 2);
    Margins->addWidget(Box, Row, Column * 2 + 1);
  };
  AddMargin(0, 0, QStringLiteral("&Top:"), FTop);
  AddMargin(0, 1, QStringLiteral("Botto&m:"), FBottom);
  AddMargin(1, 0, QStringLiteral("&Inside:"), FInside);
  AddMargin(1, 1, QStringLiteral("O&utside:"), FOutside);
  auto* Note = new QLabel(QStringLiteral("Inside is at the left of a sheet; printed on both sides, it is at the "
                                         "right of the back."),
                          Owner);
  Note->setWordWrap(true);
  Margins->addWidget(Note, 2, 0, 1, 4);

  FHeaderPath = new QComboBox(Owner);
  for (const auto& [Path, Text] : HeaderChoices) {
    FHeaderPath->addItem(Text);
    if (Path == Start.HeaderPath)
      FHeaderPath->setCurrentIndex(FHeaderPath->count() - 1);
  }

  Form.addRow(QStringLiteral("Pap&er:"), FPaper);
  Form.addRow(QStringLiteral("Margins:"), Margins);
  Form.addRow(QStringLiteral("&Header shows:"), FHeaderPath);
}

TPaperSetup TPaperSetupFields::Setup() const
{
  TPaperSetup Setup;
  // The printer's own goes out as an empty name, not as the text shown.
  Setup.Paper = FPaper->currentText() == PrintersOwn ? QString() : FPaper->currentText();
  // The values go in by position, so this line must follow any change in the order of the margins'
  // members.
  Setup.Margins = {FTop->value(), FBottom->value(), FInside->value(), FOutside->value()};
  Setup.HeaderPath = HeaderChoices[FHeaderPath->currentIndex()].first;
  return Setup;
}

TPageSetupDialog::TPageSetupDialog(const TPaperSetup& Start, QWidget* Owner) : QDialog(Owner)
{
  setWindowTitle(QStringLiteral("Page Setup"));
  auto* Form = new QFormLayout;
  // The widgets are children of the dialog, which deletes them; FFields holds plain pointers to
  // them.
  FFields = std::make_unique<TPaperSetupFields>(Start, true, *Form, this);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
