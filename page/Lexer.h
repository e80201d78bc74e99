#pragma once

#include "page/ByteSearch.h"

#include <cstddef>
#include <string_view>

// The Pascal lexer: the rules are written once, here. A run over a line
// takes the comment and string state the line starts in, hands every token
// to a sink and leaves the state the next line starts in.

// The comment and string state between two characters.
struct TLexState {
  bool InBraceComment = false;
  bool InString = false;
  bool InLineComment = false;

  bool operator==(const TLexState&) const = default;
};

enum class TTokenKind : unsigned char { Text, Keyword, Operator, String, BraceComment, LineComment };

// Where a run stopped: the characters it read, and where the token it was
// in began.
struct TLexStop {
  int Read;
  int TokenBegin;
};

// Keywords are at most this long.
constexpr int LongestKeyword = 14;

// Inline: the lexer asks for every character.
inline bool IsOperatorChar(char32_t Ch)
{
  return Ch == U'*' || Ch == U'+' || Ch == U'-' || Ch == U'/' || Ch == U':' || Ch == U'=';
}

inline bool IsIdentChar(char32_t Ch)
{
  return (Ch >= U'0' && Ch <= U'9') || (Ch >= U'A' && Ch <= U'Z') || (Ch >= U'a' && Ch <= U'z');
}

// Whether a word is a keyword, in any mix of cases.
bool IsKeyword(std::u32string_view Word);

// A sink takes the tokens of a run:
//   Token(Begin, End, Kind)    the characters [Begin, End) of the text;
//   StopBefore(I, TokenStart)  whether the run ends before character I,
//                              where TokenStart says that a token starts;
//   CharAfterLine()            the first character of the lines that
//                              follow (0 for none), asked only when the
//                              text ends in "/".
// A silent sink (Silent true) takes no tokens: the run only carries the
// state over bytes, skipping to the few characters that can change it, and
// a "/" at the end never starts a comment, as what follows a line decides
// only how its last "/" looks.
struct TSilentSink {
  static constexpr bool Silent = true;
};

namespace LexerDetail {

// The position of the next character from I on that can change State.
inline int NextStateChange(const unsigned char* Text, int I, int Length, const TLexState& State)
{
  if (State.InLineComment)
    return Length;
  const char* Begin = reinterpret_cast<const char*>(Text);
  const char* From = Begin + I;
  const char* End = Begin + Length;
  if (State.InString)
    return static_cast<int>(FindAnyOf<'\''>(Begin, From, End) - Begin);
  if (State.InBraceComment)
    return static_cast<int>(FindAnyOf<'}'>(Begin, From, End) - Begin);
  return static_cast<int>(FindAnyOf<'{', '\'', '/'>(Begin, From, End) - Begin);
}

template <class TChar>
TTokenKind KindOf(const TLexState& State, bool Operator, const TChar* Text, int Begin, int End)
{
  if (State.InString)
    return TTokenKind::String;
  if (State.InBraceComment)
    return TTokenKind::BraceComment;
  if (State.InLineComment)
    return TTokenKind::LineComment;
  if (Operator)
    return TTokenKind::Operator;
  if constexpr (sizeof(TChar) == sizeof(char32_t)) {
    if (IsKeyword(std::u32string_view(reinterpret_cast<const char32_t*>(Text) + Begin,
                                      static_cast<std::size_t>(End - Begin))))
      return TTokenKind::Keyword;
  }
  return TTokenKind::Text;
}

} // namespace LexerDetail

// The token is always the run [Begin, I) of the text: characters are only
// ever appended to it one by one, and each emptying restarts it at the
// next character.
template <class TSink, class TChar>
TLexStop LexLine(const TChar* Text, int Length, TLexState& State, TSink& Sink)
{
  constexpr bool Silent = TSink::Silent;
  int Begin = 0;
  bool Operator = false;
  const auto Flush = [&](int End) {
    if constexpr (!Silent) {
      if (End > Begin)
        Sink.Token(Begin, End, LexerDetail::KindOf(State, Operator, Text, Begin, End));
    }
  };
  const auto NextIsSlash = [&](int Next) {
    if (Next < Length)
      return Text[Next] == '/';
    if constexpr (Silent)
      return false;
    else
      return Sink.CharAfterLine() == U'/';
  };

  int I = 0;
  for (; I < Length; ++I) {
    if constexpr (Silent) {
      I = LexerDetail::NextStateChange(Text, I, Length, State);
      if (I == Length)
        break;
    } else {
      if (Sink.StopBefore(I, I == Begin))
        break;
    }
    const char32_t Ch = Text[I];
    if (State.InString) {
      if (Ch == U'\'') {
        Flush(I + 1);
        State.InString = false;
        Begin = I + 1;
      }
    } else if (State.InBraceComment || State.InLineComment) {
      if (State.InBraceComment && Ch == U'}') {
        Flush(I + 1);
        State.InBraceComment = false;
        Begin = I + 1;
      }
    } else if (IsOperatorChar(Ch)) {
      Flush(I);
      if (Ch == U'/' && NextIsSlash(I + 1)) {
        State.InLineComment = true;
        Begin = I;
      } else {
        Operator = true;
        Begin = I;
        Flush(I + 1);
        Operator = false;
        Begin = I + 1;
      }
    } else if (IsIdentChar(Ch)) {
      // Runs on to the end of the word; the flush after the loop hands on
      // a word that ends the text.
    } else {
      Flush(I);
      Begin = I;
      if (Ch == U'{') {
        State.InBraceComment = true;
      } else if (Ch == U'\'') {
        State.InString = true;
      } else {
        if (Ch != U' ')
          Flush(I + 1);
        Begin = I + 1;
      }
    }
  }
  const TLexStop Stop{I, Begin};
  Flush(I);
  return Stop;
}

// The state after a whole line of bytes; a line comment ends with its line.
inline TLexState StateAfterLine(std::string_view Line, TLexState State)
{
  TSilentSink Sink;
  LexLine(reinterpret_cast<const unsigned char*>(Line.data()), static_cast<int>(Line.size()), State, Sink);
  State.InLineComment = false;
  return State;
}
