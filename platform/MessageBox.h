#pragma once

#include <QString>

// A modal box with the error (stop) icon and one OK button, centred on the
// screen.
void ErrorBox(const QString& Title, const QString& Text);

// The application's title: the executable's base name.
QString ApplicationTitle();
