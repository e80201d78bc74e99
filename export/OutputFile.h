#pragma once

#include "platform/TemporaryFile.h"

#include <QString>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <vector>

// A file as the system knows it, whatever name reached it.
struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const TFileId&) const = default;
};

// Where an export's document goes. "-" is standard output. Any other OUT
// is written beside its target (a symbolic link's final target) under a
// temporary name and renamed onto it once complete, keeping an existing
// file's mode; on every failure the target keeps what it held.
class TOutputFile {
public:
  // Checks OUT before any page is drawn. Raises ERefused when OUT is one of
  // the inputs, an existing file that is not a PDF, not a regular file, a
  // dangling link or a terminal; EFOpenError when it cannot be written.
  TOutputFile(const QString& Out, const std::vector<TFileId>& Inputs);
  ~TOutputFile();

  int Fd() const;
  // The name messages use: OUT as given, or "standard output".
  const QString& ShownName() const { return FShownName; }
  // Puts the finished document in place; raises EFOpenError.
  void Commit();

private:
  void CheckExisting(const std::vector<TFileId>& Inputs);
  void CopyInPlace();
  void ForgetCachedTarget();
  void JoinForget();

  QString FShownName;
  QByteArray FTarget;
  bool FExists = false;
  bool FHardLinked = false;
  mode_t FMode = 0;
  uid_t FOwner = 0;
  gid_t FGroup = 0;
  std::unique_ptr<TTemporaryFile> FTemporary;
  std::thread FForget;
};
