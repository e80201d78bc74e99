#include "page/SourceText.h"

TSourceText::TSourceText() : TSourceText(TSourceLines()) {}

TSourceText::TSourceText(TSourceLines Lines)
  : FLines(std::make_shared<const TSourceLines>(std::move(Lines))), FLineStates(std::make_shared<const TLineStates>(FLines))
{
}

TLexState TSourceText::LineStart(int LineIndex) const
{
  return FLineStates->At(LineIndex);
}

void TSourceText::FindResumePoints(int TabWidth)
{
  if (!FResumeFinder || FResumeFinder->TabWidth() != TabWidth)
    FResumeFinder = std::make_shared<const TResumeFinder>(FLines, FLineStates, TabWidth);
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
