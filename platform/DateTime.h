#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The current local date and time; tests may replace the clock.
QDateTime Now();
void SetClock(std::function<QDateTime()> Clock);

// The user's short date, then a space and the long time; the time is left
// out at exactly midnight.
QString DateTimeToStr(const QDateTime& Value);

// DateTimeToStr(Now()). A print run asks at every page: the text is kept
// for the rest of the second and the locale, since reading the local time
// zone each time costs more than drawing a page's bands.
QString NowToStr();
