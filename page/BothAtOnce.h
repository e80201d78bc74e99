#pragma once

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

// Texts from this many bytes on are worth the work of a second thread.
constexpr std::size_t LargeTextFrom = std::size_t{4} << 20;

// Starts Work on a thread of its own and gives the thread, to be joined;
// when no thread can be had, runs Work here and gives none.
template <class TWork>
std::thread StartAside(const TWork& Work)
{
  try {
    return std::thread(Work);
  } catch (const std::system_error&) {
    Work();
    return {};
  }
}

// Runs Second on a thread of its own while First runs here; both run here
// when no thread can be had. Gives what Second raised, if anything.
template <class TFirst, class TSecond>
std::exception_ptr BothAtOnce(const TFirst& First, const TSecond& Second)
{
  std::exception_ptr Raised;
  const auto Guarded = [&] {
    try {
      Second();
    } catch (...) {
      Raised = std::current_exception();
    }
  };
  std::thread Helper;
  try {
    Helper = std::thread(Guarded);
  } catch (const std::system_error&) {
    Guarded();
  }
  // A join left out on a raise here would end the program.
  struct TJoin {
    std::thread& Helper;
    ~TJoin()
    {
      if (Helper.joinable())
        Helper.join();
    }
  } Join{Helper};
  First();
  return Raised;
}
