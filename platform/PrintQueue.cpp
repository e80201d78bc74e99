/*
 * Asks a CUPS server about its queues and sends it PDF jobs, through library functions found at
 * run time. A TPrintServer holds one connection, and the requests about queues and jobs go over it
 * as IPP messages. Submitting creates the job, streams the document from a file descriptor and
 * then asks whether the job survived, cancelling it if a later step fails. Failures are thrown as
 * EPrinter, with a server that timed out told apart from one that refused. The free functions at
 * the end wrap this for callers that want a text or a plain check.
 */
#include "platform/PrintQueue.h"

#include "platform/Exceptions.h"

#include <QSizeF>
#include <algorithm>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <dlfcn.h>
#include <iterator>
#include <unistd.h>

namespace {

// libcups is opened at the first question about a queue, not linked: with
// the libraries it pulls in (TLS, Kerberos, Avahi) it would add a fifth to
// every start of the program, PDF export included.
struct TCups {
  // Each pointer takes its type from the CUPS header, so the compiler checks calls through it as
  // it would direct ones.
  decltype(&cupsGetNamedDest) GetNamedDest;
  decltype(&cupsFreeDests) FreeDests;
  decltype(&cupsServer) Server;
  decltype(&cupsSetServer) SetServer;
  decltype(&cupsEncryption) Encryption;
  decltype(&ippPort) Port;
  decltype(&httpConnect2) Connect;
  decltype(&httpClose) Close;
  decltype(&httpSetTimeout) SetTimeout;
  decltype(&httpGetFd) GetFd;
  decltype(&ippNewRequest) NewRequest;
  decltype(&ippAddString) AddString;
  decltype(&ippAddStrings) AddStrings;
  decltype(&ippAddInteger) AddInteger;
  decltype(&ippFindAttribute) FindAttribute;
  decltype(&ippGetString) GetString;
  decltype(&ippGetInteger) GetInteger;
  decltype(&ippGetBoolean) GetBoolean;
  decltype(&ippGetCollection) GetCollection;
  decltype(&ippDelete) Delete;
  decltype(&cupsDoRequest) DoRequest;
  decltype(&cupsLastError) LastError;
  decltype(&cupsLastErrorString) LastErrorString;
  decltype(&cupsUser) User;
  decltype(&cupsStartDocument) StartDocument;
  decltype(&cupsWriteRequestData) WriteRequestData;
  decltype(&cupsFinishDocument) FinishDocument;
  decltype(&cupsCancelJob2) CancelJob;
  decltype(&pwgMediaForPWG) MediaForPwg;
  decltype(&pwgMediaForLegacy) MediaForLegacy;
  decltype(&pwgMediaForSize) MediaForSize;
};

// The member passed in supplies the type for the untyped address dlsym gives. False means the
// library has no function of that name.
template <class TFunction>
bool Bind(void* Library, const char* Name, TFunction& Function)
{
  Function = reinterpret_cast<TFunction>(::dlsym(Library, Name));
  return Function != nullptr;
}

// Stops at the first name not found and leaves the later members null, so the table may be used
// only when this returns true. A member added to TCups needs its line here too, or it stays null
// without any sign.
bool BindAll(void* L, TCups& F)
{
  return Bind(L, "cupsGetNamedDest", F.GetNamedDest) &&
         Bind(L, "cupsFreeDests", F.FreeDests) &&
         Bind(L, "cupsServer", F.Server) &&
         Bind(L, "cupsSetServer", F.SetServer) &&
         Bind(L, "cupsEncryption", F.Encryption) &&
         Bind(L, "ippPort", F.Port) &&
         Bind(L, "httpConnect2", F.Connect) &&
         Bind(L, "httpClose", F.Close) &&
         Bind(L, "httpSetTimeout", F.SetTimeout) &&
         Bind(L, "httpGetFd", F.GetFd) &&
         Bind(L, "ippNewRequest", F.NewRequest) &&
         Bind(L, "ippAddString", F.AddString) &&
         Bind(L, "ippAddStrings", F.AddStrings) &&
         Bind(L, "ippAddInteger", F.AddInteger) &&
         Bind(L, "ippFindAttribute", F.FindAttribute) &&
         Bind(L, "ippGetString", F.GetString) &&
         Bind(L, "ippGetInteger", F.GetInteger) &&
         Bind(L, "ippGetBoolean", F.GetBoolean) &&
         Bind(L, "ippGetCollection", F.GetCollection) &&
         Bind(L, "ippDelete", F.Delete) &&
         Bind(L, "cupsDoRequest", F.DoRequest) &&
         Bind(L, "cupsLastError", F.LastError) &&
         Bind(L, "cupsLastErrorString", F.LastErrorString) &&
         Bind(L, "cupsUser", F.User) &&
         Bind(L, "cupsStartDocument", F.StartDocument) &&
         Bind(L, "cupsWriteRequestData", F.WriteRequestData) &&
         Bind(L, "cupsFinishDocument", F.FinishDocument) &&
         Bind(L, "cupsCancelJob2", F.CancelJob) &&
         Bind(L, "pwgMediaForPWG", F.MediaForPwg) &&
         Bind(L, "pwgMediaForLegacy", F.MediaForLegacy) &&
         Bind(L, "pwgMediaForSize", F.MediaForSize);
}

// The library's functions, or nothing when it cannot be loaded.
const TCups* LoadedCups()
{
  // Runs once per process, even when several threads ask together, and a failure is kept as well:
  // later calls get null without trying again. The library stays open, since the pointers are used
  // until the process ends.
  static const TCups* Loaded = []() -> const TCups* {
    void* Library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    static TCups Functions;
    return Library && BindAll(Library, Functions) ? &Functions : nullptr;
  }();
  return Loaded;
}

// Only for code that runs after LoadedCups() has given a table, such as the methods of a
// constructed TPrintServer: the pointer is not checked here.
const TCups& Api()
{
  return *LoadedCups();
}

// Success is a range of codes in IPP, not one value: a job taken with some attributes ignored or
// substituted passes as well.
bool Succeeded(ipp_status_t Status)
{
  return Status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// PWG sizes are in hundredths of a millimetre.
QPageSize PaperOfSize(int Width, int Length)
{
  // For example, 21000 by 29700 becomes 210 by 297 mm.
  return QPageSize(QSizeF(Width / 100.0, Length / 100.0), QPageSize::Millimeter);
}

// The size in media-col-default, which a queue has even where its default
// has no PWG name (as a PPD's own Letter), else the one media-default names.
std::optional<QPageSize> DefaultPaper(ipp_t* Printer)
{
  const TCups& Cups = Api();
  ipp_attribute_t* Media = Cups.FindAttribute(Printer, "media-col-default/media-size", IPP_TAG_ZERO);
  // Each step passes a null on, so a queue lacking the collection or either dimension ends up at
  // the lookup by name below.
  ipp_t* Size = Media ? Cups.GetCollection(Media, 0) : nullptr;
  ipp_attribute_t* Width = Size ? Cups.FindAttribute(Size, "x-dimension", IPP_TAG_INTEGER) : nullptr;
  ipp_attribute_t* Length = Size ? Cups.FindAttribute(Size, "y-dimension", IPP_TAG_INTEGER) : nullptr;
  if (Width && Length)
    return PaperOfSize(Cups.GetInteger(Width, 0), Cups.GetInteger(Length, 0));
  const char* Name = Cups.GetString(Cups.FindAttribute(Printer, "media-default", IPP_TAG_ZERO), 0, nullptr);
  // The name may be in PWG's own form, as iso_a4_210x297mm, or in the older one, as iso-a4; the
  // second table is tried only when the first has no match.
  const pwg_media_t* Named = Name ? Cups.MediaForPwg(Name) : nullptr;
  if (!Named && Name)
    Named = Cups.MediaForLegacy(Name);
  if (!Named)
    return std::nullopt;
  return PaperOfSize(Named->width, Named->length);
}

// Gives all four margins or nothing: one missing edge discards the rest. The names stand in the
// order QMarginsF takes its arguments: left, top, right, bottom.
std::optional<QMarginsF> DefaultUnprintable(ipp_t* Printer)
{
  const TCups& Cups = Api();
  double Edges[4];
  const char* const Names[] = {"media-col-default/media-left-margin", "media-col-default/media-top-margin",
                               "media-col-default/media-right-margin", "media-col-default/media-bottom-margin"};
  for (std::size_t I = 0; I < std::size(Names); ++I) {
    ipp_attribute_t* Edge = Cups.FindAttribute(Printer, Names[I], IPP_TAG_INTEGER);
    if (!Edge)
      return std::nullopt;
    // Hundredths of a millimetre again, with a negative value taken as 0: 423 gives 4.23 mm.
    Edges[I] = std::max(Cups.GetInteger(Edge, 0), 0) / 100.0;
  }
  return QMarginsF(Edges[0], Edges[1], Edges[2], Edges[3]);
}

// The way back from a paper to its PWG name. Rounding matters, since a product of doubles may land
// just below the whole number: 215.9 by 279.4 mm must ask for 21590 by 27940. Where libcups finds
// no name the result is empty, and CreateJob then sends no media at all.
QByteArray MediaName(const QPageSize& Paper)
{
  const QSizeF Size = Paper.size(QPageSize::Millimeter);
  const pwg_media_t* Media = Api().MediaForSize(qRound(Size.width() * 100), qRound(Size.height() * 100));
  return Media ? QByteArray(Media->pwg) : QByteArray();
}

// Owns a response; a request is owned by cupsDoRequest once sent.
struct TResponse {
  // Null when the request brought no answer; ippDelete accepts that.
  ipp_t* Message;
  ~TResponse() { Api().Delete(Message); }
};

} // namespace

TPrintServer::TPrintServer()
{
  const TCups* Cups = LoadedCups();
  if (!Cups)
    throw EPrinter(QStringLiteral("The print system is not installed (libcups.so.2 cannot be loaded)"));
  const char* Host = Cups->Server();
  // Set before connecting, because the message for a failed connection already shows it.
  FShownName = PrintServerName();
  // The wait for a connection is given in milliseconds, the one for answers below in seconds,
  // hence the factor here only.
  FConnection = Cups->Connect(Host, Cups->Port(), nullptr, AF_UNSPEC, Cups->Encryption(), 1,
                              PrintServerTimeoutSeconds * 1000, nullptr);
  if (!FConnection)
    throw EPrinter(QStringLiteral("The print server is not running (%1)").arg(FShownName));
  // The connection keeps this pointer for GiveUp, so the object must stay at its address for as
  // long as the connection is open.
  Cups->SetTimeout(FConnection, PrintServerTimeoutSeconds, GiveUp, this);
}

// Runs only for an object whose constructor finished, so the library is loaded and the connection
// is not null.
TPrintServer::~TPrintServer()
{
  Api().Close(FConnection);
}

// Called when the server has said nothing for the whole timeout: the wait
// ends and the request fails.
int TPrintServer::GiveUp(_http_s*, void* Server)
{
  // No method here clears the flag: after one timeout, each later failure on this object is
  // reported as silence.
  static_cast<TPrintServer*>(Server)->FSilent = true;
  // 0 tells libcups to stop waiting; any other value would start another wait.
  return 0;
}

// Words the latest failure, the most specific cause first. It reads libcups' last error, which the
// next request on this thread replaces, so it must be called before another one is made.
QString TPrintServer::LastProblem() const
{
  if (FSilent)
    return SilentServerProblem(FShownName);
  // libcups closes a connection it could not make again; its message then
  // holds a stale errno.
  if (Api().GetFd(FConnection) < 0)
    return QStringLiteral("The print server is not running (%1)").arg(FShownName);
  return QStringLiteral("The print server %1 refused: %2")
    .arg(FShownName, QString::fromUtf8(Api().LastErrorString()));
}

void TPrintServer::Fail() const
{
  throw EPrinter(LastProblem());
}

// Encoding keeps the name one segment of the path: a space becomes %20 and a slash %2F.
QByteArray TPrintServer::Resource(const QString& Queue)
{
  return "/printers/" + QUrl::toPercentEncoding(Queue);
}

// A request about Queue, addressed as libcups addresses its own.
ipp_t* TPrintServer::QueueRequest(int Operation, const QString& Queue)
{
  const TCups& Cups = Api();
  // ippNewRequest puts the charset and language in first, where IPP wants them, and the target
  // comes next. Callers add their own attributes after it, operation attributes before job ones,
  // and hand the request to DoRequest, which frees it.
  ipp_t* Request = Cups.NewRequest(static_cast<ipp_op_t>(Operation));
  const QByteArray Uri = "ipp://localhost:" + QByteArray::number(Cups.Port()) + Resource(Queue);
  Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri.constData());
  return Request;
}

QString TPrintServer::DefaultQueue()
{
  // Without a name libcups asks this connection only: the environment, the
  // user's lpoptions, then the server.
  cups_dest_t* Dest = Api().GetNamedDest(FConnection, nullptr, nullptr);
  // Only a plain "not found" means that no default is set, and gives an empty name. Silence or
  // another error throws instead, so that a broken server is not taken for one without a default.
  if (!Dest) {
    if (FSilent || Api().LastError() != IPP_STATUS_ERROR_NOT_FOUND)
      Fail();
    return {};
  }
  const QString Name = QString::fromUtf8(Dest->name);
  Api().FreeDests(1, Dest);
  return Name;
}

// Asked directly rather than through cupsGetNamedDest, which looks for a
// queue it cannot find on the default connection, without our timeout.
TPrintQueue TPrintServer::Queue(const QString& Name)
{
  const QString Chosen = Name.isEmpty() ? DefaultQueue() : Name;
  if (Chosen.isEmpty())
    throw EPrinter(QStringLiteral("There is no default printer currently selected"));
  const TCups& Cups = Api();
  ipp_t* Request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, Chosen);
  // The server is asked for these alone, so an attribute read from the answer further down must be
  // listed here.
  static const char* const Wanted[] = {"printer-name", "printer-state", "printer-is-accepting-jobs", "media-default",
                                       "media-col-default"};
  Cups.AddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(Wanted)), nullptr, Wanted);
  const TResponse Response{Cups.DoRequest(FConnection, Request, Resource(Chosen).constData())};
  // Both are checked, since a refusal can arrive as a proper message that carries an error status.
  if (!Response.Message || !Succeeded(Cups.LastError())) {
    if (!FSilent && Cups.LastError() == IPP_STATUS_ERROR_NOT_FOUND)
      throw EPrinter(QStringLiteral("The printer %1 does not exist").arg(Chosen));
    Fail();
  }
  TPrintQueue Queue;
  const char* Shown = Cups.GetString(Cups.FindAttribute(Response.Message, "printer-name", IPP_TAG_NAME), 0, nullptr);
  // The server's own spelling is preferred to the caller's and is used in the problems below.
  Queue.Name = Shown ? QString::fromUtf8(Shown) : Chosen;
  ipp_attribute_t* State = Cups.FindAttribute(Response.Message, "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* Accepting = Cups.FindAttribute(Response.Message, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  // A stopped or refusing queue is returned with its problem, not thrown, and stopped wins when
  // both hold. An attribute missing from the answer raises no problem.
  if (State && Cups.GetInteger(State, 0) == IPP_PSTATE_STOPPED)
    Queue.Problem = QStringLiteral("The printer %1 is stopped").arg(Queue.Name);
  else if (Accepting && !Cups.GetBoolean(Accepting, 0))
    Queue.Problem = QStringLiteral("The printer %1 is not accepting jobs").arg(Queue.Name);
  Queue.Paper = DefaultPaper(Response.Message);
  Queue.Unprintable = DefaultUnprintable(Response.Message);
  return Queue;
}

int TPrintServer::Submit(const QString& Queue, const TJobTicket& Ticket, int Fd)
{
  // Outside the try block: if this throws there is no job number to cancel.
  const int Job = CreateJob(Queue, Ticket);
  try {
    SendDocument(Queue, Job, Fd);
    CheckJobKept(Queue, Job);
  } catch (const EPrinter&) {
    // A silent server would hold the cancel as long again.
    if (!FSilent)
      Api().CancelJob(FConnection, Queue.toUtf8().constData(), Job, 0);
    // The error's text was made before the cancel request, which therefore cannot change what the
    // user reads.
    throw;
  }
  return Job;
}

// Asked directly rather than through cupsCreateJob, which looks the queue
// up with cupsGetNamedDest.
int TPrintServer::CreateJob(const QString& Queue, const TJobTicket& Ticket)
{
  const TCups& Cups = Api();
  ipp_t* Request = QueueRequest(IPP_OP_CREATE_JOB, Queue);
  Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups.User());
  Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, Ticket.Name.toUtf8().constData());
  Cups.AddInteger(Request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", Ticket.Copies);
  // As Qt asks (Collate): without it a queue may leave the copies to a
  // device that cannot make them.
  Cups.AddString(Request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "multiple-document-handling", nullptr,
                 "separate-documents-collated-copies");
  // Empty leaves the choice of one or two sides to the queue's own default.
  if (!Ticket.Sides.isEmpty())
    Cups.AddString(Request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "sides", nullptr, Ticket.Sides.constData());
  const QByteArray Media = MediaName(Ticket.Paper);
  if (!Media.isEmpty())
    Cups.AddString(Request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, Media.constData());
  const TResponse Response{Cups.DoRequest(FConnection, Request, Resource(Queue).constData())};
  ipp_attribute_t* Id = Response.Message ? Cups.FindAttribute(Response.Message, "job-id", IPP_TAG_INTEGER) : nullptr;
  // Job numbers start at 1, so 0 can stand for a missing id; a successful status without an id
  // still fails below.
  const int Job = Id ? Cups.GetInteger(Id, 0) : 0;
  if (!Succeeded(Cups.LastError()) || Job <= 0)
    Fail();
  return Job;
}

void TPrintServer::SendDocument(const QString& Queue, int Job, int Fd)
{
  const TCups& Cups = Api();
  const QByteArray Name = Queue.toUtf8();
  // The final 1 marks this as the job's last document, so the server need not wait for more. A
  // "continue" status means it is ready for the data.
  if (Cups.StartDocument(FConnection, Name.constData(), Job, nullptr, CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
    Fail();
  QByteArray Buffer(1 << 16, Qt::Uninitialized);
  // pread takes its own offset, so the document is sent from its start wherever writing left the
  // descriptor's position. With full reads, 150000 bytes go out as 65536, 65536 and 18928, and the
  // next read gives 0 and ends the loop.
  for (off_t Offset = 0;;) {
    const ssize_t Read = ::pread(Fd, Buffer.data(), static_cast<std::size_t>(Buffer.size()), Offset);
    // A signal cut the read short before any data came: the same offset is tried again.
    if (Read < 0 && errno == EINTR)
      continue;
    if (Read < 0)
      throw EPrinter(
        QStringLiteral("Cannot read the print job back: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (Read == 0)
      break;
    if (Cups.WriteRequestData(FConnection, Buffer.constData(), static_cast<std::size_t>(Read)) != HTTP_STATUS_CONTINUE)
      Fail();
    Offset += Read;
  }
  // The server's verdict on the whole document comes only here, after the last piece was written.
  if (!Succeeded(Cups.FinishDocument(FConnection, Name.constData())))
    Fail();
}

// A job the server took may be cancelled or aborted at once, as when the
// queue's filters refuse the document. One already gone has finished.
void TPrintServer::CheckJobKept(const QString& Queue, int Job)
{
  const TCups& Cups = Api();
  ipp_t* Request = QueueRequest(IPP_OP_GET_JOB_ATTRIBUTES, Queue);
  Cups.AddInteger(Request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job);
  Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  const TResponse Response{Cups.DoRequest(FConnection, Request, Resource(Queue).constData())};
  if (!FSilent && Cups.LastError() == IPP_STATUS_ERROR_NOT_FOUND)
    return;
  if (!Response.Message || !Succeeded(Cups.LastError()))
    Fail();
  ipp_attribute_t* State = Cups.FindAttribute(Response.Message, "job-state", IPP_TAG_ENUM);
  // IPP's job states start at 3, so a missing state, read as 0, counts as a job that was kept.
  const int Value = State ? Cups.GetInteger(State, 0) : 0;
  if (Value == IPP_JSTATE_CANCELED || Value == IPP_JSTATE_ABORTED)
    throw EPrinter(QStringLiteral("The print server %1 dropped job %2 at once").arg(FShownName).arg(Job));
}

QString PrintServerName()
{
  const TCups* Cups = LoadedCups();
  if (!Cups)
    return QStringLiteral("(none)");
  const char* Host = Cups->Server();
  // A leading slash means the path of a local socket, which has no port; a host is shown with its
  // port, as localhost:631.
  return Host[0] == '/' ? QString::fromLocal8Bit(Host)
                        : QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(Host)).arg(Cups->Port());
}

QString SilentServerProblem(const QString& Name)
{
  return QStringLiteral("The print server %1 does not answer").arg(Name);
}

// Connects anew for each call and may wait for the timeout. An empty Name asks about the default
// queue, and errors from the connection or lookup come back as text like a queue's own problem.
QString PrintQueueProblem(const QString& Name)
{
  try {
    TPrintServer Server;
    return Server.Queue(Name).Problem;
  } catch (const EPrinter& E) {
    return E.Message();
  }
}

void CheckPrintServerAnswers()
{
  // Declared outside the try block so that the handler can still ask it about silence; it is empty
  // there when the constructor threw.
  std::optional<TPrintServer> Server;
  try {
    Server.emplace();
    // The name is not needed, only whether an answer comes. A missing library, a refused
    // connection or another error is swallowed below; a timeout alone is passed on.
    Server->DefaultQueue();
  } catch (const EPrinter&) {
    if (Server && Server->Silent())
      throw;
  }
}

// libcups keeps this setting per thread, so both the call with true and the later one with false
// must be made on the thread concerned.
void KeepThreadOffPrintServer(bool Off)
{
  const TCups* Cups = LoadedCups();
  if (!Cups)
    return;
  // No file can lie under /dev/null: every connection fails at once. Null
  // reads the environment and the user's settings again.
  Cups->SetServer(Off ? "/dev/null/no-print-server" : nullptr);
}
