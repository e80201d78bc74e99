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

// Reads a whole regular file. Never blocks on pipes or devices: anything but
// a regular file is refused. Raises EFOpenError, EReadError or EOutOfMemory.
TFileData ReadRegularFile(const QString& Path, std::size_t MaxSize);
