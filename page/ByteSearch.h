#pragma once

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One bit per byte of the 16 at P that is one of Wanted, the first byte in
// the lowest bit.
template <char... Wanted>
unsigned MatchMask16(const char* P)
{
#if defined(__SSE2__)
  const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
  return static_cast<unsigned>(_mm_movemask_epi8((_mm_cmpeq_epi8(Chunk, _mm_set1_epi8(Wanted)) | ...)));
#else
  unsigned Mask = 0;
  for (unsigned I = 0; I < 16; ++I)
    if (((P[I] == Wanted) || ...))
      Mask |= 1u << I;
  return Mask;
#endif
}

// One bit per byte of the 16 at P that has its high bit set (a byte of a
// character beyond ASCII), the first byte in the lowest bit.
inline unsigned HighBitMask16(const char* P)
{
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P))));
#else
  unsigned Mask = 0;
  for (unsigned I = 0; I < 16; ++I)
    if (static_cast<unsigned char>(P[I]) >= 0x80)
      Mask |= 1u << I;
  return Mask;
#endif
}

// The first byte in [From, End) that is one of Wanted, or End. The bytes
// from Begin on may be read too: when there are 16 of them, the last few
// bytes of the search are a step of 16 that ends at End.
template <char... Wanted>
const char* FindAnyOf(const char* Begin, const char* From, const char* End)
{
  const char* P = From;
  for (; End - P >= 16; P += 16)
    if (const unsigned Mask = MatchMask16<Wanted...>(P))
      return P + std::countr_zero(Mask);
  if (P == End || End - Begin < 16) {
    while (P < End && ((*P != Wanted) && ...))
      ++P;
    return P;
  }
  const char* Last = End - 16;
  const unsigned Mask = MatchMask16<Wanted...>(Last) >> (P - Last);
  return Mask != 0 ? P + std::countr_zero(Mask) : End;
}
