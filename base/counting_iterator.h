// An input iterator over a text that records the last character read
// through it, so that a parser driven by iterators (a JSON reader's SAX
// interface) can have its faults placed at a byte offset:
//
//   const char* last = text.data();
//   base::CountingIterator first(text.data(), &last), end(text.data() + text.size(), &last);
//   parse(first, end);  // afterwards last - text.data() is how far it read
#pragma once

#include <cstddef>
#include <iterator>

namespace base {

class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* at, const char** last_read) : at_(at), last_read_(last_read) {}
  reference operator*() const {
    *last_read_ = at_;
    return *at_;
  }
  CountingIterator& operator++() {
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++at_;
    return old;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_ = nullptr;
  const char** last_read_ = nullptr;
};

}  // namespace base
