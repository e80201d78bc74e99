#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Work on threads of their own whose results come back to the thread of a
// context object (the GUI thread): only the latest work's result is taken,
// so the window never waits on work it no longer wants. The destructor
// tells every thread to stop and waits for them.
class TBackgroundWork {
public:
  explicit TBackgroundWork(QObject* Context) : FContext(Context) {}
  ~TBackgroundWork()
  {
    Cancel();
    for (TJob& Job : FJobs)
      Job.Thread.join();
    FState->Alive = false;
  }
  TBackgroundWork(const TBackgroundWork&) = delete;
  TBackgroundWork& operator=(const TBackgroundWork&) = delete;

  // Runs Work(Stop), Stop being a const std::atomic<bool>&, on a thread;
  // then Done(result) on the context's thread, unless other work was
  // started or Cancel called meanwhile. Work started before is told to stop.
  template <class TWork, class TDone>
  void Start(TWork Work, TDone Done)
  {
    Cancel();
    Reap();
    const unsigned Generation = ++FState->Generation;
    FState->Running = true;
    auto Stop = std::make_shared<std::atomic<bool>>(false);
    auto Finished = std::make_shared<std::atomic<bool>>(false);
    std::thread Thread([Context = FContext, State = FState, Generation, Stop, Finished, Work = std::move(Work),
                        Done = std::move(Done)]() mutable {
      auto Result = std::make_shared<decltype(Work(*Stop))>(Work(*Stop));
      QMetaObject::invokeMethod(
        Context,
        [State, Generation, Result, Done = std::move(Done)]() mutable {
          if (!State->Alive || State->Generation != Generation)
            return;
          State->Running = false;
          Done(std::move(*Result));
        },
        Qt::QueuedConnection);
      Finished->store(true);
    });
    FJobs.push_back({std::move(Thread), std::move(Stop), std::move(Finished)});
  }

  // Drops the result of the work under way and tells it to stop.
  void Cancel()
  {
    ++FState->Generation;
    FState->Running = false;
    for (TJob& Job : FJobs)
      Job.Stop->store(true);
  }

  // Whether the latest work has yet to hand its result over.
  bool Running() const { return FState->Running; }

private:
  // Read and written on the context's thread only.
  struct TState {
    unsigned Generation = 0;
    bool Running = false;
    bool Alive = true;
  };
  struct TJob {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Stop;
    std::shared_ptr<std::atomic<bool>> Finished;
  };

  // Joins the threads that are done.
  void Reap()
  {
    std::erase_if(FJobs, [](TJob& Job) {
      if (!Job.Finished->load())
        return false;
      Job.Thread.join();
      return true;
    });
  }

  QObject* FContext;
  std::shared_ptr<TState> FState = std::make_shared<TState>();
  std::vector<TJob> FJobs;
};
