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

// Bounds on no screen at all (a monitor went away) come back onto the
// screen nearest to them.
QRect Reachable(const QRect& Bounds)
{
  for (const QScreen* Screen : QGuiApplication::screens())
    if (Screen->availableGeometry().intersects(Bounds))
      return Bounds;
  const QScreen* Screen = QGuiApplication::screenAt(Bounds.center());
  if (!Screen)
    Screen = QGuiApplication::primaryScreen();
  if (!Screen)
    return Bounds;
  const QRect Area = Screen->availableGeometry();
  QRect Moved(QPoint(), Bounds.size().boundedTo(Area.size()));
  Moved.moveTopLeft(QPoint(std::clamp(Bounds.left(), Area.left(), Area.right() - Moved.width() + 1),
                           std::clamp(Bounds.top(), Area.top(), Area.bottom() - Moved.height() + 1)));
  return Moved;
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
  const QRect Bounds = Reachable(QRect(Left, Top, std::max(Width, 1), std::max(Height, 1)));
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
