#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes; most are UTF-8, some are not. A name is held as a
// QString in which each byte that is not part of valid UTF-8 stands as the
// lone surrogate U+DC80 + (byte - 0x80), so every name round-trips and
// opens, whatever its bytes.
QString PathFromBytes(const QByteArray& Bytes);
QByteArray PathToBytes(const QString& Path);

// Text for people: the bytes a name could not decode show as U+FFFD.
QString DisplayText(const QString& Text);
// A name, or a message of one line, for people: as DisplayText, and each
// control character (a newline, ESC, BEL) as an escape such as \n or \x1b,
// so that it can neither break a line nor drive a terminal.
QString VisibleText(const QString& Text);
