#include "page/SourceText.h"

TSourceText::TSourceText() : TSourceText(TSourceLines()) {}

TSourceText::TSourceText(TSourceLines Lines)
  : FLines(std::make_shared<const TSourceLines>(std::move(Lines))),
    FLineStates(std::make_shared<const TLineStates>(FLines)),
    FModern(std::make_shared<TModernStates>())
{
}

const std::shared_ptr<const TLineStates>& TSourceText::States(TSyntax Syntax) const
{
  if (Syntax == TSyntax::Classic)
    return FLineStates;
  std::call_once(FModern->Once, [&] { FModern->States = std::make_shared<const TLineStates>(FLines, Syntax); });
  return FModern->States;
}

TLexState TSourceText::LineStart(int LineIndex, TSyntax Syntax) const
{
  return States(Syntax)->At(LineIndex);
}

void TSourceText::FindResumePoints(int TabWidth, TSyntax Syntax)
{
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
