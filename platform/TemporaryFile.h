#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>

// Removes the temporary files alive at the time, then ends the program as
// the signal would, on every signal that ends a program by default (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, a fault, ...). A signal the
// caller ignores stays ignored, and one that has a handler already (a
// sanitizer's) keeps it. SIGPIPE is ignored: a closed pipe shows as a
// failed write instead. Call once, before the work starts.
void InstallSignalCleanup();
// Those signals, to hold back while a file must not be left half written.
sigset_t EndingSignals();

// A new file in Folder under a short hidden name, open for writing and
// private to its owner. It is removed when the object goes, and by the
// signals above, unless it was renamed onto its target first.
class TTemporaryFile {
public:
  // Raises EFOpenError naming ShownTarget, with the system's reason.
  TTemporaryFile(const QByteArray& Folder, const QString& ShownTarget);
  ~TTemporaryFile();
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  int Fd() const { return FFd; }
  // Empties the file, to be written again from its start; raises
  // EFOpenError.
  void Empty();
  const QByteArray& Path() const { return FPath; }
  // Closes the file and renames it onto Target; raises EFOpenError.
  void RenameTo(const QByteArray& Target);

private:
  void Forget();

  QString FShownTarget;
  QByteArray FPath;
  int FFd = -1;
  int FSlot = -1;
};
