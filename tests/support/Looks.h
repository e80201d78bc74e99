#pragma once

#include <QString>

// How the recording canvas writes the colour and style of each kind of
// token.
namespace Looks {
inline const QString Plain = QStringLiteral("#000000 plain");
inline const QString Bold = QStringLiteral("#000000 bold");
inline const QString Str = QStringLiteral("#FF0000 plain");
inline const QString Brace = QStringLiteral("#808080 italic");
inline const QString Slash = QStringLiteral("#0000FF italic");
inline const QString Op = QStringLiteral("#8000FF plain");
inline const QString Directive = QStringLiteral("#008000 plain");
inline const QString Number = QStringLiteral("#800000 plain");
inline const QString Gutter = QStringLiteral("#000080 plain");
} // namespace Looks
