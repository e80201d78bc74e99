#pragma once

#include <QWidget>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class TSourceList;

// A bar under the page that finds text in the file shown: the search runs
// on a thread of its own, so that the window answers while it reads a
// large file; a match is marked on the screen and its page shown.
class TFindBar : public QWidget {
  Q_OBJECT

public:
  TFindBar(TSourceList* List, QWidget* Parent);
  ~TFindBar() override;

  // Shows the bar with the text selected for typing over.
  void Open();
  // Finds the next match, or the one before; opens the bar when it has no
  // text yet.
  void FindNext();
  void FindPrevious();
  // Hides the bar and the mark, and stops a search under way.
  void Close();

  QLineEdit* Edit;
  QCheckBox* MatchCase;
  QLabel* Status;

signals:
  // A search has ended, found or not.
  void Finished();

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void Find(bool Forward);
  void StopSearch();
  // Round says that the search went past an end of the file to find it.
  void Found(int Search, std::optional<std::size_t> Offset, std::size_t Length, const void* Buffer,
             const QString& Round);

  TSourceList* FList;
  std::thread FSearch;
  std::shared_ptr<std::atomic<bool>> FStop;
  bool FDone = true;
  // Counts the searches, so that the answer of one stopped late is known.
  int FSearches = 0;
  // The last match: where it starts in the shown buffer, and which buffer.
  std::optional<std::size_t> FLastOffset;
  const void* FLastBuffer = nullptr;
};
