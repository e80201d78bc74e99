#include "shell/RoutineChooser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Each routine's name with those it is nested in: "TFoo.Bar.Helper".
QStringList NestedNames(const std::vector<TRoutine>& Routines)
{
  QStringList Names;
  QStringList Enclosing;
  for (const TRoutine& Routine : Routines) {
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

TRoutineChooser::TRoutineChooser(std::vector<TRoutine> Routines, QWidget* Parent)
  : QDialog(Parent), FRoutines(std::move(Routines)), FNames(NestedNames(FRoutines))
{
  setWindowTitle(QStringLiteral("Go to Routine"));
  Filter = new QLineEdit(this);
  Filter->setPlaceholderText(QStringLiteral("Type part of a name"));
  List = new QListWidget(this);
  List->setFocusPolicy(Qt::NoFocus);
  // A large unit lists thousands.
  List->setUniformItemSizes(true);
  Status = new QLabel(this);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Filter);
  Layout->addWidget(List);
  Layout->addWidget(Status);
  Filter->installEventFilter(this);
  connect(Filter, &QLineEdit::textChanged, this, &TRoutineChooser::ShowMatching);
  connect(Filter, &QLineEdit::returnPressed, this, &TRoutineChooser::Take);
  connect(List, &QListWidget::itemActivated, this, &TRoutineChooser::Take);
  ShowMatching(QString());
  resize(420, 360);
}

std::optional<TRoutine> TRoutineChooser::Chosen() const
{
  return FChosen;
}

void TRoutineChooser::ShowMatching(const QString& Text)
{
  List->clear();
  for (std::size_t I = 0; I < FRoutines.size(); ++I) {
    const QString& Name = FNames[static_cast<qsizetype>(I)];
    if (!Name.contains(Text, Qt::CaseInsensitive))
      continue;
    auto* Item = new QListWidgetItem(QStringLiteral("%1  (line %2)").arg(Name).arg(FRoutines[I].Line + 1), List);
    Item->setData(Qt::UserRole, static_cast<qulonglong>(I));
  }
  List->setCurrentRow(0);
  Status->setText(FRoutines.empty() ? QStringLiteral("No routines in this file")
                                    : QStringLiteral("No routine's name holds \"%1\"").arg(Text));
  Status->setVisible(List->count() == 0);
}

void TRoutineChooser::Take()
{
  const QListWidgetItem* Item = List->currentItem();
  if (!Item)
    return;
  FChosen = FRoutines[Item->data(Qt::UserRole).toULongLong()];
  accept();
}

// The list's keys work from the box.
bool TRoutineChooser::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == Filter && Event->type() == QEvent::KeyPress &&
      MovesInList(static_cast<QKeyEvent*>(Event)->key())) {
    QApplication::sendEvent(List, Event);
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
