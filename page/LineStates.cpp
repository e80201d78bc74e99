/*
 * Lexes a text from its first line on and keeps the state each line starts in, packed small, so
 * that a line can be lexed later without those before it. The constructor sizes the store and runs
 * Scan, in place or on a thread. Scan fills the store and moves FDone forward; At waits on FDone
 * before it unpacks. Entries below FDone are not written again, so readers need no lock.
 */
#include "page/LineStates.h"

#include "page/BothAtOnce.h"

namespace {

constexpr unsigned BraceBit = 1;
constexpr unsigned StringBit = 2;
constexpr int LinesPerByte = 4;
// Lines the scan does between two reports of how far it got.
constexpr int Step = 64 * 1024;

// What a line can start in under the Free Pascal and Delphi syntax.
enum class TWhere : unsigned { Code, Brace, BraceDirective, Paren, ParenDirective, MultiString };

std::uint16_t Pack(const TLexState& State)
{
  TWhere Where = TWhere::Code;
  if (State.InBraceComment)
    Where = State.InDirective ? TWhere::BraceDirective : TWhere::Brace;
  else if (State.InParenComment)
    Where = State.InDirective ? TWhere::ParenDirective : TWhere::Paren;
  else if (State.InMultiString)
    Where = TWhere::MultiString;
  // From the low end: three bits for Where, one for InAsm, four for Context, two each for Nesting,
  // Bodies and Prev. ParenDirective (4) with InAsm (8) and Nesting 2 (512) gives 524. Nothing is
  // masked here, so a larger value would spill into the next field, and Unpack must use the same
  // shifts.
  return static_cast<std::uint16_t>(static_cast<unsigned>(Where) | (State.InAsm ? 8u : 0u) |
                                    static_cast<unsigned>(State.Context) << 4 | unsigned{State.Nesting} << 8 |
                                    unsigned{State.Bodies} << 10 | static_cast<unsigned>(State.Prev) << 12);
}

TLexState Unpack(std::uint16_t Bits)
{
  const auto Where = static_cast<TWhere>(Bits & 7u);
  TLexState State;
  State.InBraceComment = Where == TWhere::Brace || Where == TWhere::BraceDirective;
  State.InParenComment = Where == TWhere::Paren || Where == TWhere::ParenDirective;
  State.InDirective = Where == TWhere::BraceDirective || Where == TWhere::ParenDirective;
  State.InMultiString = Where == TWhere::MultiString;
  // Step has no bits of its own: it is rebuilt from the multi-line string alone.
  State.Step = State.InMultiString ? TLexStep::LineStart : TLexStep::None;
  State.InAsm = (Bits & 8u) != 0;
  State.Context = static_cast<TLexContext>(Bits >> 4 & 15u);
  State.Nesting = static_cast<unsigned char>(Bits >> 8 & 3u);
  State.Bodies = static_cast<unsigned char>(Bits >> 10 & 3u);
  State.Prev = static_cast<TLexPrev>(Bits >> 12 & 3u);
  return State;
}

} // namespace

TLineStates::TLineStates(std::shared_ptr<const TSourceLines> Lines, TSyntax Syntax)
  : FLines(std::move(Lines)), FSyntax(Syntax)
{
  const auto Count = static_cast<std::size_t>(FLines->Count());
  // Sized in full before the scan starts, as Scan writes in place; five Classic lines take (5 + 3)
  // / 4 = 2 bytes.
  if (Syntax == TSyntax::Modern)
    FPacked.resize(Count);
  else
    FBits.resize((Count + LinesPerByte - 1) / LinesPerByte);
  const auto Run = [this] { FSyntax == TSyntax::Modern ? Scan<TSyntax::Modern>() : Scan<TSyntax::Classic>(); };
  if (FLines->Text().size() < LargeTextFrom)
    Run();
  else
    FScan = StartAside(Run);
}

TLineStates::~TLineStates()
{
  FStop = true;
  if (FScan.joinable())
    FScan.join();
}

template <TSyntax Syntax>
void TLineStates::Scan()
{
  TLexState State;
  const int Count = FLines->Count();
  for (int Begin = 0; Begin < Count && !FStop.load(std::memory_order_relaxed); Begin += Step) {
    const int End = std::min(Count, Begin + Step);
    for (int I = Begin; I < End; ++I) {
      if constexpr (Syntax == TSyntax::Modern) {
        FPacked[static_cast<std::size_t>(I)] = Pack(State);
      } else {
        const unsigned Bits = (State.InBraceComment ? BraceBit : 0) | (State.InString ? StringBit : 0);
        FBits[static_cast<std::size_t>(I / LinesPerByte)] |= Bits << (2 * (I % LinesPerByte));
      }
      State = StateAfterLine<Syntax>(FLines->Line(I), State);
    }
    // Step is a multiple of four, so in Classic the next step starts on a fresh byte and does not
    // write one that readers already use.
    FDone.store(End, std::memory_order_release);
    FDone.notify_all();
  }
}

TLexState TLineStates::At(int LineIndex) const
{
  // Never stays false, so the other At always has a state to give and can be dereferenced.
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
  if (FSyntax == TSyntax::Modern)
    return Unpack(FPacked[static_cast<std::size_t>(LineIndex)]);
  const unsigned Bits = FBits[static_cast<std::size_t>(LineIndex / LinesPerByte)] >> (2 * (LineIndex % LinesPerByte));
  TLexState State;
  State.InBraceComment = (Bits & BraceBit) != 0;
  State.InString = (Bits & StringBit) != 0;
  return State;
}
