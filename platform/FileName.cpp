/*
 * Converts file names between bytes and QString, and prepares text for showing. PathFromBytes
 * tries to decode UTF-8 at each position and escapes a byte that does not fit. DisplayText and
 * VisibleText work one way: their results are not for opening files.
 */
#include "platform/FileName.h"

namespace {

// Byte 0xE9 outside valid UTF-8 becomes 0xDC00 + 0xE9 = U+DCE9. Bytes below 0x80 always decode, so
// escapes start at U+DC80.
constexpr char16_t EscapeBase = 0xDC00;

bool IsEscape(char32_t Code)
{
  return Code >= 0xDC80 && Code <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at Text[I] and its code point, or
// 0 when the bytes there are not one.
int DecodeUtf8(const QByteArray& Text, qsizetype I, char32_t& Code)
{
  const auto Byte = [&](qsizetype At) { return static_cast<unsigned char>(Text[At]); };
  const unsigned char Lead = Byte(I);
  int Length = 0;
  char32_t Min = 0;
  if (Lead < 0x80) {
    Code = Lead;
    return 1;
  }
  // C0 and C1 are left out because they could only begin overlong forms.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
    Code = Lead & 0x1F;
    Min = 0x80;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    Code = Lead & 0x0F;
    Min = 0x800;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    Code = Lead & 0x07;
    Min = 0x10000;
  } else {
    return 0;
  }
  // Checked before the following bytes are read, so a sequence cut off by the end of the name
  // counts as invalid.
  if (I + Length > Text.size())
    return 0;
  for (int K = 1; K < Length; ++K) {
    const unsigned char Next = Byte(I + K);
    if ((Next & 0xC0) != 0x80)
      return 0;
    Code = (Code << 6) | (Next & 0x3F);
  }
  // E0 80 80 decodes to 0, below the minimum 0x800, so it is overlong. An encoded surrogate such
  // as ED B2 80 is refused too, or it would look like an escaped byte.
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
    return 0;
  return Length;
}

} // namespace

QString PathFromBytes(const QByteArray& Bytes)
{
  QString Path;
  Path.reserve(Bytes.size());
  for (qsizetype I = 0; I < Bytes.size();) {
    char32_t Code = 0;
    const int Length = DecodeUtf8(Bytes, I, Code);
    if (Length == 0) {
      Path += QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(Bytes[I])));
      // Only one byte is passed over, since the next may begin a valid sequence.
      ++I;
      continue;
    }
    Path += QString::fromUcs4(&Code, 1);
    I += Length;
  }
  return Path;
}

QByteArray PathToBytes(const QString& Path)
{
  QByteArray Bytes;
  Bytes.reserve(Path.size());
  qsizetype Start = 0;
  // Runs one step past the last character to write out the text after the last escape.
  for (qsizetype I = 0; I <= Path.size(); ++I) {
    if (I < Path.size() && !IsEscape(Path[I].unicode()))
      continue;
    Bytes += QStringView(Path).mid(Start, I - Start).toUtf8();
    if (I < Path.size())
      Bytes += static_cast<char>(Path[I].unicode() - EscapeBase);
    Start = I + 1;
  }
  return Bytes;
}

QString DisplayText(const QString& Text)
{
  QString Shown = Text;
  for (QChar& Ch : Shown)
    if (IsEscape(Ch.unicode()))
      Ch = QChar::ReplacementCharacter;
  return Shown;
}

QString VisibleText(const QString& Text)
{
  QString Shown;
  Shown.reserve(Text.size());
  for (const QChar Ch : DisplayText(Text)) {
    const char16_t Code = Ch.unicode();
    // A backslash passes unchanged, so the result cannot be reliably turned back into the name.
    if (Code >= 0x20 && Code != 0x7f && (Code < 0x80 || Code > 0x9f))
      Shown += Ch;
    else if (Code == u'\n')
      Shown += QStringLiteral("\\n");
    else if (Code == u'\t')
      Shown += QStringLiteral("\\t");
    else if (Code == u'\r')
      Shown += QStringLiteral("\\r");
    else
      Shown += QStringLiteral("\\x%1").arg(static_cast<int>(Code), 2, 16, QChar(u'0'));
  }
  return Shown;
}
