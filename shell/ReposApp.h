#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Remembers its owner window's place, size and maximised state between
// runs, under a settings key named after the executable.
class TRePosApp : public QObject {
public:
  // Key: the settings key; by default the executable's base name.
  explicit TRePosApp(QWidget* Owner, const QString& Key = QString());

  void LoadAppPosition();
  void SaveAppPosition();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QWidget* Form() const;

  const QString FLeftName = QStringLiteral("Left");
  const QString FTopName = QStringLiteral("Top");
  const QString FHeightName = QStringLiteral("Height");
  const QString FWidthName = QStringLiteral("Width");
  QString FSection;
  QString FRegKey;
  const QString FStateName = QStringLiteral("WindowState");
};
