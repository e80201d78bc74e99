#pragma once

#include "page/Routines.h"

#include <QDockWidget>
#include <vector>

class QLabel;
class QStandardItemModel;
class QTreeView;
class TProjectTree;

// The project panel, a dock: the project's files as a tree of folders
// over the routines of the file shown, nested as they are in the file.
// Choosing a file or a routine is the window's to act on.
class TProjectPanel : public QDockWidget {
  Q_OBJECT

public:
  TProjectPanel(TProjectTree* Files, QWidget* Parent);

  QTreeView* FileView;
  QTreeView* RoutineView;
  // Under the routines: why there are none to show.
  QLabel* RoutineStatus;

  // Opens the folders down to the file shown and puts it in view.
  void RevealShown();
  // Says over the tree that What is being read; nothing, that it is done.
  void ShowReading(const QString& What);
  void SetRoutines(const std::vector<TRoutine>& Routines);
  // Says the routines of the file shown are being found.
  void ShowFindingRoutines();

signals:
  void FileChosen(int File);
  // A routine's heading starts on Line, from 0.
  void RoutineChosen(int Line);

private:
  TProjectTree* FFiles;
  QStandardItemModel* FRoutines;
  QLabel* FReading;
};
