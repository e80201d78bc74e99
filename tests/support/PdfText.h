#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct TPdfSpan {
  int Page = 0;
  QString Font;
  QString Color; // #RRGGBB
  int Flags = 0; // 16 bold, 2 italic
  QString Text;
  double X = 0; // where the span starts, in points
  double Y = 0; // its baseline, in points from the top
};

// A link to a page of the document.
struct TPdfLink {
  int Page = 0;
  int Target = 0;
  QString Text; // under the link's area
  bool operator==(const TPdfLink&) const = default;
};

struct TPdfText {
  int Pages = 0;
  QString PageSize; // WIDTHxHEIGHT in points
  std::vector<TPdfSpan> Spans;
  // The outline entries: the page each points at, and its title.
  std::vector<std::pair<int, QString>> Outline;
  // The level of each outline entry, from 1 for the top.
  std::vector<int> OutlineLevels;
  std::vector<TPdfLink> Links;

  QString PageText(int Page) const;
  const TPdfSpan* Find(int Page, const QString& Text) const;
};

// Whether two #RRGGBB colours match, allowing the rounding a print
// server's conversions bring.
bool NearColor(const QString& A, const QString& B);

// Reads a PDF back through PyMuPDF; fails the calling test when it cannot.
TPdfText ReadPdf(const QString& Path);

// A page as rendered: the pixels that are not black, white or grey, and
// the most rows in a row that are nearly all ink (a filled band).
struct TPageInk {
  int Coloured = 0;
  int FilledRows = 0;
};

// Renders each page through PyMuPDF; fails the calling test when it cannot.
std::vector<TPageInk> RenderPdf(const QString& Path);
