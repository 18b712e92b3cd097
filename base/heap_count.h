// Benchmark support (library base_heap_count, not product code): counts the
// program's heap allocations. Linking the library replaces operator new and
// delete with ones that count, for the whole program.
//
//   const int64_t before = base::HeapAllocations();
//   for (auto _ : state) work();
//   state.counters["allocs_per_call"] = double(base::HeapAllocations() - before) / calls;
#pragma once

#include <cstdint>

namespace base {

// The calls of operator new so far in this program.
int64_t HeapAllocations();

}  // namespace base
