#pragma once

#include "page/Lexer.h"
#include "page/SourceLines.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The lexer state every line of a text starts in, for one syntax. A large
// text is scanned on a thread of its own, so that its first page can show
// before the scan reaches its end; asking for a line the scan has not
// reached yet waits for it.
class TLineStates {
public:
  explicit TLineStates(std::shared_ptr<const TSourceLines> Lines, TSyntax Syntax = TSyntax::Classic);
  ~TLineStates();
  TLineStates(const TLineStates&) = delete;
  TLineStates& operator=(const TLineStates&) = delete;

  // The state at the start of a line of the text; the state outside any
  // comment or string for a line the text does not have.
  TLexState At(int LineIndex) const;
  // The same, unless Stop is set while the scan has not reached the line:
  // then nothing, a little after.
  std::optional<TLexState> At(int LineIndex, const std::atomic<bool>& Stop) const;

  TSyntax Syntax() const { return FSyntax; }

private:
  template <TSyntax Syntax>
  void Scan();

  std::shared_ptr<const TSourceLines> FLines;
  TSyntax FSyntax;
  // Classic: two bits a line, the brace comment and the string; four lines
  // share a byte.
  std::vector<std::uint8_t> FBits;
  // Free Pascal and Delphi: a line's state packed in 14 bits.
  std::vector<std::uint16_t> FPacked;
  // The lines whose states are there: a multiple of four until the last.
  std::atomic<int> FDone{0};
  std::atomic<bool> FStop{false};
  std::thread FScan;
};
