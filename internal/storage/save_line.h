// The order of one process's saves: each file has a line of numbered turns,
// taken when the saves are asked for; a turn's write waits until every
// earlier turn of its file is done (written or given up).
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace storage {

class SaveLines {
 public:
  static constexpr size_t Files = 4;

  // The next turn of the file's line.
  uint64_t Take(size_t file);
  // Until every turn of the file before `number` is done.
  void WaitFor(size_t file, uint64_t number);
  // The turn has written or is given up; once per turn.
  void Done(size_t file, uint64_t number);
  // Until every turn taken so far is done, for at most `patience`; false
  // when some are not.
  bool WaitForAll(std::chrono::milliseconds patience);

 private:
  struct Line {
    uint64_t taken = 0;          // turns handed out
    uint64_t first = 0;          // the first turn not yet done
    std::set<uint64_t> doneEarly;  // turns after `first` done already
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Line, Files> lines_;
  int64_t open_ = 0;  // turns taken and not yet done, of every file
};

}  // namespace storage
