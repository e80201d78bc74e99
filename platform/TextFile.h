#pragma once

#include <QString>
#include <cstddef>
#include <memory>

enum class TFileKind { Missing, Directory, Regular, Special };

// What a path names, following symbolic links.
TFileKind FileKind(const QString& Path);

struct TFileData {
  std::unique_ptr<char[]> Bytes;
  std::size_t Size = 0;
};

// Asks for huge pages under a large buffer that is about to be filled: a
// pass over a file of many megabytes then takes a page-table walk every 2 MB
// rather than every 4 KB. Only the whole huge pages inside the buffer count.
void AdviseHugePages(void* Data, std::size_t Size);

// Reads a whole regular file. Never blocks on pipes or devices: anything but
// a regular file is refused. Raises EFOpenError, EReadError or EOutOfMemory.
TFileData ReadRegularFile(const QString& Path, std::size_t MaxSize);
