#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// Where each line of a text starts, written once: all at once for a small
// text, or a stretch at a time on a thread of its own for a large one, so
// that its first lines can be read before its last are found. A line can
// be read once its start and the next line's are there.
class TLineStarts {
public:
  explicit TLineStarts(std::size_t Count);
  // Stops the thread that finds them, if it still runs.
  ~TLineStarts();
  TLineStarts(const TLineStarts&) = delete;
  TLineStarts& operator=(const TLineStarts&) = delete;

  std::uint32_t* Data() { return FStarts.data(); }
  const std::uint32_t* Data() const { return FStarts.data(); }

  // The lines from 0 whose starts are all there.
  int Known() const { return FKnown.load(std::memory_order_acquire); }
  // Waits until the first Lines starts are there.
  void WaitFor(int Lines) const;

  // Find(Starts, Publish, Stopped) writes the starts, calls Publish with
  // how many from the first are there every now and then, and returns
  // soon after Stopped says so; all are taken as there once it returns.
  using TFind = std::function<void(std::uint32_t* Starts, const std::function<void(int)>& Publish,
                                   const std::function<bool()>& Stopped)>;
  void FindAside(TFind Find);
  // All written already.
  void Found();

private:
  void Publish(int Lines);

  std::vector<std::uint32_t> FStarts;
  std::atomic<int> FKnown{0};
  std::atomic<bool> FStop{false};
  std::thread FFind;
};
