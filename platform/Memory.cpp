#include "platform/Memory.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

void KeepFreedMemory()
{
  // A freed block at the top of a heap is handed back only beyond this.
  constexpr int TrimThreshold = 256 << 20;
  mallopt(M_TRIM_THRESHOLD, TrimThreshold);
}

void ReleaseFreedMemory()
{
  malloc_trim(0);
}

std::size_t HeapResidentBytes()
{
  std::FILE* const Statm = std::fopen("/proc/self/statm", "re");
  if (!Statm)
    return 0;
  unsigned long Size = 0;
  unsigned long Resident = 0;
  unsigned long Shared = 0;
  const bool Read = std::fscanf(Statm, "%lu %lu %lu", &Size, &Resident, &Shared) == 3 && Shared <= Resident;
  std::fclose(Statm);
  return Read ? (Resident - Shared) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}
