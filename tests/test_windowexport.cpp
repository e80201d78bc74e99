// File > Export PDF: the dialog's choices give the document the command
// line gives for the same choices, and the run off the GUI thread can be
// cancelled or fail without leaving a file behind.
#include "shell/About.h"
#include "shell/ExportDialog.h"
#include "shell/PageSetupDialog.h"
#include "shell/PagesRun.h"
#include "shell/PrintPreview.h"
#include "shell/MainForm.h"
#include "view/SourceList.h"
#include "platform/QtPrinter.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/SettingsDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives a unit long enough to fill several pages: 6 opening lines, 40 for each routine and a last
// "end.", so Unit(12) is 6 + 480 + 1 = 487 lines. The nested procedure, comment and string give
// the syntax colouring and the contents something to work on.
QByteArray Unit(int Routines)
{
  QByteArray Text = "unit Shapes;\n\ninterface\n\nimplementation\n\n";
  for (int I = 1; I <= Routines; ++I) {
    Text += "procedure Draw" + QByteArray::number(I) + "(X: Integer);\n";
    Text += "  procedure Inner;\n  begin\n    X := X + 1; { note }\n  end;\n";
    Text += "begin\n  Inner;\n  WriteLn('drawn', X);\n";
    for (int Line = 0; Line < 30; ++Line)
      Text += "  X := X * " + QByteArray::number(Line) + ";\n";
    Text += "end;\n\n";
  }
  return Text + "end.\n";
}

// A file that cannot be opened reads as empty, so callers must compare with bytes that are not
// empty to notice it.
QByteArray ReadAll(const QString& Path)
{
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// What the document says, the time it was printed aside.
QStringList Said(const TPdfText& Pdf)
{
  QStringList Lines{QStringLiteral("pages %1 size %2").arg(Pdf.Pages).arg(Pdf.PageSize)};
  // Both "9:05" and "10:20:30" become "T", so two documents made some seconds apart still agree.
  // The span's text is put in last, so a percent sign in it cannot be taken for a placeholder.
  const QRegularExpression Time(QStringLiteral("\\d{1,2}:\\d{2}(:\\d{2})?"));
  for (const TPdfSpan& Span : Pdf.Spans)
    Lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(Span.Page)
               .arg(Span.Font, Span.Color)
               .arg(Span.Flags)
               .arg(Span.X, 0, 'f', 1)
               .arg(QString(Span.Text).replace(Time, QStringLiteral("T")));
  // Outline and OutlineLevels are read side by side by one index and must be equally long.
  for (std::size_t I = 0; I < Pdf.Outline.size(); ++I)
    Lines << QStringLiteral("outline %1 %2 %3").arg(Pdf.OutlineLevels[I]).arg(Pdf.Outline[I].first).arg(Pdf.Outline[I].second);
  for (const TPdfLink& Link : Pdf.Links)
    Lines << QStringLiteral("link %1 %2 %3").arg(Link.Page).arg(Link.Target).arg(Link.Text);
  return Lines;
}

// The first line where two accounts differ, with its number; empty when
// they agree.
std::string FirstDifference(const QStringList& A, const QStringList& B)
{
  for (qsizetype I = 0; I < std::max(A.size(), B.size()); ++I)
    if (A.value(I) != B.value(I))
      return QStringLiteral("line %1: %2 | %3").arg(I).arg(A.value(I), B.value(I)).toStdString();
  return {};
}

// The text must match in full, with the ampersand of the shortcut key. Callers use the result
// unchecked, so a relabelled button has to be renamed here too. Children come back non-const even
// from a const dialog, which lets tests drive one.
template <class TWidget>
TWidget* Child(const QObject& Owner, const QString& Text)
{
  for (TWidget* Widget : Owner.findChildren<TWidget*>())
    if (Widget->text() == Text)
      return Widget;
  return nullptr;
}

// The dialog offers the last export's choices again: each case starts
// from the first of every choice, and the designed margins.
void FirstChoices(TExportDialog& Dialog)
{
  for (QComboBox* Box : Dialog.findChildren<QComboBox*>())
    Box->setCurrentIndex(0);
  for (QCheckBox* Box : Dialog.findChildren<QCheckBox*>())
    Box->setChecked(false);
  // One value goes into every margin box, which gives the designed margins only while these are
  // the same on all sides.
  for (QDoubleSpinBox* Margin : Dialog.findChildren<QDoubleSpinBox*>())
    Margin->setValue(TMargins{}.Top);
  // The choice between this file and the whole project is not reset here; the cases that pick the
  // project therefore stand last in their table.
  Child<QRadioButton>(Dialog, "&All")->setChecked(true);
}

// Pages From to To, as the user sets them in the print dialog.
void ChoosePages(QPrintDialog& Dialog, int From, int To)
{
  // These object names belong to the print dialog that Qt draws itself. To is set before From, so
  // that From is not raised while To may still be below it.
  Dialog.findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
  Dialog.findChild<QSpinBox*>(QStringLiteral("to"))->setValue(To);
  Dialog.findChild<QSpinBox*>(QStringLiteral("from"))->setValue(From);
}

class WindowExport : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The folders must exist before files are written into them; the one below gives the project a
    // file that is not at its top.
    Project = Settings.Path("project");
    QDir().mkpath(Project + "/sub");
    Shown = Settings.Write("project/shapes.pas", Unit(12));
    Settings.Write("project/sub/tools.pas", Unit(3));
    Form.show();
    QApplication::setActiveWindow(&Form);
    // Takes the place of the file dialog. Shown is read at each call, so a test can assign another
    // path and press the button again to open that file.
    Form.OpenDialog1 = [this] { return QStringList{Shown}; };
    Form.SpeedButton1Click();
  }

  // Runs Export PDF with Choose setting the dialog, Enter taking it, and
  // waits for the run; gives whether it wrote the document.
  bool ExportThroughTheWindow(const std::function<void(TExportDialog&)>& Choose)
  {
    // The key press below opens a modal dialog, so whatever answers it has to be in place first.
    // Return goes to the file name field once all choices are made.
    const TModalAnswerer<TExportDialog> Answerer([&](TExportDialog& Dialog) {
      FirstChoices(Dialog);
      Choose(Dialog);
      QTest::keyClick(Dialog.findChild<QLineEdit*>(), Qt::Key_Return);
    });
    QStringList Boxes;
    // A message box would otherwise hold up the run until the time limit. Its text is kept, and
    // after a finished run any text at all fails the test.
    const TModalAnswerer<QMessageBox> Told([&](QMessageBox& Box) {
      Boxes << Box.text();
      Box.button(QMessageBox::Ok)->click();
    });
    // The spy must exist before the run starts. Its wait() counts only signals that arrive while
    // it waits, so Finished has to come through the event loop after the key press has returned.
    QSignalSpy Finished(&Form.PagesRun(), &TPagesRun::Finished);
    // Offscreen, a dialog closed leaves no window active.
    QApplication::setActiveWindow(&Form);
    QTest::keyClick(&Form, Qt::Key_E, Qt::ControlModifier);
    if (!Finished.wait(60000))
      return false;
    EXPECT_EQ(Boxes.join('\n').toStdString(), "");
    // The signal's first argument tells whether the document was written; the second carries the
    // reason when it was not.
    return Finished.front().at(0).toBool();
  }

  TSettingsDir Settings;
  QString Project;
  QString Shown;
  TAboutBox AboutBox;
  TMainForm Form{&AboutBox, "window-export-test"};
};

// Box is a position in the order findChildren gives, so the enum below must follow the dialog's
// own order. A combo box added in the middle shifts all that come after it.
void Pick(TExportDialog& Dialog, int Box, int Index)
{
  Dialog.findChildren<QComboBox*>().at(Box)->setCurrentIndex(Index);
}

// The boxes in the dialog's order.
enum { PagesPerSheetBox, TwoSidedBox, SyntaxBox, PaperBox, HeaderPathBox };

// Top, bottom, inside and outside, in millimetres.
void SetMargins(QWidget& Dialog, const TMargins& Margins)
{
  // A failed ASSERT leaves this helper only, not the test that called it. The order of the boxes
  // is also that of --margins, so {25, 15, 30, 5} matches "25,15,30,5".
  const QList<QDoubleSpinBox*> Boxes = Dialog.findChildren<QDoubleSpinBox*>();
  ASSERT_EQ(Boxes.size(), 4);
  Boxes[0]->setValue(Margins.Top);
  Boxes[1]->setValue(Margins.Bottom);
  Boxes[2]->setValue(Margins.Inside);
  Boxes[3]->setValue(Margins.Outside);
}

TEST_F(WindowExport, ChoicesGiveWhatTheCommandLineGives)
{
  // Each case says the same thing twice, once as clicks and once as arguments. {F} stands for the
  // shown file and {P} for the project folder, whose paths are known only when the test runs.
  const struct {
    const char* Name;
    std::function<void(TExportDialog&)> Choose;
    QStringList Arguments;
  } Cases[] = {
    {"this file as it is", [](TExportDialog&) {}, {"{F}"}},
    {"a page range",
     [](TExportDialog& D) {
       Child<QRadioButton>(D, "F&rom")->setChecked(true);
       // The second spin box is To and the first is From; the upper end is raised first, as in
       // ChoosePages.
       D.findChildren<QSpinBox*>().at(1)->setValue(3);
       D.findChildren<QSpinBox*>().at(0)->setValue(2);
     },
     {"--pages", "2-3", "{F}"}},
    {"two a sheet, two-sided, black and white, Letter",
     [](TExportDialog& D) {
       // Index 0 is the default that FirstChoices sets, so index 1 is the first real change: two
       // pages a sheet, the long edge, Letter. Index 2 below means four a sheet and the short
       // edge.
       Pick(D, PagesPerSheetBox, 1);
       Pick(D, TwoSidedBox, 1);
       Pick(D, PaperBox, 1);
       Child<QCheckBox>(D, "&Black and white")->setChecked(true);
     },
     {"--nup", "2", "--duplex", "long", "--paper", "Letter", "--monochrome", "{F}"}},
    {"the modern syntax, four a sheet, short edge",
     [](TExportDialog& D) {
       Pick(D, SyntaxBox, 1);
       Pick(D, PagesPerSheetBox, 2);
       Pick(D, TwoSidedBox, 2);
     },
     {"--syntax", "modern", "--nup", "4", "--duplex", "short", "{F}"}},
    {"with a contents page", [](TExportDialog& D) { Child<QCheckBox>(D, "A &contents page first")->setChecked(true); },
     {"--toc", "{F}"}},
    {"margins mirrored on the backs, the file's name alone",
     [](TExportDialog& D) {
       // Inside and outside margins differ, 30 against 5, so a back page that is not mirrored
       // would show in the positions of its text.
       Pick(D, TwoSidedBox, 1);
       Pick(D, HeaderPathBox, 2);
       SetMargins(D, {25, 15, 30, 5});
     },
     {"--duplex", "long", "--margins", "25,15,30,5", "--header-path", "name", "{F}"}},
    {"the project folder with a contents page",
     [](TExportDialog& D) {
       Child<QRadioButton>(D, "The whole &project")->setChecked(true);
       Child<QCheckBox>(D, "A &contents page first")->setChecked(true);
     },
     {"--toc", "{P}"}},
    {"the project with paths from its folder",
     [](TExportDialog& D) {
       Child<QRadioButton>(D, "The whole &project")->setChecked(true);
       Pick(D, HeaderPathBox, 1);
     },
     {"--header-path", "relative", "{P}"}},
  };
  int Number = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (Case.Arguments.contains("{P}")) {
      // The project is opened in the background, and the dialog can offer it only once that is
      // done.
      Form.OpenProject({Project});
      ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.OpeningProject(); }, 10000));
    }
    // Number is raised here and used again on the next line, so the first pair is window-1.pdf and
    // command-1.pdf. Fresh names also keep the question about replacing a file away.
    const QString Windowed = Settings.Path(QStringLiteral("window-%1.pdf").arg(++Number));
    const QString Commanded = Settings.Path(QStringLiteral("command-%1.pdf").arg(Number));
    ASSERT_TRUE(ExportThroughTheWindow([&](TExportDialog& Dialog) {
      Case.Choose(Dialog);
      Dialog.findChild<QLineEdit*>()->setText(Windowed);
    }));
    QStringList Arguments{"--pdf", Commanded};
    // The argument is taken by copy because replace() changes it in place and the table is const.
    for (QString Argument : Case.Arguments)
      Arguments << Argument.replace("{F}", Shown).replace("{P}", this->Project);
    QProcess Program;
    Program.start(QStringLiteral(PRENTALO_BINARY), Arguments);
    ASSERT_TRUE(Program.waitForFinished(60000));
    ASSERT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();
    EXPECT_EQ(FirstDifference(Said(ReadPdf(Windowed)), Said(ReadPdf(Commanded))), "");
  }
}

// Printing to a file from the window writes what --pdf writes for the
// pages and paper chosen in the print dialog, off the GUI thread.
TEST_F(WindowExport, PrintToFileGivesTheExportOfThePagesChosen)
{
  const QString Printed = Settings.Path("printed.pdf");
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    auto* Printers = Dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* FileName = Dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(Printers && FileName);
    // Qt's dialog lists printing to a file after the real printers, so the last entry is chosen
    // whatever printers the machine has.
    Printers->setCurrentIndex(Printers->count() - 1);
    FileName->setText(Printed);
    Dialog.printer()->setPageSize(QPageSize(QPageSize::Letter));
    ChoosePages(Dialog, 2, 3);
    Dialog.accept();
  });
  QSignalSpy Finished(&Form.PagesRun(), &TPagesRun::Finished);
  // The application's printer goes back as it was, for the tests after.
  QPrinter& Device = ::Printer().Device();
  // Kept before the dialog opens, because the print run changes this shared device.
  const QString Queue = Device.printerName();
  const QPageSize Paper = Device.pageLayout().pageSize();
  Form.PrintAction->trigger();
  ASSERT_TRUE(Finished.wait(60000));
  // Output to a file is switched off first, then the queue is named. The paper goes last, so that
  // changing the printer cannot alter it afterwards.
  Device.setOutputFileName(QString());
  Device.setPrinterName(Queue);
  Device.setPageSize(Paper);
  EXPECT_TRUE(Finished.front().at(0).toBool()) << Finished.front().at(1).toString().toStdString();

  const QString Exported = Settings.Path("exported.pdf");
  QProcess Program;
  Program.start(QStringLiteral(PRENTALO_BINARY), {"--pdf", Exported, "--pages", "2-3", "--paper", "Letter", Shown});
  ASSERT_TRUE(Program.waitForFinished(60000));
  ASSERT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();
  EXPECT_EQ(FirstDifference(Said(ReadPdf(Printed)), Said(ReadPdf(Exported))), "");
}

// The dialog starts from the window's own choices, one of each pair of
// options taken.
TEST_F(WindowExport, DialogStartsFromTheWindowsChoices)
{
  Form.ModernSyntaxAction->trigger();
  Form.MonochromeAction->setChecked(true);
  // The dialog is never run; its widgets are set and Choices() is read straight from them.
  const TExportDialog Dialog({Shown, 500, {}}, Form.ExportStart(), &Form);
  EXPECT_TRUE(Child<QRadioButton>(Dialog, "&This file")->isChecked());
  EXPECT_FALSE(Child<QRadioButton>(Dialog, "The whole &project")->isEnabled());
  EXPECT_TRUE(Child<QRadioButton>(Dialog, "&All")->isChecked());
  const TPdfExportOptions Choices = Dialog.Choices();
  EXPECT_EQ(Choices.Inputs, QStringList{Shown});
  EXPECT_EQ(Choices.Syntax, TSyntax::Modern);
  EXPECT_TRUE(Choices.Monochrome);
  EXPECT_FALSE(Choices.Pages);
  EXPECT_EQ(Choices.Output, Project + "/shapes.pdf");

  // The last page offered is as far as any paper goes: up to the end.
  Child<QRadioButton>(Dialog, "F&rom")->setChecked(true);
  auto* To = Dialog.findChildren<QSpinBox*>().at(1);
  Dialog.findChildren<QSpinBox*>().at(0)->setValue(3);
  To->setValue(To->maximum());
  // Pages is an optional that was empty under All; picking the range gives it a value, so it may
  // be dereferenced here.
  EXPECT_EQ(Dialog.Choices().Pages->First, 3);
  EXPECT_EQ(Dialog.Choices().Pages->Last, TPageRange::All().Last);
}

// Page Setup serves the preview, printing and export, and is kept: the
// preview lays out as many pages as the export of the same setup, and the
// export dialog starts from it.
TEST_F(WindowExport, PageSetupLaysOutThePreviewAsThePaperAndIsKept)
{
  // Four different margins, so that two sides swapped on the way would be noticed.
  const TPaperSetup Setup{QStringLiteral("Letter"), {40, 35, 30, 25}, THeaderPath::Name};
  // Stands in for the Page Setup dialog: it gets the current setup, still the default here, and
  // what it returns is taken as the user's answer.
  Form.PaperDialog = [&](const TPaperSetup& Current) {
    EXPECT_EQ(Current, TPaperSetup{});
    return std::optional<TPaperSetup>(Setup);
  };
  Form.PageSetup();
  EXPECT_EQ(Form.PaperSetup(), Setup);
  const TPdfExportOptions Start = Form.ExportStart();
  EXPECT_EQ(Start.Paper, "Letter");
  EXPECT_EQ(Start.Margins, Setup.Margins);
  EXPECT_EQ(Start.HeaderPath, THeaderPath::Name);

  // EXPECT rather than ASSERT, since ASSERT returns nothing and this lambda must return a
  // document.
  const auto Export = [&](const QString& Name, const QStringList& Options) {
    const QString Exported = Settings.Path(Name);
    QProcess Program;
    Program.start(QStringLiteral(PRENTALO_BINARY), QStringList{"--pdf", Exported, "--paper", "Letter"} + Options + QStringList{Shown});
    EXPECT_TRUE(Program.waitForFinished(60000));
    EXPECT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();
    return ReadPdf(Exported);
  };
  const TPdfText Paper = Export("set-up.pdf", {"--margins", "40,35,30,25", "--header-path", "name"});
  EXPECT_TRUE(Paper.PageText(1).startsWith("shapes.pas ")) << Paper.PageText(1).toStdString();
  // Stays 0 if the preview never opens, which the comparison with the exported pages then catches.
  int Previewed = 0;
  {
    QPrinter& Device = ::Printer().Device();
    // Within this block Paper is the device's page size and hides the exported document of the
    // same name. Size and margins are put back because the printer is shared with other tests.
    const QPageSize Paper = Device.pageLayout().pageSize();
    const QMarginsF Margins = Device.pageLayout().margins(QPageLayout::Millimeter);
    const TModalAnswerer<TPrintPreview> Answerer([&](TPrintPreview& Preview) {
      Previewed = Preview.PageCount();
      Preview.reject();
    });
    Form.PrintPreview();
    Device.setPageSize(Paper);
    Device.setPageMargins(Margins, QPageLayout::Millimeter);
  }
  EXPECT_EQ(Previewed, Paper.Pages);
  // Wider margins than the designed ones: more pages than at 10 mm.
  EXPECT_GT(Paper.Pages, Export("designed.pdf", {}).Pages);

  Form.close();
  // Built with the same name as the first window, after that one has closed, so it has to find the
  // setup that was kept.
  TMainForm Again(&AboutBox, "window-export-test");
  Again.show();
  QApplication::processEvents();
  EXPECT_EQ(Again.PaperSetup(), Setup);
  Again.close();
}

TEST(PageSetupDialog, GivesWhatItWasGivenAndOffersThePrintersOwnPaper)
{
  // The second start has its paper in lower case, and the dialog is expected to recognise it and
  // give back "Letter". An empty name means the printer's own paper and must stay empty.
  for (const TPaperSetup& Start : {TPaperSetup{}, TPaperSetup{QStringLiteral("letter"), {1, 2, 3.5, 50}, THeaderPath::Relative}}) {
    const TPageSetupDialog Dialog(Start);
    TPaperSetup Expected = Start;
    Expected.Paper = Start.Paper.isEmpty() ? QString() : QStringLiteral("Letter");
    EXPECT_EQ(Dialog.Setup(), Expected) << Start.Paper.toStdString();
  }
  const TPageSetupDialog Dialog(TPaperSetup{});
  auto* Paper = Dialog.findChildren<QComboBox*>().at(0);
  EXPECT_EQ(Paper->currentText(), "The printer's own");
  // The first entry is A4, so the printer's own paper, shown for an empty name, sits elsewhere in
  // the list.
  Paper->setCurrentIndex(0);
  EXPECT_EQ(Dialog.Setup().Paper, "A4");
}

// Esc stops the run: the file that was there keeps its bytes, and nothing
// else is left in its folder.
TEST_F(WindowExport, EscStopsTheRunAndLeavesTheFileAsItWas)
{
  // 400000 lines keep the run busy long enough for the keys below to reach the window while pages
  // are still being drawn.
  QByteArray Long;
  for (int I = 0; I < 400000; ++I)
    Long += "x := " + QByteArray::number(I) + "; { a comment to draw }\n";
  // A folder of its own, so that the listing at the end shows nothing but the source and the
  // output.
  QDir().mkpath(Settings.Path("long"));
  Shown = Settings.Write("long/long.pas", Long);
  Form.SpeedButton1Click();
  const QString Output = Settings.Write("long/out.pdf", "%PDF-1.4\nwhat was there before\n");
  QStringList Boxes;
  // A box with several buttons is the question whether to replace the file and gets Yes; a plain
  // message gets Ok.
  const TModalAnswerer<QMessageBox> Replace([&](QMessageBox& Box) {
    Boxes << Box.text();
    Box.button(Box.buttons().size() > 1 ? QMessageBox::Yes : QMessageBox::Ok)->click();
  });
  const TModalAnswerer<TExportDialog> Answerer([&](TExportDialog& Dialog) {
    Dialog.findChild<QLineEdit*>()->setText(Output);
    Dialog.accept();
  });
  QSignalSpy Finished(&Form.PagesRun(), &TPagesRun::Finished);
  // Returns while the run goes on, which is why Running() can be checked at once.
  Form.ExportPdfFile();
  ASSERT_TRUE(Form.PagesRun().Running());
  // The window answers while the pages are drawn.
  const int Page = Form.SourceList1->Page();
  QTest::keyClick(Form.SourceList1, Qt::Key_PageDown);
  EXPECT_EQ(Form.SourceList1->Page(), Page + 1);
  QApplication::setActiveWindow(&Form);
  QTest::keyClick(&Form, Qt::Key_Escape);
  ASSERT_TRUE(Finished.wait(60000));
  // False with an empty text: nothing was written and there is no failure to report. The single
  // box counted below is the question about replacing.
  EXPECT_FALSE(Finished.front().at(0).toBool());
  EXPECT_EQ(Finished.front().at(1).toString(), QString());
  EXPECT_EQ(Boxes.size(), 1) << Boxes.join('\n').toStdString();
  EXPECT_EQ(ReadAll(Output), "%PDF-1.4\nwhat was there before\n");
  // Hidden files are listed too, so a temporary file left under a dotted name would also be found.
  EXPECT_EQ(QDir(Settings.Path("long")).entryList(QDir::Files | QDir::Hidden), QStringList({"long.pas", "out.pdf"}));
}

// A folder that is not there: the run fails naming the file, and says why.
TEST_F(WindowExport, FailureNamesTheFileAndTheReason)
{
  // The folder "missing" is never made, so the output cannot be created.
  const QString Output = Settings.Path("missing/out.pdf");
  std::optional<TSeenBox> Seen;
  const TModalAnswerer<TExportDialog> Answerer([&](TExportDialog& Dialog) {
    Dialog.findChild<QLineEdit*>()->setText(Output);
    Dialog.accept();
  });
  QSignalSpy Finished(&Form.PagesRun(), &TPagesRun::Finished);
  // The wait belongs inside the call, because the box appears only when the run has failed. Seen
  // stays empty if no box came.
  Seen = AnswerMessageBox([&] {
    Form.ExportPdfFile();
    ASSERT_TRUE(Finished.wait(60000));
  });
  ASSERT_TRUE(Seen);
  EXPECT_TRUE(Seen->Text.contains(Output)) << Seen->Text.toStdString();
  EXPECT_TRUE(Seen->Text.contains("No such file or directory")) << Seen->Text.toStdString();
  EXPECT_FALSE(QFile::exists(Output));
}

} // namespace
