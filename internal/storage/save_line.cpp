/*
 * Take numbers a file's turns from 0, WaitFor blocks until a number comes first, and Done moves
 * the line on.
 */
#include "internal/storage/save_line.h"

namespace storage {

uint64_t SaveLines::Take(size_t file) {
  std::lock_guard lock(mutex_);
  ++open_;
  return lines_.at(file).taken++;
}

void SaveLines::WaitFor(size_t file, uint64_t number) {
  std::unique_lock lock(mutex_);
  Line& line = lines_.at(file);
  changed_.wait(lock, [&] { return line.first == number; });
}

void SaveLines::Done(size_t file, uint64_t number) {
  {
    std::lock_guard lock(mutex_);
    Line& line = lines_.at(file);
    --open_;
    if (number != line.first) {
      // With first at 0, Done(1) is only stored; Done(0) then moves first to 1, finds 1 stored and
      // ends at 2.
      line.doneEarly.insert(number);
    } else {
      ++line.first;
      // Turns given up while an earlier one wrote are passed over.
      while (!line.doneEarly.empty() && *line.doneEarly.begin() == line.first) {
        line.doneEarly.erase(line.doneEarly.begin());
        ++line.first;
      }
    }
  }
  // Waiters of every file and WaitForAll share this condition, so waking just one could miss the
  // right one.
  changed_.notify_all();
}

bool SaveLines::WaitForAll(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, patience, [&] { return open_ == 0; });
}

}  // namespace storage
