// The background tasks of one owner: started with Go, waited for with Wait,
// and told to stop their waits with Stop (a delayed answer nobody will read
// any more). Tasks that write files are not cut short: Wait lets them end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace base {

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  // Stops and waits.
  ~TaskGroup();

  void Go(std::function<void()> task);
  // Waits that long on a task; false when the group stopped meanwhile.
  bool Sleep(std::chrono::milliseconds duration);
  void Stop();
  // Until every task started so far has ended.
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t running_ = 0;
  bool stopped_ = false;
};

}  // namespace base
