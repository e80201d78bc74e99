/*
 * Turns a flat list of paths into a tree and serves it to Qt's views. Nodes live in one vector and
 * name each other by position, with the top folder at 0; a model index carries that position as
 * its internal id. SetFiles rebuilds everything inside a model reset, then renumbers the files
 * from the top of the tree down. File numbers and node numbers are therefore different things,
 * joined by FFileNodes one way and TNode::File the other. Both hold only until the next SetFiles.
 */
#include "shell/ProjectTree.h"

#include "platform/FileName.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHash>

namespace {

QString Absolute(const QString& Path)
{
  return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

// The path's names from below Root on; a path outside Root keeps all its
// names.
QStringList NamesBelow(const QString& Root, const QString& Path)
{
  const QString Full = Absolute(Path);
  // The slash keeps a sibling with a longer name out: with Root /a/b, /a/b/c/d.pas gives c and
  // d.pas, but /a/bc/d.pas does not count as below it. Root is compared as given, so it must
  // already be absolute and clean.
  const QString Prefix = Root.endsWith(u'/') ? Root : Root + u'/';
  const QString Below = Full.startsWith(Prefix) ? Full.mid(Prefix.size()) : Full;
  return Below.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

TProjectTree::TProjectTree(QObject* Parent) : QAbstractItemModel(Parent) {}

void TProjectTree::SetFiles(const QString& Root, const QStringList& Files)
{
  beginResetModel();
  FRoot = Root;
  FNodes.clear();
  FShown = -1;
  const QString RootName = QFileInfo(Root).fileName();
  AddNode(-1, RootName.isEmpty() ? Root : RootName, -1);
  std::vector<int> Nodes;
  Nodes.reserve(static_cast<std::size_t>(Files.size()));
  // Keyed by parent node and name, so that folders of the same name in different places stay
  // apart.
  QHash<QPair<int, QString>, int> Folders;
  for (qsizetype File = 0; File < Files.size(); ++File) {
    QStringList Names = NamesBelow(Root, Files[File]);
    const QString Name = Names.isEmpty() ? Files[File] : Names.takeLast();
    int Folder = 0;
    for (const QString& Step : Names) {
      const auto Key = qMakePair(Folder, Step);
      auto Found = Folders.find(Key);
      if (Found == Folders.end())
        Found = Folders.insert(Key, AddNode(Folder, Step, -1));
      Folder = *Found;
    }
    Nodes.push_back(AddNode(Folder, Name, static_cast<int>(File)));
  }
  // Numbered again in the tree's order.
  std::vector<int> Order;
  // Until here each node's File is its place in the list given. For x/a, b, x/c the walk yields 0,
  // 2, 1, because x and all it holds come before b; so x/c becomes file 1 and b file 2.
  ListFiles(0, Order);
  FFiles.clear();
  FFileNodes.clear();
  for (const int Given : Order) {
    const int Node = Nodes[static_cast<std::size_t>(Given)];
    FNodes[static_cast<std::size_t>(Node)].File = static_cast<int>(FFiles.size());
    FFiles << Files[Given];
    FFileNodes.push_back(Node);
  }
  endResetModel();
}

int TProjectTree::AddNode(int Parent, const QString& Name, int File)
{
  const int Node = static_cast<int>(FNodes.size());
  TNode Added;
  Added.Name = Name;
  Added.Parent = Parent;
  Added.File = File;
  if (Parent >= 0) {
    std::vector<int>& Siblings = FNodes[static_cast<std::size_t>(Parent)].Children;
    Added.Row = static_cast<int>(Siblings.size());
    // The parent's list must be finished with before the push below, which can move all nodes and
    // leave Siblings dangling.
    Siblings.push_back(Node);
  }
  FNodes.push_back(std::move(Added));
  return Node;
}

void TProjectTree::ListFiles(int Node, std::vector<int>& Order) const
{
  const TNode& Here = FNodes[static_cast<std::size_t>(Node)];
  if (Here.File >= 0)
    Order.push_back(Here.File);
  for (const int Child : Here.Children)
    ListFiles(Child, Order);
}

void TProjectTree::SetShown(int File)
{
  const int Before = FShown;
  FShown = File >= 0 && File < FileCount() ? File : -1;
  // Both the row that loses the bold font and the one that gains it must be repainted.
  for (const int Changed : {Before, FShown})
    if (Changed >= 0) {
      const QModelIndex Place = IndexOfFile(Changed);
      emit dataChanged(Place, Place, {Qt::FontRole});
    }
}

QString TProjectTree::FolderPath(int Node) const
{
  QStringList Names;
  for (; Node > 0; Node = FNodes[static_cast<std::size_t>(Node)].Parent)
    Names.prepend(FNodes[static_cast<std::size_t>(Node)].Name);
  // A root of / is replaced by an empty first name, so that joining gives /etc and not //etc. With
  // no names below it, the root itself is returned.
  Names.prepend(FRoot == u'/' ? QString() : FRoot);
  return Names.size() == 1 ? FRoot : Names.join(u'/');
}

QModelIndex TProjectTree::IndexOfNode(int Node) const
{
  if (Node < 0 || Node >= static_cast<int>(FNodes.size()))
    return {};
  // The id is a position, not a pointer, so it stays right when the vector grows.
  return createIndex(FNodes[static_cast<std::size_t>(Node)].Row, 0, static_cast<quintptr>(Node));
}

QModelIndex TProjectTree::IndexOfFile(int File) const
{
  if (File < 0 || File >= FileCount())
    return {};
  return IndexOfNode(FFileNodes[static_cast<std::size_t>(File)]);
}

int TProjectTree::FileOfPath(const QString& Path) const
{
  return static_cast<int>(FFiles.indexOf(Path));
}

int TProjectTree::FileAt(const QModelIndex& Index) const
{
  if (!Index.isValid() || Index.model() != this)
    return -1;
  return FNodes[static_cast<std::size_t>(Index.internalId())].File;
}

QModelIndex TProjectTree::index(int Row, int Column, const QModelIndex& Parent) const
{
  if (Column != 0 || Row < 0 || FNodes.empty())
    return {};
  // The top folder is the only row without a parent; its own Parent of -1 makes parent() return an
  // invalid index, which ends a walk upwards.
  if (!Parent.isValid())
    return Row == 0 ? IndexOfNode(0) : QModelIndex();
  const std::vector<int>& Children = FNodes[static_cast<std::size_t>(Parent.internalId())].Children;
  if (Row >= static_cast<int>(Children.size()))
    return {};
  return IndexOfNode(Children[static_cast<std::size_t>(Row)]);
}

QModelIndex TProjectTree::parent(const QModelIndex& Index) const
{
  if (!Index.isValid())
    return {};
  return IndexOfNode(FNodes[static_cast<std::size_t>(Index.internalId())].Parent);
}

int TProjectTree::rowCount(const QModelIndex& Parent) const
{
  if (!Parent.isValid())
    return FNodes.empty() ? 0 : 1;
  if (Parent.column() != 0)
    return 0;
  return static_cast<int>(FNodes[static_cast<std::size_t>(Parent.internalId())].Children.size());
}

int TProjectTree::columnCount(const QModelIndex&) const
{
  return 1;
}

QVariant TProjectTree::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid())
    return {};
  const TNode& Node = FNodes[static_cast<std::size_t>(Index.internalId())];
  switch (Role) {
  case Qt::DisplayRole:
    return VisibleText(Node.Name);
  case Qt::ToolTipRole:
    return VisibleText(Node.File >= 0 ? FFiles[Node.File] : FolderPath(static_cast<int>(Index.internalId())));
  case Qt::FontRole:
    if (Node.File >= 0 && Node.File == FShown) {
      QFont Bold;
      Bold.setBold(true);
      return Bold;
    }
    return {};
  default:
    return {};
  }
}
