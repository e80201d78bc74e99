#include "platform/PrintQueue.h"

#include <cups/cups.h>
#include <dlfcn.h>

namespace {

// libcups is opened at the first question about a queue, not linked: with
// the libraries it pulls in (TLS, Kerberos, Avahi) it would add a fifth to
// every start of the program, PDF export included.
struct TCups {
  decltype(&cupsGetNamedDest) GetNamedDest;
  decltype(&cupsFreeDests) FreeDests;
  decltype(&cupsGetOption) GetOption;
  decltype(&cupsServer) Server;
  decltype(&cupsEncryption) Encryption;
  decltype(&ippPort) Port;
  decltype(&httpConnect2) Connect;
  decltype(&httpClose) Close;
};

template <class TFunction>
bool Bind(void* Library, const char* Name, TFunction& Function)
{
  Function = reinterpret_cast<TFunction>(::dlsym(Library, Name));
  return Function != nullptr;
}

// The library's functions, or nothing when it cannot be loaded.
const TCups* Cups()
{
  static const TCups* Loaded = []() -> const TCups* {
    void* Library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    static TCups Functions;
    if (Library && Bind(Library, "cupsGetNamedDest", Functions.GetNamedDest) &&
        Bind(Library, "cupsFreeDests", Functions.FreeDests) && Bind(Library, "cupsGetOption", Functions.GetOption) &&
        Bind(Library, "cupsServer", Functions.Server) && Bind(Library, "cupsEncryption", Functions.Encryption) &&
        Bind(Library, "ippPort", Functions.Port) && Bind(Library, "httpConnect2", Functions.Connect) &&
        Bind(Library, "httpClose", Functions.Close))
      return &Functions;
    return nullptr;
  }();
  return Loaded;
}

bool ServerAnswers(const TCups& Api)
{
  http_t* Connection =
    Api.Connect(Api.Server(), Api.Port(), nullptr, AF_UNSPEC, Api.Encryption(), 1, 5000, nullptr);
  if (!Connection)
    return false;
  Api.Close(Connection);
  return true;
}

} // namespace

QString PrintQueueProblem(const QString& Name)
{
  const TCups* Api = Cups();
  if (!Api)
    return QStringLiteral("The print system is not installed (libcups.so.2 cannot be loaded)");
  const QByteArray Queue = Name.toUtf8();
  cups_dest_t* Dest = Api->GetNamedDest(CUPS_HTTP_DEFAULT, Name.isEmpty() ? nullptr : Queue.constData(), nullptr);
  if (!Dest) {
    if (!ServerAnswers(*Api))
      return QStringLiteral("The print server is not running (%1)").arg(QString::fromLocal8Bit(Api->Server()));
    if (Name.isEmpty())
      return QStringLiteral("There is no default printer currently selected");
    return QStringLiteral("The printer %1 does not exist").arg(Name);
  }
  const QString Shown = QString::fromUtf8(Dest->name);
  const char* State = Api->GetOption("printer-state", Dest->num_options, Dest->options);
  const char* Accepting = Api->GetOption("printer-is-accepting-jobs", Dest->num_options, Dest->options);
  QString Problem;
  if (State && QByteArray(State) == QByteArray::number(IPP_PSTATE_STOPPED))
    Problem = QStringLiteral("The printer %1 is stopped").arg(Shown);
  else if (Accepting && QByteArray(Accepting) == "false")
    Problem = QStringLiteral("The printer %1 is not accepting jobs").arg(Shown);
  Api->FreeDests(1, Dest);
  return Problem;
}
