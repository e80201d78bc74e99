// Writes the header that gives the launcher the text of --help and
// --version, taken from the program's own command line so that the text is
// written once, and printed the same whoever answers.
// Usage: prentalo_write_help HEADER
#include "cli/CommandLine.h"

#include <cstdio>

namespace {

// Bytes as C string literals, a line each.
QByteArray Literal(const QByteArray& Bytes)
{
  QByteArray Text = "\"";
  for (qsizetype I = 0; I < Bytes.size(); ++I) {
    const auto Byte = static_cast<unsigned char>(Bytes[I]);
    if (Byte == '\n')
      Text += I + 1 < Bytes.size() ? "\\n\"\n  \"" : "\\n";
    else if (Byte == '"' || Byte == '\\')
      Text += QByteArray("\\") + char(Byte);
    else if (Byte < 0x20 || Byte >= 0x7f)
      Text += "\\" + QByteArray::number(Byte, 8).rightJustified(3, '0');
    else
      Text += char(Byte);
  }
  return Text + "\"";
}

QByteArray Answer(const char* Option)
{
  return OutputLine(ParseCommandLine({QStringLiteral("prentalo"), QString::fromLatin1(Option)}).Message);
}

} // namespace

int main(int Argc, char** Argv)
{
  if (Argc != 2) {
    std::fputs("Usage: prentalo_write_help HEADER\n", stderr);
    return 2;
  }
  const QByteArray Header = "// Written by prentalo_write_help from the program's command line.\n"
                            "#pragma once\n\n"
                            "inline constexpr char HelpText[] =\n  " +
                            Literal(Answer("--help")) + ";\n\ninline constexpr char VersionText[] = " +
                            Literal(Answer("--version")) + ";\n";
  std::FILE* const File = std::fopen(Argv[1], "wb");
  if (!File || std::fwrite(Header.constData(), 1, Header.size(), File) != std::size_t(Header.size()) ||
      std::fclose(File) != 0) {
    std::perror(Argv[1]);
    return 1;
  }
  return 0;
}
