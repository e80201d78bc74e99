#include "shell/ReposApp.h"

#include "platform/MessageBox.h"
#include "platform/RegIniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Windowing systems that do not let a program place its windows.
bool CanPlaceWindows()
{
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

// Bounds come back within reach: no larger than the screen, and moved onto
// the nearest screen when they lie on none (a monitor went away).
QRect Reachable(const QRect& Bounds)
{
  const QScreen* Screen = nullptr;
  for (const QScreen* Candidate : QGuiApplication::screens())
    if (Candidate->availableGeometry().intersects(Bounds))
      Screen = Candidate;
  const bool OnScreen = Screen != nullptr;
  if (!Screen)
    Screen = QGuiApplication::primaryScreen();
  if (!Screen)
    return Bounds;
  const QRect Area = Screen->availableGeometry();
  QRect Result(Bounds.topLeft(), Bounds.size().boundedTo(Area.size()));
  if (!OnScreen)
    Result.moveTopLeft(QPoint(std::clamp(Bounds.left(), Area.left(), Area.right() - Result.width() + 1),
                              std::clamp(Bounds.top(), Area.top(), Area.bottom() - Result.height() + 1)));
  return Result;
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
  // Far beyond any screen, so that no arithmetic on the bounds overflows.
  const auto Sane = [](int Value, int Low) { return std::clamp(Value, Low, 1 << 20); };
  const QRect Bounds =
    Reachable(QRect(Sane(Left, -(1 << 20)), Sane(Top, -(1 << 20)), Sane(Width, 1), Sane(Height, 1)));
  if (Stored && CanPlaceWindows())
    Owner->setGeometry(Bounds);
  else
    Owner->resize(Bounds.size());

  const QString State = Settings.ReadString(FSection, FStateName, QStringLiteral("False"));
  if (State.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
    Owner->setWindowState(Owner->windowState() | Qt::WindowMaximized);
  else
    Owner->setWindowState(Owner->windowState() & ~Qt::WindowMaximized);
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
