#pragma once

#include <cstddef>
#include <memory>

// The first Size bytes of the regular file open on Fd, mapped read-only
// from the page cache: reading them copies nothing and takes no fresh
// memory. Whoever writes the file changes the bytes too; the pages a
// shrinking file no longer holds read as zeros, where they would stop the
// program with SIGBUS. Nothing when the file cannot be mapped, or Size is
// 0.
std::shared_ptr<const char[]> MapFile(int Fd, std::size_t Size);
