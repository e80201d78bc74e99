/*
 * Turns PDFs into plain structures by way of two Python scripts, which print one record per line
 * with tab-separated fields. RunScript gives those lines to ReadPdf and RenderPdf, which sort the
 * fields into spans, links, outline entries or ink counts. A script that fails adds a test failure
 * and gives no lines, so callers then get an empty result and go on running.
 */
#include "tests/support/PdfText.h"

#include <QColor>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>

QString TPdfText::PageText(int Page) const
{
  QStringList Parts;
  for (const TPdfSpan& Span : Spans)
    if (Span.Page == Page)
      Parts << Span.Text;
  return Parts.join(u' ');
}

const TPdfSpan* TPdfText::Find(int Page, const QString& Text) const
{
  // The text must match a whole span; the first in document order wins, and the pointer holds only
  // while Spans is unchanged.
  for (const TPdfSpan& Span : Spans)
    if (Span.Page == Page && Span.Text == Text)
      return &Span;
  return nullptr;
}

bool NearColor(const QString& A, const QString& B)
{
  const QColor X = QColor::fromString(A);
  const QColor Y = QColor::fromString(B);
  // Each channel may differ by 2: #800000 matches #7E0102 but not #7D0000. A string that is no
  // colour matches nothing, not even itself.
  return X.isValid() && Y.isValid() && std::abs(X.red() - Y.red()) <= 2 &&
         std::abs(X.green() - Y.green()) <= 2 && std::abs(X.blue() - Y.blue()) <= 2;
}

namespace {

// The lines a script of ours prints about the PDF at Path.
QStringList RunScript(const char* Script, const QString& Path)
{
  QProcess Python;
  Python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PRENTALO_TESTS_DIR "/") + Script, Path});
  if (!Python.waitForFinished(60000) || Python.exitCode() != 0) {
    ADD_FAILURE() << "cannot read " << Path.toStdString() << ": " << Python.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(Python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TPdfText ReadPdf(const QString& Path)
{
  TPdfText Result;
  const QStringList Lines = RunScript("pdf_spans.py", Path);
  for (const QString& Line : Lines) {
    const QStringList F = Line.split(u'\t');
    // The first field names the record, except for spans, which start with their page number and
    // are known by having 7 fields.
    if (F[0] == QStringLiteral("pages")) {
      Result.Pages = F[1].toInt();
      Result.PageSize = F[2];
    } else if (F[0] == QStringLiteral("outline") && F.size() == 4) {
      Result.Outline.emplace_back(F[1].toInt(), F[2]);
      Result.OutlineLevels.push_back(F[3].toInt());
    } else if (F[0] == QStringLiteral("link") && F.size() == 4) {
      Result.Links.push_back({F[1].toInt(), F[2].toInt(), F[3]});
    } else if (F.size() == 7) {
      // The script puts the text last, after both coordinates, while TPdfSpan has it before them;
      // hence F[6] ahead of F[4] and F[5].
      Result.Spans.push_back({F[0].toInt(), F[1], F[2], F[3].toInt(), F[6], F[4].toDouble(), F[5].toDouble()});
    }
  }
  return Result;
}

std::vector<TPageInk> RenderPdf(const QString& Path)
{
  std::vector<TPageInk> Pages;
  for (const QString& Line : RunScript("pdf_pixels.py", Path)) {
    const QStringList F = Line.split(u'\t');
    if (F.size() == 3)
      Pages.push_back({F[1].toInt(), F[2].toInt()});
  }
  return Pages;
}
