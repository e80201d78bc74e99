/*
 * Builds the lexer states and resume points of a file's lines when first asked for; the states are
 * shared between copies, and FindResumePoints gets them first because the finder is made from
 * them.
 */
#include "page/SourceText.h"

TSourceText::TSourceText() : TSourceText(TSourceLines()) {}

TSourceText::TSourceText(TSourceLines Lines)
  : FLines(std::make_shared<const TSourceLines>(std::move(Lines))),
    FStates(std::make_shared<std::array<TStatesOnce, 2>>())
{
}

const std::shared_ptr<const TLineStates>& TSourceText::States(TSyntax Syntax) const
{
  TStatesOnce& Slot = (*FStates)[Syntax == TSyntax::Modern ? 1 : 0];
  // Threads asking at the same time wait here until the one scan is made.
  std::call_once(Slot.Once, [&] { Slot.States = std::make_shared<const TLineStates>(FLines, Syntax); });
  return Slot.States;
}

TLexState TSourceText::LineStart(int LineIndex, TSyntax Syntax) const
{
  return States(Syntax)->At(LineIndex);
}

void TSourceText::FindResumePoints(int TabWidth, TSyntax Syntax)
{
  // Other settings replace the finder in this object only; copies made earlier keep theirs.
  if (!FResumeFinder || FResumeFinder->TabWidth() != TabWidth || FResumeFinder->Syntax() != Syntax)
    FResumeFinder = std::make_shared<const TResumeFinder>(FLines, States(Syntax), TabWidth);
}

const TResumePoints& TSourceText::ResumePoints() const
{
  static const TResumePoints None;
  return FResumeFinder ? FResumeFinder->Points() : None;
}

void TSourceText::WaitForResumePoints() const
{
  if (FResumeFinder)
    FResumeFinder->Wait();
}
