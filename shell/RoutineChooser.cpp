/*
 * Runs a dialog that narrows a list of routines as text is typed and keeps the one taken. Each
 * change of the text goes to the model, which stores only the positions of matching names; the
 * dialog then selects the first match. Take maps the selected row back through those positions to
 * the full list. The keyboard focus stays in the text box, and an event filter passes the list's
 * movement keys on.
 */
#include "shell/RoutineChooser.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace {

// Each routine's name with those it is nested in: "TFoo.Bar.Helper".
QStringList NestedNames(const std::vector<TRoutine>& Routines)
{
  QStringList Names;
  QStringList Enclosing;
  for (const TRoutine& Routine : Routines) {
    // Dropping the names from Depth on leaves just the enclosing ones: after TFoo, Bar and Helper
    // at depths 0, 1 and 2, a Baz at depth 1 becomes TFoo.Baz.
    Enclosing.resize(Routine.Depth);
    Enclosing << Routine.Title;
    Names << Enclosing.join(u'.');
  }
  return Names;
}

bool MovesInList(int Key)
{
  return Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown;
}

} // namespace

// The routines the list shows, by their place among all: a model, not an
// item a routine, so that a unit of many thousands lists at once.
class TRoutineMatches : public QAbstractListModel {
public:
  TRoutineMatches(const std::vector<TRoutine>& Routines, const QStringList& Names, QObject* Parent)
    : QAbstractListModel(Parent), FRoutines(Routines), FNames(Names)
  {
  }

  int rowCount(const QModelIndex& Parent) const override
  {
    return Parent.isValid() ? 0 : static_cast<int>(FShown.size());
  }
  QVariant data(const QModelIndex& Index, int Role) const override
  {
    if (Role != Qt::DisplayRole)
      return {};
    const std::size_t Routine = RoutineAt(Index.row());
    return QStringLiteral("%1  (line %2)")
      .arg(FNames[static_cast<qsizetype>(Routine)])
      .arg(FRoutines[Routine].Line + 1);
  }

  // Row must be below the rows now shown; the number returned indexes both FRoutines and FNames,
  // which run in step.
  std::size_t RoutineAt(int Row) const { return FShown[static_cast<std::size_t>(Row)]; }
  void ShowMatching(const QString& Text)
  {
    beginResetModel();
    FShown.clear();
    for (qsizetype I = 0; I < FNames.size(); ++I)
      if (FNames[I].contains(Text, Qt::CaseInsensitive))
        FShown.push_back(static_cast<std::size_t>(I));
    endResetModel();
  }

private:
  // References to the dialog's own lists, not copies: these must outlive the model and not change
  // while it is in use.
  const std::vector<TRoutine>& FRoutines;
  const QStringList& FNames;
  std::vector<std::size_t> FShown;
};

TRoutineChooser::TRoutineChooser(std::vector<TRoutine> Routines, QWidget* Parent)
  : QDialog(Parent), FRoutines(std::move(Routines)), FNames(NestedNames(FRoutines))
{
  setWindowTitle(QStringLiteral("Go to Routine"));
  Filter = new QLineEdit(this);
  Filter->setPlaceholderText(QStringLiteral("Type part of a name"));
  FMatches = new TRoutineMatches(FRoutines, FNames, this);
  List = new QListView(this);
  List->setModel(FMatches);
  List->setFocusPolicy(Qt::NoFocus);
  List->setUniformItemSizes(true);
  Status = new QLabel(this);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Filter);
  Layout->addWidget(List);
  Layout->addWidget(Status);
  Filter->installEventFilter(this);
  connect(Filter, &QLineEdit::textChanged, this, &TRoutineChooser::ShowMatching);
  connect(Filter, &QLineEdit::returnPressed, this, &TRoutineChooser::Take);
  connect(List, &QListView::activated, this, &TRoutineChooser::Take);
  // No text has changed yet, so the first fill is asked for here; an empty text is contained in
  // each name and lists them all.
  ShowMatching(QString());
  resize(420, 360);
}

std::optional<TRoutine> TRoutineChooser::Chosen() const
{
  return FChosen;
}

void TRoutineChooser::ShowMatching(const QString& Text)
{
  FMatches->ShowMatching(Text);
  // The reset dropped the current row. Selecting the first match lets Enter take it at once; with
  // no match the index is invalid and Take does nothing.
  List->setCurrentIndex(FMatches->index(0));
  Status->setText(FRoutines.empty() ? QStringLiteral("No routines in this file")
                                    : QStringLiteral("No routine's name holds \"%1\"").arg(Text));
  Status->setVisible(FMatches->rowCount(QModelIndex()) == 0);
}

void TRoutineChooser::Take()
{
  const QModelIndex Current = List->currentIndex();
  if (!Current.isValid())
    return;
  // Set before the dialog closes, and nowhere else, so Chosen stays empty after a cancel.
  FChosen = FRoutines[FMatches->RoutineAt(Current.row())];
  accept();
}

// The list's keys work from the box.
bool TRoutineChooser::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == Filter && Event->type() == QEvent::KeyPress &&
      MovesInList(static_cast<QKeyEvent*>(Event)->key())) {
    QApplication::sendEvent(List, Event);
    // The key has gone to the list, so the box must not act on it too.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
