#pragma once

#include "page/Lexer.h"
#include "page/SourceLines.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The comment and string state every line of a text starts in. A large
// text is scanned on a thread of its own, so that its first page can show
// before the scan reaches its end; asking for a line the scan has not
// reached yet waits for it.
class TLineStates {
public:
  explicit TLineStates(std::shared_ptr<const TSourceLines> Lines);
  ~TLineStates();
  TLineStates(const TLineStates&) = delete;
  TLineStates& operator=(const TLineStates&) = delete;

  // The state at the start of a line of the text; the state outside any
  // comment or string for a line the text does not have.
  TLexState At(int LineIndex) const;
  // The same, unless Stop is set while the scan has not reached the line:
  // then nothing, a little after.
  std::optional<TLexState> At(int LineIndex, const std::atomic<bool>& Stop) const;

private:
  void Scan();

  std::shared_ptr<const TSourceLines> FLines;
  // Two bits a line; four lines share a byte.
  std::vector<std::uint8_t> FBits;
  // The lines whose states are there: a multiple of four until the last.
  std::atomic<int> FDone{0};
  std::atomic<bool> FStop{false};
  std::thread FScan;
};
