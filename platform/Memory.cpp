#include "platform/Memory.h"

#include <malloc.h>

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
