// Line splitting, NUL handling, UTF-16 and encoding detection of any bytes.
#include "page/SourceLines.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  TFileData File;
  File.Bytes.reset(new char[Size + 1]);
  std::memcpy(File.Bytes.get(), Data, Size);
  File.Size = Size;
  const TSourceLines Lines = TSourceLines::FromBytes(std::move(File));

  std::size_t Total = 0;
  std::u32string Text;
  for (int I = 0; I < Lines.Count(); ++I) {
    const std::string_view Raw = Lines.Line(I);
    if (Raw.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      std::abort();
    Lines.Decode(I, Text);
    if (Text.size() > Raw.size() || (Raw.empty() != (Lines.FirstChar(I) == 0)))
      std::abort();
    if (!Text.empty() && Text.front() != Lines.FirstChar(I))
      std::abort();
    Total += Raw.size();
  }
  // UTF-16 text is held as UTF-8: a unit of two bytes takes up to three.
  const bool Utf16 = Size >= 2 && ((Data[0] == 0xFF && Data[1] == 0xFE) || (Data[0] == 0xFE && Data[1] == 0xFF));
  if (Total > (Utf16 ? Size / 2 * 3 + 3 : Size))
    std::abort();
  return 0;
}
