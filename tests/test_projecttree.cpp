/*
 * Checks the tree model behind the project's file list, and the function that finds the folder a
 * set of arguments has in common. The model takes a root and a flat list of paths, nests them by
 * folder and numbers the files in the order the tree shows them, which can differ from the order
 * given. The tests flatten the tree back to text to compare it, and map numbers, indexes and paths
 * to one another in both directions. One file at most is marked as shown, and setting new files
 * clears the mark.
 */
#include "shell/ProjectTree.h"
#include "export/Run.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFont>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The tree as text: "name[child,child]", from the top item down.
QString Outline(const TProjectTree& Tree, const QModelIndex& Index)
{
  // Goes down the tree depth first. An item without children gets no brackets, so
  // "p[x[b.pas,c.pas],a.pas]" reads as p holding the folder x and the file a.pas.
  QString Text = Index.data().toString();
  QStringList Children;
  for (int Row = 0; Row < Tree.rowCount(Index); ++Row)
    Children << Outline(Tree, Tree.index(Row, 0, Index));
  return Children.isEmpty() ? Text : Text + u'[' + Children.join(u',') + u']';
}

// Folders in the order of their files' paths, files under the folder that
// holds them, and the files numbered in the tree's order.
TEST(ProjectTree, ListsFilesUnderTheirFolders)
{
  // Root and Files go in, Outline and Order must come out. Order differs from Files in the case
  // where x/c.pas comes after a.pas but moves up to join x/b.pas.
  const struct {
    const char* Name;
    QString Root;
    QStringList Files;
    QString Outline;
    QStringList Order;
  } Cases[] = {
    {"one file", "/src", {"/src/a.pas"}, "src[a.pas]", {"/src/a.pas"}},
    {"a folder's walk",
     "/fpc/compiler",
     {"/fpc/compiler/aarch64/a64att.inc", "/fpc/compiler/aarch64/cpubase.pas", "/fpc/compiler/aasmtai.pas",
      "/fpc/compiler/x86/agx86att.pas", "/fpc/compiler/x86/cpu/deep.pas", "/fpc/compiler/xyz.pas"},
     "compiler[aarch64[a64att.inc,cpubase.pas],aasmtai.pas,x86[agx86att.pas,cpu[deep.pas]],xyz.pas]",
     {"/fpc/compiler/aarch64/a64att.inc", "/fpc/compiler/aarch64/cpubase.pas", "/fpc/compiler/aasmtai.pas",
      "/fpc/compiler/x86/agx86att.pas", "/fpc/compiler/x86/cpu/deep.pas", "/fpc/compiler/xyz.pas"}},
    {"files named out of their folders' order: each folder's files together",
     "/p",
     {"/p/x/b.pas", "/p/a.pas", "/p/x/c.pas"},
     "p[x[b.pas,c.pas],a.pas]",
     {"/p/x/b.pas", "/p/x/c.pas", "/p/a.pas"}},
    {"paths given with . and ..", "/p", {"/p/./q/../a.pas", "/p/q//b.pas"}, "p[a.pas,q[b.pas]]",
     {"/p/./q/../a.pas", "/p/q//b.pas"}},
    {"the root of the file system", "/", {"/a.pas", "/usr/b.pas"}, "/[a.pas,usr[b.pas]]", {"/a.pas", "/usr/b.pas"}},
    {"wide, right-to-left and control characters",
     "/p",
     {QString::fromUtf8("/p/漢字/ملف.pas"), "/p/new\nline.pas"},
     QString::fromUtf8("p[漢字[ملف.pas],new\\nline.pas]"),
     {QString::fromUtf8("/p/漢字/ملف.pas"), "/p/new\nline.pas"}},
  };
  for (const auto& [Name, Root, Files, Expected, Order] : Cases) {
    TProjectTree Tree;
    // Attached while the tree is still empty, so it watches the change that SetFiles makes. Fatal
    // ends the run at the first breach of the model's rules.
    QAbstractItemModelTester Tester(&Tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Tree.SetFiles(Root, Files);
    EXPECT_EQ(Outline(Tree, Tree.index(0, 0)), Expected) << Name;
    EXPECT_EQ(Tree.Files(), Order) << Name;
    // Numbers, indexes and paths must agree both ways, with paths looked up as they were given,
    // dots included.
    for (int File = 0; File < Tree.FileCount(); ++File) {
      EXPECT_EQ(Tree.FileAt(Tree.IndexOfFile(File)), File) << Name;
      EXPECT_EQ(Tree.FileOfPath(Order[File]), File) << Name;
      EXPECT_EQ(Tree.IndexOfFile(File).data(Qt::ToolTipRole).toString().contains(u'\n'), false) << Name;
    }
    EXPECT_EQ(Tree.FileAt(Tree.index(0, 0)), -1) << Name << ": the top item is a folder";
  }
}

TEST(ProjectTree, MarksTheFileShownInBold)
{
  TProjectTree Tree;
  Tree.SetFiles("/p", {"/p/a.pas", "/p/q/b.pas", "/p/q/c.pas"});
  // Created after the files are set, so it counts only the changes that marking makes.
  QSignalSpy Changed(&Tree, &QAbstractItemModel::dataChanged);
  const auto Bold = [&](int File) {
    const QVariant Font = Tree.IndexOfFile(File).data(Qt::FontRole);
    return Font.isValid() && Font.value<QFont>().bold();
  };
  EXPECT_EQ(Tree.Shown(), -1);
  Tree.SetShown(1);
  EXPECT_TRUE(Bold(1));
  EXPECT_FALSE(Bold(0));
  Tree.SetShown(2);
  EXPECT_FALSE(Bold(1));
  EXPECT_TRUE(Bold(2));
  // The first mark changes one item, as nothing was marked before. Moving it from 1 to 2 changes
  // two, which makes three.
  EXPECT_EQ(Changed.count(), 3) << "the file marked, then the one left and the one marked";
  Tree.SetShown(7);
  EXPECT_EQ(Tree.Shown(), -1) << "past the files: none is shown";
  Tree.SetFiles("/p", {"/p/z.pas"});
  EXPECT_EQ(Tree.Shown(), -1) << "new files: none is shown yet";
}

TEST(ProjectTree, ProjectFolderHoldsEveryArgument)
{
  const QString Here = QDir::currentPath();
  // The folder is found by whole names: "/nowhere/ab" and "/nowhere/abc" share more letters than
  // "/nowhere", but no deeper folder. A relative path counts from the current folder.
  const struct {
    QStringList Arguments;
    QString Folder;
  } Cases[] = {
    {{"/usr/share/fpcsrc"}, "/usr/share/fpcsrc"},
    {{"/usr/share/fpcsrc/"}, "/usr/share/fpcsrc"},
    {{"/nowhere/a.pas", "/nowhere/b.pas"}, "/nowhere"},
    {{"/nowhere/x/a.pas", "/nowhere/y/z/b.pas"}, "/nowhere"},
    {{"/nowhere/ab/a.pas", "/nowhere/abc/b.pas"}, "/nowhere"},
    {{"/a.pas", "/nowhere/b.pas"}, "/"},
    {{"a.pas"}, Here},
    {{"/nowhere/x/../a.pas"}, "/nowhere"},
  };
  for (const auto& [Arguments, Folder] : Cases)
    EXPECT_EQ(ProjectFolder(Arguments), Folder) << Arguments.join(' ').toStdString();
}

} // namespace
