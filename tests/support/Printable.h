#pragma once

#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>

// Text as a test's name prints it: control characters (and, for bytes that
// need not be text, everything beyond ASCII) as \xHH escapes, so that a
// name never moves the terminal's cursor or rings its bell.
enum class TEscape { Controls, AllButAscii };

inline std::string Printable(std::string_view Text, TEscape Escape)
{
  std::ostringstream Out;
  for (const char C : Text) {
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte < 0x20 || Byte == 0x7f || (Escape == TEscape::AllButAscii && (Byte > 0x7f || C == '\\')))
      Out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(Byte);
    else
      Out << C;
  }
  return Out.str();
}
