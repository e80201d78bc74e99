#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <optional>

// How long a question to the print server may wait for its answer.
constexpr int PrintServerTimeoutSeconds = 5;

struct _http_s;
struct _ipp_s;

// A print queue as the server describes it.
struct TPrintQueue {
  QString Name;
  // Why it cannot take a job now, or an empty string when it can.
  QString Problem;
  // Its default paper, when it names one we know.
  std::optional<QPageSize> Paper;
  // The edges of that paper it cannot print on, in millimetres, when it
  // says.
  std::optional<QMarginsF> Unprintable;
};

// What a job asks of the queue besides its document.
struct TJobTicket {
  QString Name;
  // Collated: a job of several pages comes out whole, Copies times.
  int Copies = 1;
  QPageSize Paper;
  // The IPP "sides" keyword, as two-sided-long-edge; empty: the queue's own.
  QByteArray Sides;
};

// A connection to the print server the environment and the user's settings
// name (libcups, loaded at the first use). Every wait on it ends after
// PrintServerTimeoutSeconds without a word from the server, as an error.
// Everything raises EPrinter with a message for the user.
class TPrintServer {
public:
  TPrintServer();
  ~TPrintServer();
  TPrintServer(const TPrintServer&) = delete;
  TPrintServer& operator=(const TPrintServer&) = delete;

  // The user's default queue, or an empty string when there is none.
  QString DefaultQueue();
  // The queue Name names; an empty name is the default queue.
  TPrintQueue Queue(const QString& Name);
  // Creates a job on Queue and sends the PDF document in Fd, from its
  // start to its end, as the job's only document. Gives the job's id once
  // the server has taken the document; a job left half made is cancelled.
  int Submit(const QString& Queue, const TJobTicket& Ticket, int Fd);
  // Whether a wait on the server ran out.
  bool Silent() const { return FSilent; }

private:
  static int GiveUp(_http_s* Connection, void* Server);
  // Why the last request failed, in words for the user.
  QString LastProblem() const;
  [[noreturn]] void Fail() const;
  static QByteArray Resource(const QString& Queue);
  static _ipp_s* QueueRequest(int Operation, const QString& Queue);
  int CreateJob(const QString& Queue, const TJobTicket& Ticket);
  void SendDocument(const QString& Queue, int Job, int Fd);
  void CheckJobKept(const QString& Queue, int Job);

  QString FShownName;
  _http_s* FConnection = nullptr;
  bool FSilent = false;
};

// The print server the calling thread reaches, as the user knows it: its
// socket, or its host and port.
QString PrintServerName();
// Why a server that takes connections cannot be used.
QString SilentServerProblem(const QString& Name);

// Why a print queue cannot take a job now, or an empty string when it can.
// An empty name asks about the default queue.
QString PrintQueueProblem(const QString& Name);

// Raises EPrinter when the print server takes connections but does not
// answer: Qt's print dialog would wait minutes on it. A server that is not
// there at all is left to the dialog, which can still print to a file.
void CheckPrintServerAnswers();

// Keeps libcups on the calling thread, and with it Qt's printing there, off
// the print server while Off: Qt then offers printing to a file alone, at
// once, where a silent server holds each of its calls for minutes. Other
// threads still reach the server.
void KeepThreadOffPrintServer(bool Off);
