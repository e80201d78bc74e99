#include "page/LineStates.h"

#include "page/BothAtOnce.h"

namespace {

constexpr unsigned BraceBit = 1;
constexpr unsigned StringBit = 2;
constexpr int LinesPerByte = 4;
// Lines the scan does between two reports of how far it got.
constexpr int Step = 64 * 1024;

} // namespace

TLineStates::TLineStates(std::shared_ptr<const TSourceLines> Lines)
  : FLines(std::move(Lines)), FBits(static_cast<std::size_t>(FLines->Count() + LinesPerByte - 1) / LinesPerByte)
{
  if (FLines->Text().size() < LargeTextFrom)
    Scan();
  else
    FScan = StartAside([this] { Scan(); });
}

TLineStates::~TLineStates()
{
  FStop = true;
  if (FScan.joinable())
    FScan.join();
}

void TLineStates::Scan()
{
  TLexState State;
  const int Count = FLines->Count();
  for (int Begin = 0; Begin < Count && !FStop.load(std::memory_order_relaxed); Begin += Step) {
    const int End = std::min(Count, Begin + Step);
    for (int I = Begin; I < End; ++I) {
      const unsigned Bits = (State.InBraceComment ? BraceBit : 0) | (State.InString ? StringBit : 0);
      FBits[static_cast<std::size_t>(I / LinesPerByte)] |= Bits << (2 * (I % LinesPerByte));
      State = StateAfterLine(FLines->Line(I), State);
    }
    FDone.store(End, std::memory_order_release);
    FDone.notify_all();
  }
}

TLexState TLineStates::At(int LineIndex) const
{
  static const std::atomic<bool> Never{false};
  return *At(LineIndex, Never);
}

// The scan reports its progress every Step lines: a waiter sees Stop no
// later than that.
std::optional<TLexState> TLineStates::At(int LineIndex, const std::atomic<bool>& Stop) const
{
  // The scan never reaches a line the text does not have: waiting for one
  // would never end.
  if (LineIndex < 0 || LineIndex >= FLines->Count())
    return TLexState{};
  for (int Done = FDone.load(std::memory_order_acquire); LineIndex >= Done;
       Done = FDone.load(std::memory_order_acquire)) {
    if (Stop.load(std::memory_order_relaxed))
      return std::nullopt;
    FDone.wait(Done, std::memory_order_acquire);
  }
  const unsigned Bits = FBits[static_cast<std::size_t>(LineIndex / LinesPerByte)] >> (2 * (LineIndex % LinesPerByte));
  TLexState State;
  State.InBraceComment = (Bits & BraceBit) != 0;
  State.InString = (Bits & StringBit) != 0;
  return State;
}
