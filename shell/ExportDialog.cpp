/*
 * Builds a dialog for a PDF export, fills it from a starting set of options and turns the user's
 * choices back into such a set. The constructor sets the starting values before it connects the
 * signals, so no handler runs while they settle. Later the handlers keep the page range in order
 * and enable it for a single file. The Export button leads to accept, which checks the output name
 * before the dialog closes; Choices reads the fields over a copy of the starting options.
 */
#include "shell/ExportDialog.h"

#include "shell/PageSetupDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

namespace {

QComboBox* ChoiceBox(QWidget* Owner, const QStringList& Texts, int Current)
{
  auto* Box = new QComboBox(Owner);
  Box->addItems(Texts);
  Box->setCurrentIndex(Current);
  return Box;
}

// The place of a count in the list "1", "2", "4": 4 gives 2 and 2 gives 1. Another count, such as
// 8, gives 0, so the dialog shows "1" and Choices returns 1. A change to the list must be made
// here too.
int IndexOfPagesPerSheet(int Count)
{
  return Count == 4 ? 2 : Count == 2 ? 1 : 0;
}

} // namespace

TExportDialog::TExportDialog(const TExportScope& Scope, const TPdfExportOptions& Start, QWidget* Owner)
  : QDialog(Owner), FScope(Scope), FStart(Start)
{
  setWindowTitle(QStringLiteral("Export PDF"));
  const int PageCount = std::max(1, Scope.FilePageCount);

  FFileChoice = new QRadioButton(QStringLiteral("&This file"), this);
  FProjectChoice = new QRadioButton(QStringLiteral("The whole &project"), this);
  // With no project this button is off and the file is chosen below, so WholeProject can be true
  // only when there are project inputs.
  FProjectChoice->setEnabled(!Scope.Project.isEmpty());
  // Two choices of two: each pair is a group of its own.
  auto* WhatGroup = new QButtonGroup(this);
  WhatGroup->addButton(FFileChoice);
  WhatGroup->addButton(FProjectChoice);
  (Scope.Project.isEmpty() ? FFileChoice : FProjectChoice)->setChecked(true);
  auto* What = new QHBoxLayout;
  What->addWidget(FFileChoice);
  What->addWidget(FProjectChoice);
  What->addStretch();

  FAllPages = new QRadioButton(QStringLiteral("&All"), this);
  FSomePages = new QRadioButton(QStringLiteral("F&rom"), this);
  auto* PagesGroup = new QButtonGroup(this);
  PagesGroup->addButton(FAllPages);
  PagesGroup->addButton(FSomePages);
  FFromPage = new QSpinBox(this);
  FToPage = new QSpinBox(this);
  for (QSpinBox* Box : {FFromPage, FToPage})
    Box->setRange(1, PageCount);
  const bool Range = Start.Pages && Start.Pages->Last != TPageRange::All().Last;
  // The boxes clamp what they are given: a range of 5 to 20 over a 12-page file shows as 5 to 12.
  FFromPage->setValue(Range ? Start.Pages->First : 1);
  FToPage->setValue(Range ? Start.Pages->Last : PageCount);
  (Range ? FSomePages : FAllPages)->setChecked(true);
  auto* Pages = new QHBoxLayout;
  Pages->addWidget(FAllPages);
  Pages->addWidget(FSomePages);
  Pages->addWidget(FFromPage);
  Pages->addWidget(new QLabel(QStringLiteral("to"), this));
  Pages->addWidget(FToPage);
  Pages->addStretch();

  FContents = new QCheckBox(QStringLiteral("A &contents page first"), this);
  FContents->setChecked(Start.Contents);
  FPagesPerSheet = ChoiceBox(this, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")},
                           IndexOfPagesPerSheet(Start.Sheets.PagesPerSheet));
  // The index is cast to TDuplex here and back in Choices, so the texts must stay in the order of
  // its values.
  FTwoSided = ChoiceBox(this, {QStringLiteral("No"), QStringLiteral("Flip on the long edge"),
                             QStringLiteral("Flip on the short edge")},
                      static_cast<int>(Start.Sheets.Duplex));
  FMonochrome = new QCheckBox(QStringLiteral("&Black and white"), this);
  FMonochrome->setChecked(Start.Monochrome);
  FSyntax = ChoiceBox(this, {QStringLiteral("Classic"), QStringLiteral("Free Pascal and Delphi")},
                    Start.Syntax == TSyntax::Modern ? 1 : 0);

  FOutput = new QLineEdit(Start.Output, this);
  FOutput->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
  auto* BrowseButton = new QPushButton(QStringLiteral("Bro&wse..."), this);
  auto* Output = new QHBoxLayout;
  Output->addWidget(FOutput, 1);
  Output->addWidget(BrowseButton);

  auto* Form = new QFormLayout;
  Form->addRow(QStringLiteral("Export:"), What);
  Form->addRow(QStringLiteral("Pages:"), Pages);
  Form->addRow(QString(), FContents);
  Form->addRow(QStringLiteral("Pages per &sheet:"), FPagesPerSheet);
  Form->addRow(QStringLiteral("Two-si&ded:"), FTwoSided);
  Form->addRow(QString(), FMonochrome);
  Form->addRow(QStringLiteral("S&yntax:"), FSyntax);
  FPaper = std::make_unique<TPaperSetupFields>(TPaperSetup{Start.Paper, Start.Margins, Start.HeaderPath}, false,
                                               *Form, this);
  // The row holds a layout, for which the form sets no buddy, so the label is made by hand to give
  // its Alt key a field to go to.
  auto* OutputLabel = new QLabel(QStringLiteral("&File:"), this);
  OutputLabel->setBuddy(FOutput);
  Form->addRow(OutputLabel, Output);

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  Buttons->addButton(QStringLiteral("&Export"), QDialogButtonBox::AcceptRole)->setDefault(true);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::accepted, this, &TExportDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &TExportDialog::reject);
  connect(BrowseButton, &QPushButton::clicked, this, &TExportDialog::Browse);
  for (QRadioButton* Button : {FFileChoice, FProjectChoice, FAllPages, FSomePages})
    connect(Button, &QRadioButton::toggled, this, &TExportDialog::UpdateEnabled);
  // Each box pushes the other so that From never passes To: with 3 to 5 shown, From set to 8 makes
  // To 8, and To then set to 2 makes From 2. The echo ends there, as a box signals only when its
  // value changes.
  connect(FFromPage, &QSpinBox::valueChanged, this, [this](int From) { FToPage->setValue(std::max(From, FToPage->value())); });
  connect(FToPage, &QSpinBox::valueChanged, this, [this](int To) { FFromPage->setValue(std::min(To, FFromPage->value())); });
  // The buttons were checked before their signals were connected, so the first state is set here.
  UpdateEnabled();
  FOutput->setFocus();
}

// Defined here, where TPaperSetupFields is a complete type; the header only declares it, and
// unique_ptr needs the whole type to delete it.
TExportDialog::~TExportDialog() = default;

bool TExportDialog::WholeProject() const
{
  return FProjectChoice->isChecked();
}

// A page range is a file's own; a project's files each start at page 1.
void TExportDialog::UpdateEnabled()
{
  // Disabled boxes keep their values, so a range comes back when the user returns to the single
  // file.
  const bool OneFile = !WholeProject();
  FAllPages->setEnabled(OneFile);
  FSomePages->setEnabled(OneFile);
  FFromPage->setEnabled(OneFile && FSomePages->isChecked());
  FToPage->setEnabled(OneFile && FSomePages->isChecked());
}

TPdfExportOptions TExportDialog::Choices() const
{
  // Starting from the copy keeps the options that have no field here, such as the font and the tab
  // width.
  TPdfExportOptions Options = FStart;
  Options.Output = OutputPath();
  Options.Inputs = WholeProject() ? FScope.Project : QStringList{FScope.File};
  // A range carried in by the copy is dropped first, so a project or "All" gives none. For a
  // 12-page file, 3 to 7 stays {3, 7}, while 3 to 12 becomes 3 to the end, since another paper
  // chosen here may change the page count.
  Options.Pages = std::nullopt;
  // The last page offered is as far as any paper goes: the end.
  if (!WholeProject() && FSomePages->isChecked())
    Options.Pages = TPageRange{FFromPage->value(), FToPage->value() == FToPage->maximum() ? TPageRange::All().Last
                                                                                          : FToPage->value()};
  Options.Contents = FContents->isChecked();
  Options.Sheets.PagesPerSheet = FPagesPerSheet->currentText().toInt();
  Options.Sheets.Duplex = static_cast<TDuplex>(FTwoSided->currentIndex());
  Options.Monochrome = FMonochrome->isChecked();
  Options.Syntax = FSyntax->currentIndex() == 1 ? TSyntax::Modern : TSyntax::Classic;
  const TPaperSetup Paper = FPaper->Setup();
  Options.Paper = Paper.Paper;
  Options.Margins = Paper.Margins;
  Options.HeaderPath = Paper.HeaderPath;
  // A project's files go on where one cannot be read; the run names them.
  Options.KeepGoing = WholeProject();
  return Options;
}

// A name typed without a folder goes beside the one offered first.
QString TExportDialog::OutputPath() const
{
  // An absolute path is returned as typed. With /docs/a.pdf offered first, "b.pdf" becomes
  // /docs/b.pdf, whatever the current directory is.
  return QDir(QFileInfo(FStart.Output).absolutePath()).absoluteFilePath(FOutput->text());
}

void TExportDialog::Browse()
{
  QFileDialog Dialog(this, QStringLiteral("Export PDF"), OutputPath());
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setNameFilters({QStringLiteral("PDF documents (*.pdf)"), QStringLiteral("All files (*)")});
  Dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
    FOutput->setText(Dialog.selectedFiles().constFirst());
}

// A typed name is checked as the file dialog would: there must be one, and
// a file already there is replaced only when the user says so.
void TExportDialog::accept()
{
  // Returning without calling QDialog::accept leaves the dialog open with its fields as they were.
  const QString Output = FOutput->text();
  if (Output.trimmed().isEmpty()) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("Type the name of the PDF file to write."));
    FOutput->setFocus();
    return;
  }
  // The same path that Choices hands over, so the file asked about is the one that is written.
  const QString Path = OutputPath();
  if (QFileInfo::exists(Path) &&
      QMessageBox::question(this, windowTitle(),
                            QStringLiteral("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(Path))) !=
        QMessageBox::Yes)
    return;
  QDialog::accept();
}
