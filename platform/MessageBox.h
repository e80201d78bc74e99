#pragma once

#include <QString>

// A modal box with the error (stop) icon and one OK button, centred on the
// screen; Details, if any, under a button that shows them.
void ErrorBox(const QString& Title, const QString& Text, const QString& Details = QString());

// A modal box with the warning icon and one OK button, and Details under
// a button that shows them.
void WarningBox(const QString& Title, const QString& Text, const QString& Details);

// The application's title: the executable's base name.
QString ApplicationTitle();
