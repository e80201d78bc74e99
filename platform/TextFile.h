#pragma once

#include <QString>
#include <cstddef>
#include <memory>

enum class TFileKind { Missing, Directory, Regular, Special };

// What a path names, following symbolic links.
TFileKind FileKind(const QString& Path);

// The system's words for why Path names no file: what looking it up gives
// ("No such file or directory", "Not a directory"), or "Is a directory"
// for a folder; empty when it names a file.
QString MissingReason(const QString& Path);

// The system's words for why File cannot be written: what opening it for
// writing gives, or, when it is not there, why the nearest folder above it
// takes no new file; empty when nothing stands in the way.
QString UnwritableReason(const QString& File);

struct TFileData {
  std::unique_ptr<char[]> Bytes;
  std::size_t Size = 0;
};

// Asks for huge pages under a large buffer that is about to be filled: a
// pass over a file of many megabytes then takes a page-table walk every 2 MB
// rather than every 4 KB. Only the whole huge pages inside the buffer count.
void AdviseHugePages(void* Data, std::size_t Size);

// A regular file open for reading. Never blocks on pipes or devices:
// anything but a regular file is refused.
class TRegularFile {
public:
  // Raises EFOpenError, or EOutOfMemory for a file larger than MaxSize.
  TRegularFile(const QString& Path, std::size_t MaxSize);
  ~TRegularFile();
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  // The size when it was opened: it may grow or shrink while it is read.
  std::size_t Size() const { return FSize; }
  // Reads Count bytes from Offset into Into, fewer only at the file's end;
  // safe on several threads at once. Raises EReadError.
  std::size_t ReadAt(char* Into, std::size_t Count, std::size_t Offset) const;
  // Reads the whole file, up to its end however it changed. Raises
  // EReadError or EOutOfMemory.
  TFileData ReadAll() const;
  // Room for Size bytes and one more. Raises EOutOfMemory.
  TFileData Room(std::size_t Size) const;
  // The file's first Size() bytes mapped read-only (see MapFile), or
  // nothing.
  std::shared_ptr<const char[]> Map() const;

private:
  QString FPath;
  std::size_t FMaxSize;
  int FFd = -1;
  std::size_t FSize = 0;
};

// Reads a whole regular file. Raises EFOpenError, EReadError or
// EOutOfMemory.
TFileData ReadRegularFile(const QString& Path, std::size_t MaxSize);
