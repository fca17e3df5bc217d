// A count of the changes to the tables that the names of a formula resolve through: the
// formulas' variables, lines and parameters, the global names and the functions. What a
// name of a compiled formula resolved to can then be kept, and used while the count
// stays the same, instead of being looked up again for every security.
#pragma once

#include <atomic>

inline std::atomic<unsigned>& NameTablesGenerationCounter() {
  static std::atomic<unsigned> counter{1};
  return counter;
}

// Never 0, so that 0 can stand for "nothing resolved yet".
inline unsigned NameTablesGeneration() { return NameTablesGenerationCounter().load(std::memory_order_relaxed); }

// Called by whatever adds, replaces or removes a name, or changes where a formula's names
// are looked for.
inline void NameTablesChanged() {
  auto& counter = NameTablesGenerationCounter();
  if (counter.fetch_add(1, std::memory_order_relaxed) + 1 == 0) counter.fetch_add(1, std::memory_order_relaxed);
}
