/*
 * Builds a dock with two trees, one over the other, and turns a choice in either into a signal.
 * The upper tree shows the file model passed in, and rows are translated to file numbers by that
 * model. The lower one gets a new item model at each SetRoutines call, with the source line stored
 * on every item, so a choice there needs no lookup. The labels are shown and hidden around these
 * steps: a reset of the file model ends the reading notice, and SetRoutines replaces the finding
 * notice.
 */
#include "shell/ProjectPanel.h"

#include "platform/FileName.h"
#include "shell/ProjectTree.h"

#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int LineRole = Qt::UserRole;

QTreeView* MakeView(QWidget* Parent, const QString& Name)
{
  auto* View = new QTreeView(Parent);
  View->setObjectName(Name);
  View->setHeaderHidden(true);
  View->setUniformRowHeights(true);
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return View;
}

// A model made whole before a view gets it: a view shown it row by row
// would lay itself out again for each.
QStandardItemModel* RoutineModel(const std::vector<TRoutine>& Routines, QObject* Parent)
{
  auto* Model = new QStandardItemModel(Parent);
  std::vector<QStandardItem*> Enclosing;
  for (const TRoutine& Routine : Routines) {
    auto* Item = new QStandardItem(VisibleText(Routine.Title));
    Item->setData(Routine.Line, LineRole);
    Item->setToolTip(QStringLiteral("%1, line %2").arg(VisibleText(Routine.Title)).arg(Routine.Line + 1));
    Item->setEditable(false);
    // Enclosing holds the chain of items down to the last one added. Cutting it to Depth leaves
    // the new item's parent at the back: after depths 0, 1, 2, a routine of depth 1 cuts three
    // entries to one and goes under the first. The min keeps a depth that skips a level from
    // growing the chain with null pointers.
    Enclosing.resize(std::min<std::size_t>(Enclosing.size(), static_cast<std::size_t>(Routine.Depth)));
    (Enclosing.empty() ? Model->invisibleRootItem() : Enclosing.back())->appendRow(Item);
    Enclosing.push_back(Item);
  }
  return Model;
}

} // namespace

TProjectPanel::TProjectPanel(TProjectTree* Files, QWidget* Parent)
  : QDockWidget(QStringLiteral("Project"), Parent), FFiles(Files)
{
  setObjectName(QStringLiteral("ProjectPanel1"));
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(0, 0, 0, 0);
  FReading = new QLabel(Body);
  FReading->setWordWrap(true);
  FReading->setMargin(4);
  FReading->hide();
  Layout->addWidget(FReading);

  auto* Split = new QSplitter(Qt::Vertical, Body);
  FileView = MakeView(Split, QStringLiteral("FileView"));
  FileView->setModel(FFiles);
  auto* Lower = new QWidget(Split);
  auto* LowerLayout = new QVBoxLayout(Lower);
  LowerLayout->setContentsMargins(0, 0, 0, 0);
  RoutineView = MakeView(Lower, QStringLiteral("RoutineView"));
  FRoutines = new QStandardItemModel(this);
  RoutineView->setModel(FRoutines);
  RoutineStatus = new QLabel(Lower);
  RoutineStatus->setMargin(4);
  RoutineStatus->setWordWrap(true);
  RoutineStatus->hide();
  LowerLayout->addWidget(RoutineView, 1);
  LowerLayout->addWidget(RoutineStatus);
  Split->addWidget(FileView);
  Split->addWidget(Lower);
  Split->setStretchFactor(0, 3);
  Split->setStretchFactor(1, 2);
  Layout->addWidget(Split, 1);
  setWidget(Body);

  const auto TakeFile = [this](const QModelIndex& Index) {
    const int File = FFiles->FileAt(Index);
    // Folders give -1 and emit nothing; a click on one is no choice of file.
    if (File >= 0)
      emit FileChosen(File);
  };
  connect(FileView, &QTreeView::clicked, this, TakeFile);
  connect(FileView, &QTreeView::activated, this, TakeFile);
  const auto TakeRoutine = [this](const QModelIndex& Index) {
    if (Index.isValid())
      emit RoutineChosen(Index.data(LineRole).toInt());
  };
  connect(RoutineView, &QTreeView::clicked, this, TakeRoutine);
  connect(RoutineView, &QTreeView::activated, this, TakeRoutine);
  // A reset makes the view forget what was expanded, so the top item is opened again here;
  // otherwise a newly read project would show as a single closed row.
  connect(FFiles, &QAbstractItemModel::modelReset, this, [this] {
    FReading->hide();
    FileView->expand(FFiles->index(0, 0));
  });
}

void TProjectPanel::RevealShown()
{
  const QModelIndex Shown = FFiles->IndexOfFile(FFiles->Shown());
  if (!Shown.isValid())
    return;
  for (QModelIndex Folder = Shown.parent(); Folder.isValid(); Folder = Folder.parent())
    FileView->expand(Folder);
  // Making the row current emits neither clicked nor activated, so revealing a file does not
  // choose it again.
  FileView->setCurrentIndex(Shown);
  FileView->scrollTo(Shown);
}

void TProjectPanel::ShowReading(const QString& What)
{
  FReading->setText(QStringLiteral("Reading %1…").arg(VisibleText(What)));
  FReading->setVisible(!What.isEmpty());
}

void TProjectPanel::SetRoutines(const std::vector<TRoutine>& Routines)
{
  // A view does not own its model, so the old one is deleted here, and only after the view has the
  // new one. Without the delete, each file shown would leave a model behind until the panel goes.
  QStandardItemModel* Before = FRoutines;
  FRoutines = RoutineModel(Routines, this);
  RoutineView->setModel(FRoutines);
  delete Before;
  // Room for the tree's arrows only where a routine has others in it.
  RoutineView->setRootIsDecorated(
    std::any_of(Routines.begin(), Routines.end(), [](const TRoutine& Routine) { return Routine.Depth > 0; }));
  RoutineView->expandAll();
  RoutineStatus->setText(QStringLiteral("No routines in this file"));
  RoutineStatus->setVisible(Routines.empty());
}

void TProjectPanel::ShowFindingRoutines()
{
  // The rows already listed stay until SetRoutines swaps the model, which also rewrites or hides
  // this text.
  RoutineStatus->setText(QStringLiteral("Finding routines…"));
  RoutineStatus->show();
}
