#pragma once

#include "page/SourceLines.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// The two passes that split a file's bytes into lines, a block of 64 bytes
// at a time, each on two threads for a large text. A line ends at an LF, a
// CR LF pair or a lone CR.

// What the first pass finds.
struct TTextScan {
  // The bytes before the first NUL.
  std::size_t Length = 0;
  // The first byte beyond ASCII, Length when there is none.
  std::size_t FirstNonAscii = 0;
  // The bytes before Length that end a line.
  std::size_t LineEnds = 0;
  // Where a large text was cut for two threads (0 for none), and the line
  // ends before the cut.
  std::size_t Cut = 0;
  std::size_t LineEndsBeforeCut = 0;
};

TTextScan ScanText(const char* Text, std::size_t Size);

// The first pass over the bytes [Begin, End) of a text of Size bytes, for a
// text scanned a stretch at a time: Begin is a multiple of 64, and so is End
// unless it is Size, and the byte at End must be there. A NUL or no byte
// beyond ASCII gives End.
TTextScan ScanStretch(const char* Text, std::size_t Begin, std::size_t End, std::size_t Size);

// The scan of two stretches one after the other, the front one ending at
// FrontEnd; a NUL in the front one ends the text there.
TTextScan Joined(const TTextScan& Front, std::size_t FrontEnd, const TTextScan& Back);

// Where a large text is cut in two, whole blocks of 64 before it, and the
// scan of the two halves made one.
std::size_t Middle(std::size_t Size);
TTextScan HalvesJoined(const TTextScan& Front, std::size_t Mid, const TTextScan& Back);

// The lines from First on.
std::size_t CountLines(const char* Text, const TTextScan& Scan, std::size_t First);

// The second pass: writes the start of every line from First on into
// Starts, which has room for them, and gives where the last line ends.
// Raises ETextTooLarge past Limits, for the first line that goes past them.
std::uint32_t SplitLines(const char* Text, const TTextScan& Scan, std::size_t First, const TLineLimits& Limits,
                         std::uint32_t* Starts);

// Where the last line from First on ends, as SplitLines gives it.
std::uint32_t LastLineEnd(const char* Text, const TTextScan& Scan, std::size_t First);

// The second pass a stretch at a time, on two threads for a large text,
// checking no line's length: writes the starts of the lines from First on
// into Starts, Room of them whatever the text holds by then (the start of
// a line a changed text lost is its length), and calls Publish with how
// many starts from the first are there after each stretch of the front
// half; returns soon after Stopped says so.
void SplitLinesInStretches(const char* Text, const TTextScan& Scan, std::size_t First, std::size_t Room,
                           std::uint32_t* Starts, const std::function<void(int)>& Publish,
                           const std::function<bool()>& Stopped);
