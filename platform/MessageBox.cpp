/*
 * Shows each message box modally from the stack, returning once the user closes it, and derives
 * the program's title from its executable's path.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

void ErrorBox(const QString& Title, const QString& Text, const QString& Details)
{
  QMessageBox Box(QMessageBox::Critical, Title, Text, QMessageBox::Ok);
  Box.setDefaultButton(QMessageBox::Ok);
  Box.setDetailedText(Details);
  // Sized before centring, as the position is worked out from half the box's rectangle.
  Box.adjustSize();
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    Box.move(Screen->availableGeometry().center() - Box.rect().center());
  Box.exec();
}

void WarningBox(const QString& Title, const QString& Text, const QString& Details)
{
  QMessageBox Box(QMessageBox::Warning, Title, Text, QMessageBox::Ok);
  Box.setDefaultButton(QMessageBox::Ok);
  Box.setDetailedText(Details);
  Box.exec();
}

QString ApplicationTitle()
{
  // Only the last suffix goes: tool-1.2.bin gives tool-1.2.
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
