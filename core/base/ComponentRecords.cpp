/*
 * Releases a block group's entries by their actual type, then empties the arrays; pointers inside
 * the lists stay untouched.
 */
#include "core/base/ComponentRecords.h"

#include <cstdlib>

void BlockListGroup::Clear() {
  for (void* p : lists) delete static_cast<NamedList*>(p);
  for (void* p : blocks) std::free(p);
  for (void* p : arrays) delete static_cast<CPtrArray*>(p);
  lists.RemoveAll();
  values.RemoveAll();
  blocks.RemoveAll();
  arrays.RemoveAll();
}
