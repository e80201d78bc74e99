/*
 * Loads, lays out and draws a source list without showing it, with output going to the recording
 * canvas.
 */
#include "tests/support/TestSourceList.h"

#include "tests/support/TempDir.h"

void TTestSourceList::LoadText(const QByteArray& Text)
{
  // Static, so the loaded file stays on disk after the call; each call overwrites it.
  static TTempDir Dir;
  const QString Path = Dir.Write(QStringLiteral("loaded.pas"), Text);
  SetFileName(Path);
  LoadFile();
}

void TTestSourceList::UseCellGrid()
{
  Canvas.CharWidth = [](const TFont&) { return 10; };
  Canvas.CharHeight = [](const TFont&) { return 15; };
  Header().SetShow(false);
  Footer().SetShow(false);
}

void TTestSourceList::LayOut(int Width, int Height)
{
  // The frame takes its width on both sides: with a frame of 2, a 600 wide page needs a 604 wide
  // widget.
  resize(Width + 2 * frameWidth(), Height + 2 * frameWidth());
  UpdateLayout();
}

QStringList TTestSourceList::PageTexts(int Page)
{
  // Drops what earlier pages logged, or their texts would be returned too.
  Canvas.Log.clear();
  DrawPage(Page);
  return Canvas.Texts();
}
