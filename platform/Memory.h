#pragma once

#include <cstddef>

// For a run that ends when its work is done: memory freed is kept for the
// process's later allocations instead of going back to the system at
// once. A project export freed and faulted in its page buffers again and
// again; the window, which runs for long, keeps the default.
void KeepFreedMemory();
// Gives the whole pages of memory freed back to the system, from the heap
// of every thread: each keeps what was freed into it.
void ReleaseFreedMemory();
// The process's resident memory in bytes but the files it maps, which the
// system may drop and read again; 0 where it cannot be read.
std::size_t HeapResidentBytes();
