/*
 * Formats dates and times by the default locale. Now and NowToStr ask the replaceable clock first
 * and fall back on the system's.
 */
#include "platform/DateTime.h"

#include <QLocale>

namespace {

std::function<QDateTime()>& Clock()
{
  static std::function<QDateTime()> Instance;
  return Instance;
}

// The long time format without a time zone, as desktop clocks show it.
QString LongTimeFormat(const QLocale& Locale)
{
  QString Format = Locale.timeFormat(QLocale::LongFormat);
  bool Quoted = false;
  QString Result;
  for (QChar Ch : Format) {
    // Quotes enclose literal text in a Qt format, so a t between them stays; elsewhere t stands
    // for the time zone.
    if (Ch == u'\'')
      Quoted = !Quoted;
    if (!Quoted && Ch == u't')
      continue;
    Result += Ch;
  }
  return Result.trimmed();
}

} // namespace

QDateTime Now()
{
  return Clock() ? Clock()() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> NewClock)
{
  Clock() = std::move(NewClock);
}

QString DateTimeToStr(const QDateTime& Value)
{
  const QLocale Locale;
  QString Text = Locale.toString(Value.date(), QLocale::ShortFormat);
  const QTime Time = Value.time();
  // Milliseconds do not count: half a second past midnight still shows the date alone.
  if (Time.hour() != 0 || Time.minute() != 0 || Time.second() != 0)
    Text += u' ' + Value.time().toString(LongTimeFormat(Locale));
  return Text;
}

QString NowToStr()
{
  // A replaced clock need not follow the system's seconds, so its text is never kept.
  if (Clock())
    return DateTimeToStr(Clock()());
  thread_local qint64 Second = -1;
  thread_local QLocale Locale;
  thread_local QString Text;
  const qint64 Current = QDateTime::currentSecsSinceEpoch();
  const QLocale CurrentLocale;
  if (Current != Second || CurrentLocale != Locale) {
    Text = DateTimeToStr(QDateTime::fromSecsSinceEpoch(Current));
    Second = Current;
    Locale = CurrentLocale;
  }
  return Text;
}
