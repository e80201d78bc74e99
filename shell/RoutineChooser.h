#pragma once

#include "page/Routines.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class TRoutineMatches;

// The chooser of Go to Routine: a box to type part of a name in, over the
// routines whose names hold it, nested ones named with those they are in.
// The arrow and page keys move in the list while the box keeps the focus;
// Enter takes the routine picked.
class TRoutineChooser : public QDialog {
  Q_OBJECT

public:
  TRoutineChooser(std::vector<TRoutine> Routines, QWidget* Parent);

  // The routine taken, once the chooser is accepted.
  std::optional<TRoutine> Chosen() const;

  QLineEdit* Filter;
  QListView* List;
  // Says when the list is empty, and why.
  QLabel* Status;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowMatching(const QString& Text);
  void Take();

  std::vector<TRoutine> FRoutines;
  // "Outer.Inner" for each routine.
  QStringList FNames;
  TRoutineMatches* FMatches;
  std::optional<TRoutine> FChosen;
};
