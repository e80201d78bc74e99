#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <vector>

// The files of a project as a tree of folders: one top item, the folder
// that holds them all, then its folders and files, each folder's entries
// in the order of its files' paths. The file shown is in bold. A model
// only: views of it are the window's.
class TProjectTree : public QAbstractItemModel {
  Q_OBJECT

public:
  explicit TProjectTree(QObject* Parent = nullptr);

  // Shows Files under Root, the folder that holds them; the shown file is
  // none until SetShown.
  void SetFiles(const QString& Root, const QStringList& Files);
  const QString& Root() const { return FRoot; }
  // The files in the tree's order, from the top down: the order of next
  // and previous file.
  const QStringList& Files() const { return FFiles; }
  int FileCount() const { return static_cast<int>(FFiles.size()); }

  // The file shown, from 0, or -1.
  int Shown() const { return FShown; }
  void SetShown(int File);
  // The place of a file, of the file a path names (-1 when it is none of
  // them), and the file at a place (-1 for a folder).
  QModelIndex IndexOfFile(int File) const;
  int FileOfPath(const QString& Path) const;
  int FileAt(const QModelIndex& Index) const;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& Index) const override;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

private:
  struct TNode {
    QString Name;
    int Parent = -1;
    // Its place among its parent's children.
    int Row = 0;
    // The file it is, or -1 for a folder.
    int File = -1;
    std::vector<int> Children;
  };
  int AddNode(int Parent, const QString& Name, int File);
  int ChildFolder(int Parent, const QString& Name);
  QModelIndex IndexOfNode(int Node) const;
  QString FolderPath(int Node) const;
  // Files in the tree's order, from the node down.
  void ListFiles(int Node, std::vector<int>& Order) const;

  QString FRoot;
  QStringList FFiles;
  std::vector<TNode> FNodes;
  // The node of each file.
  std::vector<int> FFileNodes;
  int FShown = -1;
};

