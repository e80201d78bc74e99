/*
 * Shares a table of line starts between the thread that fills it and its readers: the writer
 * stores the count of finished starts with release and wakes the waiters, who load it with acquire
 * and so see those starts.
 */
#include "page/LineStarts.h"

#include "page/BothAtOnce.h"
#include "platform/TextFile.h"

TLineStarts::TLineStarts(std::size_t Count)
{
  // Reserving first lets the advice reach the memory before resize fills it with zeros.
  FStarts.reserve(Count);
  AdviseHugePages(FStarts.data(), Count * sizeof(std::uint32_t));
  FStarts.resize(Count);
}

TLineStarts::~TLineStarts()
{
  FStop = true;
  if (FFind.joinable())
    FFind.join();
}

void TLineStarts::WaitFor(int Lines) const
{
  for (int Known = FKnown.load(std::memory_order_acquire); Known < Lines;
       Known = FKnown.load(std::memory_order_acquire))
    FKnown.wait(Known, std::memory_order_acquire);
}

void TLineStarts::Publish(int Lines)
{
  FKnown.store(Lines, std::memory_order_release);
  FKnown.notify_all();
}

void TLineStarts::FindAside(TFind Find)
{
  FFind = StartAside([this, Find = std::move(Find)] {
    Find(FStarts.data(), [this](int Lines) { Publish(Lines); },
         [this] { return FStop.load(std::memory_order_relaxed); });
    Publish(static_cast<int>(FStarts.size()));
  });
}

void TLineStarts::Found()
{
  Publish(static_cast<int>(FStarts.size()));
}
