// Finding text in a file: Boyer-Moore-Horspool over the raw bytes, with
// ASCII case folding when asked, a step of a few megabytes at a time.
#include "view/Find.h"

#include <QList>
#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr std::size_t Step = std::size_t{4} << 20;

unsigned char Fold(unsigned char Ch)
{
  return Ch >= 'A' && Ch <= 'Z' ? static_cast<unsigned char>(Ch + 32) : Ch;
}

// The first match in [Begin, End) of the pattern [PBegin, PEnd): its
// distance from Begin, or End - Begin. Random-access iterators over
// unsigned char, so that reversed text searches backward.
template <class It>
std::size_t Horspool(It Begin, It End, It PBegin, It PEnd, bool MatchCase)
{
  const auto Length = static_cast<std::size_t>(End - Begin);
  const auto M = static_cast<std::size_t>(PEnd - PBegin);
  if (M == 0 || M > Length)
    return Length;
  const auto Same = [MatchCase](unsigned char A, unsigned char B) { return MatchCase ? A == B : Fold(A) == Fold(B); };
  std::array<std::size_t, 256> Skip;
  Skip.fill(M);
  for (std::size_t I = 0; I + 1 < M; ++I) {
    const unsigned char Ch = PBegin[static_cast<std::ptrdiff_t>(I)];
    Skip[Ch] = M - 1 - I;
    if (!MatchCase) {
      Skip[Fold(Ch)] = M - 1 - I;
      if (Ch >= 'a' && Ch <= 'z')
        Skip[Ch - 32u] = M - 1 - I;
    }
  }
  for (std::size_t At = 0; At + M <= Length;) {
    std::size_t J = M - 1;
    while (Same(Begin[static_cast<std::ptrdiff_t>(At + J)], PBegin[static_cast<std::ptrdiff_t>(J)])) {
      if (J == 0)
        return At;
      --J;
    }
    At += Skip[Begin[static_cast<std::ptrdiff_t>(At + M - 1)]];
  }
  return Length;
}

struct TSearch {
  const unsigned char* Text;
  std::size_t Size;
  const unsigned char* Pattern;
  std::size_t M;
  bool MatchCase;

  // The first match that starts in [Begin, End).
  std::optional<std::size_t> First(std::size_t Begin, std::size_t End) const
  {
    const std::size_t Last = std::min(Size, End + M - 1);
    const std::size_t Found = Horspool(Text + Begin, Text + Last, Pattern, Pattern + M, MatchCase);
    if (Begin + Found < End && Begin + Found + M <= Last)
      return Begin + Found;
    return std::nullopt;
  }

  // The last match that starts in [Begin, End).
  std::optional<std::size_t> LastOf(std::size_t Begin, std::size_t End) const
  {
    const std::size_t Last = std::min(Size, End + M - 1);
    using TBack = std::reverse_iterator<const unsigned char*>;
    const std::size_t Found =
      Horspool(TBack(Text + Last), TBack(Text + Begin), TBack(Pattern + M), TBack(Pattern), MatchCase);
    if (Found + M > Last - Begin)
      return std::nullopt;
    const std::size_t Start = Last - Found - M;
    if (Start < End)
      return Start;
    return std::nullopt;
  }
};

bool Stopped(const std::atomic<bool>* Stop)
{
  return Stop && Stop->load(std::memory_order_relaxed);
}

} // namespace

std::optional<std::string> EncodeForSearch(QStringView Text, TTextEncoding Encoding)
{
  if (Encoding == TTextEncoding::Utf8)
    return Text.toUtf8().toStdString();
  std::string Bytes;
  for (const char32_t Ch : Text.toUcs4()) {
    int Byte = 0;
    while (Byte < 256 && Windows1252ToUnicode(static_cast<unsigned char>(Byte)) != Ch)
      ++Byte;
    if (Byte == 256)
      return std::nullopt;
    Bytes.push_back(static_cast<char>(Byte));
  }
  return Bytes;
}

std::optional<std::size_t> FindInText(std::string_view Text, std::string_view Pattern, std::size_t From, bool Forward,
                                      bool MatchCase, const std::atomic<bool>* Stop)
{
  if (Pattern.empty() || Pattern.size() > Text.size())
    return std::nullopt;
  const TSearch Search{reinterpret_cast<const unsigned char*>(Text.data()), Text.size(),
                       reinterpret_cast<const unsigned char*>(Pattern.data()), Pattern.size(), MatchCase};
  From = std::min(From, Text.size());
  if (Forward) {
    // From on, then from the start up to From.
    for (const auto& [Begin, End] : {std::pair{From, Text.size()}, std::pair{std::size_t{0}, From}})
      for (std::size_t At = Begin; At < End; At += Step) {
        if (Stopped(Stop))
          return std::nullopt;
        if (const auto Found = Search.First(At, std::min(End, At + Step)))
          return Found;
      }
    return std::nullopt;
  }
  // Before From, nearest first, then from the end down to From.
  for (const auto& [Begin, End] : {std::pair{std::size_t{0}, From}, std::pair{From, Text.size()}})
    for (std::size_t To = End; To > Begin;) {
      if (Stopped(Stop))
        return std::nullopt;
      const std::size_t At = To - std::min(Step, To - Begin);
      if (const auto Found = Search.LastOf(At, To))
        return Found;
      To = At;
    }
  return std::nullopt;
}
