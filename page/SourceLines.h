#pragma once

#include "page/LineStarts.h"
#include "platform/Exceptions.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TTextEncoding { Windows1252, Utf8 };

struct TTextScan;

// A character's first byte in its line and its cell, both from the line's
// start.
struct TCharPlace {
  std::size_t Byte = 0;
  std::int64_t Cell = 0;
};

// How far the line index reaches: line numbers, counts and lengths are ints.
struct TLineLimits {
  // Even a line a page must give a page count that fits.
  std::size_t Lines = std::numeric_limits<int>::max() - 1;
  std::size_t LineLength = std::numeric_limits<int>::max();

  bool operator==(const TLineLimits&) const = default;
};

// Text with more lines, or a longer line, than the index takes.
class ETextTooLarge : public Exception {
  using Exception::Exception;
};

// A file's lines: the file's bytes in one buffer plus where each line starts.
// Lines end at CR LF, a lone CR or a lone LF; the text ends at the first NUL.
// Text with a UTF-16 byte order mark is held as UTF-8. A large text is
// counted at once and split on a thread of its own: reading a line waits
// until its start is found, so its first page needs no more than the count.
class TSourceLines {
public:
  // The largest file whose offsets fit the index.
  static constexpr std::size_t MaxFileSize = 0xFFFFFFF0u;

  // Raises ETextTooLarge past Limits.
  static TSourceLines FromBytes(TFileData Data, const TLineLimits& Limits = {});
  // The same, for bytes whose first pass was made as they were read.
  static TSourceLines FromScannedBytes(TFileData Data, const TTextScan& Scan, const TLineLimits& Limits);
  // The same for the Size bytes of a mapped file, which change when the
  // file does: only for 8-bit text, whose every byte reads as a character
  // whatever it becomes, and a line whose room a change took reads as
  // empty. Nothing for text that needs bytes of its own (UTF-8 and UTF-16,
  // decoded as they were checked), nor for one past Limits.
  static std::optional<TSourceLines> FromMappedBytes(std::shared_ptr<const char[]> Bytes, std::size_t Size,
                                                     const TLineLimits& Limits);
  static TSourceLines FromText(std::string_view Text);

  int Count() const { return FCount; }
  bool Empty() const { return FCount == 0; }
  TTextEncoding Encoding() const { return FEncoding; }
  // Whether a NUL ended the text before the end of the file.
  bool CutAtNul() const { return FCutAtNul; }

  // The raw bytes of a line, without its line break (0-based index).
  std::string_view Line(int Index) const;
  // At least the length of a line in bytes and at most two more (its
  // break), without reading the text.
  std::size_t LengthBound(int Index) const
  {
    AwaitLine(Index);
    const std::uint32_t* Starts = FStarts->Data();
    const std::uint32_t Start = Starts[Index];
    const std::uint32_t End = Index + 1 < FCount ? Starts[Index + 1] : FLastEnd;
    return End > Start ? End - Start : 0;
  }
  // The line's first MaxChars characters from byte From (a character's
  // first byte): code points of UTF-8, or Windows-1252 bytes. Gives whether
  // that reached the line's end.
  bool Decode(int Index, std::u32string& Out, std::size_t MaxChars = std::u32string::npos, std::size_t From = 0) const;
  // The bytes that decoded characters take in the text.
  std::size_t ByteLength(std::u32string_view Chars) const;
  // The first character of a line, 0 for an empty line.
  char32_t FirstChar(int Index) const;
  // The first character of the lines after a line, 0 when they are empty.
  char32_t FirstCharAfter(int Index) const;
  // All the lines' bytes, line breaks included, and the buffer they lie
  // in: holding it keeps them valid on another thread after the lines are
  // replaced.
  std::string_view Text() const;
  std::shared_ptr<const char[]> Buffer() const { return FBytes; }
  // The line that holds the byte at Offset from the buffer's start.
  int LineOfOffset(std::size_t Offset) const;
  // The cells the line's first MaxChars characters take: as many as the
  // character's width (CellsOf), and a tab up to the next multiple of
  // TabWidth.
  std::int64_t Cells(int Index, int TabWidth, std::size_t MaxChars = std::u32string::npos) const;
  // The characters of a line, counted from its bytes.
  std::int64_t Chars(int Index) const;
  // The last character of a line from From on that starts at or before
  // Cell, with tabs TabWidth wide.
  TCharPlace LastCharAtOrBefore(int Index, TCharPlace From, std::int64_t Cell, int TabWidth) const;
  // The place of the character whose first byte is Byte, counted from From
  // on, with tabs TabWidth wide.
  TCharPlace PlaceOfByte(int Index, TCharPlace From, std::size_t Byte, int TabWidth) const;

  void Clear();

private:
  static TSourceLines Indexed(std::shared_ptr<const char[]> Bytes, std::size_t Size, const TTextScan& Scan,
                              TTextEncoding Encoding, const TLineLimits& Limits);
  // Waits until the line's start and the next one are found.
  void AwaitLine(int Index) const
  {
    const int Needed = Index + 2 < FCount ? Index + 2 : FCount;
    if (FStarts->Known() < Needed)
      FStarts->WaitFor(Needed);
  }

  std::shared_ptr<const char[]> FBytes;
  std::shared_ptr<TLineStarts> FStarts;
  int FCount = 0;
  std::uint32_t FFirst = 0;
  std::uint32_t FLastEnd = 0;
  TTextEncoding FEncoding = TTextEncoding::Windows1252;
  bool FCutAtNul = false;
};

// The character Windows-1252 gives a byte; bytes it leaves undefined keep
// their own code.
char32_t Windows1252ToUnicode(unsigned char Byte);

// Whether the bytes are well-formed UTF-8, and whether any is non-ASCII.
struct TUtf8Check {
  bool Valid = true;
  bool NonAscii = false;
};
TUtf8Check CheckUtf8(std::string_view Bytes);
