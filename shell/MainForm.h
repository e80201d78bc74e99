#pragma once

#include "platform/Font.h"
#include "shell/PagesRun.h"
#include "export/PdfExport.h"
#include "shell/ViewSettings.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TReadAhead;
class QFileSystemWatcher;
class QFrame;
class QLabel;
class QMenu;
class QSpinBox;
class QTimer;
class QToolButton;
class QAction;
class TAboutBox;
class TBackgroundWork;
class TFindBar;
class TProjectPanel;
struct TPrintChoice;
class TProjectTree;
struct TWalkedInputs;
class TRePosApp;
class TSourceList;

// The main window: a toolbar over the source list, and the project panel
// beside it.
class TMainForm : public QMainWindow {
  Q_OBJECT

public:
  // SettingsKey names the settings; by default the executable's base name.
  // Without an About box one is made when About is first chosen.
  explicit TMainForm(TAboutBox* AboutBox, const QString& SettingsKey = QString());
  ~TMainForm() override;

  QFrame* Panel1;
  // Over the page: what of the file the page and paper leave out.
  QLabel* NoticeBar1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;
  // Beyond the designed four: print preview, tab width, wrapping.
  QToolButton* SpeedButton5;
  QSpinBox* TabWidthBox;
  QToolButton* WrapButton;
  TSourceList* SourceList1;
  TFindBar* FindBar1;
  TRePosApp* RePosApp1;
  // The files of the project open, and the panel that lists them with the
  // routines of the file shown.
  TProjectTree* ProjectFiles;
  TProjectPanel* ProjectPanel1;
  QAction* About1;
  QAction* PreviewAction;
  QAction* GoToLineAction;
  QAction* GoToRoutineAction;
  QAction* FindAction;
  QAction* FindNextAction;
  QAction* FindPreviousAction;
  QAction* WrapAction;
  QAction* OpenAction;
  QAction* OpenFolderAction;
  QAction* ProjectPanelAction;
  QAction* NextFileAction;
  QAction* PreviousFileAction;
  QAction* PrintAction;
  QAction* PrintProjectAction;
  QAction* ExportAction;
  QAction* MonochromeAction;
  // File > Pages per Sheet: 1, 2 and 4.
  std::vector<QAction*> PagesPerSheetActions;
  QAction* QuitAction;
  QAction* FontAction;
  QAction* LineNumbersAction;
  // View > Syntax: Classic and Free Pascal and Delphi.
  QAction* ClassicSyntaxAction;
  QAction* ModernSyntaxAction;
  QMenu* TabWidthMenu;
  QMenu* RecentMenu;

  // The dialogs, replaceable so that tests can answer them: the open
  // dialog returns the chosen paths (none when cancelled), the folder
  // dialog the chosen folder, the font dialog the chosen font.
  std::function<QStringList()> OpenDialog1;
  std::function<std::optional<QString>()> FolderDialog;
  std::function<std::optional<TFont>(const TFont&)> FontDialog;
  // Asks for a line number from 1 to LineCount, offering Current, and
  // gives the number typed, whatever it is: the form keeps to the lines.
  std::function<std::optional<int>(int LineCount, int Current)> LineDialog;
  // Page Setup's dialog: the setup chosen, or none when it was cancelled.
  std::function<std::optional<TPaperSetup>(const TPaperSetup& Current)> PaperDialog;

  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void About1Click();
  void PrintPreview();
  // File > Page Setup...: the paper, margins and header path of printing
  // and export, kept with the settings.
  void PageSetup();
  const TPaperSetup& PaperSetup() const { return FPaperSetup; }
  // File > Export PDF...: the dialog, then the export on a thread of its
  // own, with its progress in the status bar.
  void ExportPdfFile();
  TPagesRun& PagesRun() { return *FPagesRun; }
  // What the dialog offers first: the window's page, with the choices of
  // the last export over it.
  TPdfExportOptions ExportStart() const;
  void GoToLine();
  // Offers the routines of the file shown, and shows the one chosen.
  void GoToRoutine();
  // File > Open Folder...
  void OpenFolder();
  // Opens the files and folders named as a project, walked on a thread of
  // their own as the command line walks them; its first file is shown once
  // the walk is done. What cannot be read is said in one message; a walk
  // that finds nothing to show changes nothing.
  void OpenProject(const QStringList& Arguments);
  // Whether a project is still being walked.
  bool OpeningProject() const;
  // Shows a file of the project, from 0 in the panel's order.
  void ShowFile(int File);
  void NextFile();
  void PreviousFile();
  void OpenRecent(const QString& File);
  // The files opened last, the latest first.
  const QStringList& RecentFiles() const { return FRecent; }
  void FormShow();
  void FormClose();

  // Loads File once the window is shown, from what Ahead read of it.
  void OpenWhenShown(const QString& File, std::shared_ptr<TReadAhead> Ahead = nullptr);

  void setVisible(bool Visible) override;

protected:
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  QToolButton* SpeedButton(int Left, const QString& Picture, const QString& Hint);
  // Opens File as a project of its own.
  void Open(const QString& File, TReadAhead* Ahead = nullptr);
  // Shows File's lines; gives whether they are shown.
  bool Load(const QString& File, TReadAhead* Ahead = nullptr);
  void ProjectWalked(const QStringList& Arguments, const QString& Root, TWalkedInputs Walk);
  // The routines of the file shown, for the panel: found on a thread of
  // their own, and only while the panel shows.
  void FindShownRoutines();
  int Scaled(int Designed) const;
  void BuildMenus();
  void UpdateRecentMenu();
  TViewSettings CurrentView() const;
  // Sets the pages a sheet for printing and the menu that shows them.
  void SetPagesPerSheet(int Count);
  void LoadViewSettings();
  void SaveViewSettings();
  void Watch(const QString& File);
  void ReloadShownFile();
  // Shows the page of a line (from 0) and marks the line for a moment.
  void MarkLine(int Line);
  // Says what a NUL byte leaves out of the file shown, or nothing.
  void SayWhatIsLeftOut();
  // Shows Text in the notice bar; empty text hides it.
  void ShowNotice(const QString& Text);
  // What the status bar and the messages say of a run.
  struct TRunSaying {
    QString Doing;
    // With %1 for the target.
    QString Done;
    // The file written or the queue printed on.
    QString Target;
    bool Print = false;
    // Whether it was of the project's files rather than of the file shown.
    bool Project = false;
  };
  TPageChoices WindowPage() const;
  // Printing, the preview and export lay out the paper so.
  void SetPaperSetup(const TPaperSetup& Setup);
  // The header's text on paper for the file shown.
  QString PaperHeaderText() const;
  void PrintFromWindow();
  void PrintProject();
  void PrintChosen(const TPrintChoice& Choice, const QStringList& Inputs, bool Project);
  void StartRun(const TRunSaying& Saying, TPagesRun::TWork Work);
  void RunFinished(bool Done, const QString& Problem, const QStringList& Warnings);

  TAboutBox* FAboutBox;
  std::unique_ptr<TAboutBox> FOwnAboutBox;
  QString FSettingsKey;
  QStringList FRecent;
  QString FOpenFolder;
  QFileSystemWatcher* FWatcher;
  QTimer* FReloadTimer;
  // Ends the mark on the line gone to.
  QTimer* FLineMarkTimer;
  std::unique_ptr<TBackgroundWork> FProjectWalk;
  std::unique_ptr<TBackgroundWork> FRoutineSearch;
  // The panel's routines are not those of the file shown.
  bool FRoutinesStale = true;
  // Whether the panel showed before the project being walked.
  bool FPanelBeforeWalk = false;
  // What the project open was opened from, as the command line would name
  // it; none for a file opened alone.
  QStringList FProjectArguments;
  TPagesRun* FPagesRun;
  TRunSaying FRun;
  // The choices of the last export, offered again.
  std::optional<TPdfExportOptions> FLastExport;
  TPaperSetup FPaperSetup;
  QAction* PageSetupAction;
};
