/*
 * Puts the blocking question to the print server on a detached thread and watches for its answer
 * from a local event loop, so the calling thread keeps painting. One shared future behind a mutex
 * joins the two sides: an ask either finds the question still running or starts a new one. The
 * answer, or the lack of one, then decides whether the calling thread's libcups is kept off the
 * server.
 */
#include "platform/PrintServerWatch.h"

#include "platform/Exceptions.h"
#include "platform/PrintQueue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

TServerWord Question()
{
  // An exception let through would be stored in the future and thrown again by Word.get() in
  // AskPrintServer.
  try {
    CheckPrintServerAnswers();
    return {};
  } catch (const EPrinter& E) {
    return {false, E.Message()};
  } catch (const std::exception& E) {
    return {false, QString::fromLocal8Bit(E.what())};
  }
}

// The question on its way, or one answered and not yet taken.
std::shared_future<TServerWord> Pending()
{
  static std::mutex Lock;
  static std::shared_future<TServerWord> Asked;
  const std::lock_guard Guard(Lock);
  // A wait of zero only looks at the state. A finished answer is not reused, so a later ask
  // notices a server that has changed.
  const bool Running = Asked.valid() && Asked.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  if (!Running) {
    std::packaged_task<TServerWord()> Task(Question);
    Asked = Task.get_future().share();
    // Not joined: on a silent server it outlives the wait, up to the
    // server's timeout, and the program may end meanwhile.
    std::thread(std::move(Task)).detach();
  }
  return Asked;
}

bool Ready(const std::shared_future<TServerWord>& Word)
{
  return Word.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

TServerWord AskPrintServer(int PatienceMs)
{
  KeepThreadOffPrintServer(false);
  const QString Name = PrintServerName();
  const std::shared_future<TServerWord> Word = Pending();
  QElapsedTimer Clock;
  Clock.start();
  QEventLoop Loop;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
    if (Ready(Word) || Clock.elapsed() >= PatienceMs)
      Loop.quit();
  });
  Poll.start(5);
  if (!Ready(Word))
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
  // Looked at once more, so an answer that comes just as patience ends still counts.
  const TServerWord Said = Ready(Word) ? Word.get() : TServerWord{false, SilentServerProblem(Name)};
  KeepThreadOffPrintServer(!Said.Answers);
  return Said;
}

QString FileOnlyNotice(const TServerWord& Word)
{
  return Word.Answers ? QString() : QStringLiteral("%1, so only a file can be printed to.").arg(Word.Problem);
}
