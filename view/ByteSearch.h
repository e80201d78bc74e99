#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first byte in [P, End) that is one of Wanted, or End; 16 bytes a
// step where the processor allows.
template <char... Wanted>
const char* FindAnyOf(const char* P, const char* End)
{
#if defined(__SSE2__)
  for (; End - P >= 16; P += 16) {
    const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    const __m128i Hits = (_mm_cmpeq_epi8(Chunk, _mm_set1_epi8(Wanted)) | ...);
    if (const int Mask = _mm_movemask_epi8(Hits))
      return P + __builtin_ctz(static_cast<unsigned>(Mask));
  }
#endif
  while (P < End && ((*P != Wanted) && ...))
    ++P;
  return P;
}
