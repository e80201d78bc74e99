#include "platform/PrintQueue.h"

#include <cups/cups.h>

namespace {

bool ServerAnswers()
{
  http_t* Connection = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000,
                                    nullptr);
  if (!Connection)
    return false;
  httpClose(Connection);
  return true;
}

} // namespace

QString PrintQueueProblem(const QString& Name)
{
  const QByteArray Queue = Name.toUtf8();
  cups_dest_t* Dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, Name.isEmpty() ? nullptr : Queue.constData(), nullptr);
  if (!Dest) {
    if (!ServerAnswers())
      return QStringLiteral("The print server is not running (%1)").arg(QString::fromLocal8Bit(cupsServer()));
    if (Name.isEmpty())
      return QStringLiteral("There is no default printer currently selected");
    return QStringLiteral("The printer %1 does not exist").arg(Name);
  }
  const QString Shown = QString::fromUtf8(Dest->name);
  const char* State = cupsGetOption("printer-state", Dest->num_options, Dest->options);
  const char* Accepting = cupsGetOption("printer-is-accepting-jobs", Dest->num_options, Dest->options);
  QString Problem;
  if (State && QByteArray(State) == QByteArray::number(IPP_PSTATE_STOPPED))
    Problem = QStringLiteral("The printer %1 is stopped").arg(Shown);
  else if (Accepting && QByteArray(Accepting) == "false")
    Problem = QStringLiteral("The printer %1 is not accepting jobs").arg(Shown);
  cupsFreeDests(1, Dest);
  return Problem;
}
