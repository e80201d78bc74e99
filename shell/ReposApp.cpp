#include "shell/ReposApp.h"

#include "platform/MessageBox.h"
#include "platform/RegIniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

// Windowing systems that do not let a program place its windows.
bool CanPlaceWindows()
{
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

// The screen that holds the most of Bounds; the primary one when none
// holds any of it (a monitor went away).
const QScreen* ScreenOf(const QRect& Bounds)
{
  const QScreen* Best = QGuiApplication::primaryScreen();
  qint64 BestArea = 0;
  for (const QScreen* Candidate : QGuiApplication::screens()) {
    const QRect Shared = Candidate->availableGeometry().intersected(Bounds);
    const qint64 Area = qint64(Shared.width()) * Shared.height();
    if (Area > BestArea) {
      Best = Candidate;
      BestArea = Area;
    }
  }
  return Best;
}

// Client bounds whose frame (Frame around them) lies wholly on a screen:
// no larger than the screen's free area, and moved onto it.
QRect OnScreen(const QRect& Bounds, const QMargins& Frame)
{
  const QScreen* Screen = ScreenOf(Bounds.marginsAdded(Frame));
  if (!Screen)
    return Bounds;
  // At a fractional scale the far edge of a logical pixel can round one
  // device pixel further out.
  const qreal Ratio = Screen->devicePixelRatio();
  const int Spare = Ratio == std::floor(Ratio) ? 0 : 1;
  const QRect Room = Screen->availableGeometry().marginsRemoved(Frame).adjusted(0, 0, -Spare, -Spare);
  const QSize Size = Bounds.size().boundedTo(Room.size()).expandedTo(QSize(1, 1));
  return QRect(std::max(Room.left(), std::min(Bounds.left(), Room.right() + 1 - Size.width())),
               std::max(Room.top(), std::min(Bounds.top(), Room.bottom() + 1 - Size.height())), Size.width(),
               Size.height());
}

} // namespace

TRePosApp::TRePosApp(QWidget* Owner, const QString& Key)
  : QObject(Owner), FSection(Owner->objectName()), FRegKey(Key.isEmpty() ? ApplicationTitle() : Key)
{
}

QWidget* TRePosApp::Form() const
{
  return static_cast<QWidget*>(parent());
}

void TRePosApp::LoadAppPosition()
{
  const TRegIniFile Settings(FRegKey);
  QWidget* Owner = Form();
  FSection = Owner->objectName();
  const auto ReadInteger = [&](const QString& Name, int Default) {
    if (!Settings.ValueExists(FSection, Name))
      return Default;
    return StrToIntDef(Settings.ReadString(FSection, Name, QString()), Default);
  };
  // The client area's bounds: saving and restoring the frame's would creep
  // by the frame's size on every start.
  const QRect Current = Owner->geometry();
  const int Top = ReadInteger(FTopName, Current.top());
  const int Left = ReadInteger(FLeftName, Current.left());
  const int Height = ReadInteger(FHeightName, Current.height());
  const int Width = ReadInteger(FWidthName, Current.width());
  // With nothing stored the window keeps the place the system gives it.
  const bool Stored = Settings.ValueExists(FSection, FTopName) || Settings.ValueExists(FSection, FLeftName) ||
                      Settings.ValueExists(FSection, FHeightName) || Settings.ValueExists(FSection, FWidthName);
  // Far beyond any screen, so that no arithmetic on the bounds overflows;
  // no smaller than the window can be.
  const auto Sane = [](int Value, int Low) { return std::clamp(Value, Low, 1 << 20); };
  const QSize Least = Owner->minimumSizeHint().expandedTo(Owner->minimumSize()).expandedTo(QSize(1, 1));
  const QRect Bounds = OnScreen(QRect(Sane(Left, -(1 << 20)), Sane(Top, -(1 << 20)), Sane(Width, Least.width()),
                                      Sane(Height, Least.height())),
                                QMargins());
  if (Stored && CanPlaceWindows()) {
    Owner->setGeometry(Bounds);
    // The frame the window manager puts around the window is known once
    // it is shown: the window is then brought wholly onto the screen.
    Owner->installEventFilter(this);
  } else {
    Owner->resize(Bounds.size());
  }

  const QString State = Settings.ReadString(FSection, FStateName, QStringLiteral("False"));
  if (State.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
    Owner->setWindowState(Owner->windowState() | Qt::WindowMaximized);
  else
    Owner->setWindowState(Owner->windowState() & ~Qt::WindowMaximized);
}

bool TRePosApp::eventFilter(QObject* Watched, QEvent* Event)
{
  QWidget* Owner = Form();
  QWindow* Window = Owner->windowHandle();
  if (Watched == Owner && Event->type() == QEvent::Show && Window) {
    Owner->removeEventFilter(this);
    Window->installEventFilter(this);
  } else if (Watched == Window && Event->type() == QEvent::Expose && Window->isExposed()) {
    Window->removeEventFilter(this);
    const QRect Fitted = OnScreen(Owner->geometry(), Window->frameMargins());
    if (!(Owner->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && Fitted != Owner->geometry())
      Owner->setGeometry(Fitted);
  }
  return QObject::eventFilter(Watched, Event);
}

void TRePosApp::SaveAppPosition()
{
  TRegIniFile Settings(FRegKey);
  const QWidget* Owner = Form();
  FSection = Owner->objectName();
  if (Owner->isMaximized()) {
    Settings.WriteString(FSection, FStateName, QStringLiteral("True"));
  } else {
    const QRect Bounds = Owner->geometry();
    Settings.WriteString(FSection, FStateName, QStringLiteral("False"));
    Settings.WriteString(FSection, FTopName, QString::number(Bounds.top()));
    Settings.WriteString(FSection, FLeftName, QString::number(Bounds.left()));
    Settings.WriteString(FSection, FWidthName, QString::number(Bounds.width()));
    Settings.WriteString(FSection, FHeightName, QString::number(Bounds.height()));
  }
  Settings.Flush();
}
