#include "formula/values/AllocHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "formula/values/SeriesValue.h"

AllocByKindHook AllocByKind = nullptr;
FreeByKindHook FreeByKind = nullptr;

namespace {

// A kind-4 block: 8 bytes in front of the elements keep them aligned; the count sits in
// the four bytes right before the first element.
constexpr size_t kSeriesHead = 8;

// Series of the same lengths come and go for every security a formula runs over; a few
// freed blocks are kept per thread and handed out again, so that the heap is not grown
// and trimmed (and its pages faulted in) for each of them.
// Set when the thread's cache has ended: the thread-local objects that end after it (and, on
// the main thread, the static ones) may still free series, and these go straight back to
// the heap instead of into a cache that is gone. Trivial, so it outlives the cache.
thread_local bool t_seriesBlocksEnded = false;

class SeriesBlockCache {
 public:
  ~SeriesBlockCache() {
    for (auto& entry : m_blocks) std::free(entry.block);
    t_seriesBlocksEnded = true;
  }
  BYTE* Take(int count) {
    if (t_seriesBlocksEnded) return nullptr;
    // The block freed last first: it is the likeliest still to be in the cache.
    for (size_t i = m_blocks.size(); i-- > 0;) {
      if (m_blocks[i].count != count) continue;
      BYTE* block = m_blocks[i].block;
      m_blocks[i] = m_blocks.back();
      m_blocks.pop_back();
      return block;
    }
    return nullptr;
  }
  bool Keep(BYTE* block, int count) {
    if (t_seriesBlocksEnded || m_blocks.size() >= kMaxBlocks) return false;
    m_blocks.push_back({block, count});
    return true;
  }

 private:
  static constexpr size_t kMaxBlocks = 32;
  struct Entry {
    BYTE* block;
    int count;
  };
  std::vector<Entry> m_blocks;
};

thread_local SeriesBlockCache t_seriesBlocks;

// A kept block's elements are alive and have no extensions: only their values are
// written (when fill is given). A fresh block's elements are made.
SeriesValue* NewSeriesBlock(INT_PTR n, const double* fill) {
  if (n < 1 || size_t(n) > (INT32_MAX - kSeriesHead) / sizeof(SeriesValue)) return nullptr;
  const int32_t count = int32_t(n);
  BYTE* block = t_seriesBlocks.Take(count);
  const bool kept = block != nullptr;
  if (!block) block = static_cast<BYTE*>(std::malloc(kSeriesHead + size_t(n) * sizeof(SeriesValue)));
  if (!block) return nullptr;
  std::memcpy(block + kSeriesHead - 4, &count, 4);
  SeriesValue* values = reinterpret_cast<SeriesValue*>(block + kSeriesHead);
  if (!kept) {
    const double v = fill ? *fill : MissingValue;
    for (INT_PTR i = 0; i < n; ++i) new (values + i) SeriesValue(v);
  } else if (fill) {
    const double v = *fill;
    for (INT_PTR i = 0; i < n; ++i) values[i].value = v;
  }
  return values;
}

// Whether any element has an extension. Extensions are rare: one scan tells, reading
// whole elements (number and pointer) and keeping the pointer half of their union.
bool AnyExtra(const SeriesValue* values, int count) {
  static_assert(sizeof(SeriesValue) == 16 && offsetof(SeriesValue, extra) == 8);
  typedef uint64_t Words __attribute__((vector_size(16)));
  Words a = {0, 0}, b = {0, 0};
  int i = 0;
  for (; i + 1 < count; i += 2) {
    Words x, y;
    std::memcpy(&x, values + i, sizeof x);
    std::memcpy(&y, values + i + 1, sizeof y);
    a |= x;
    b |= y;
  }
  const uintptr_t last = i < count ? reinterpret_cast<uintptr_t>(values[i].extra) : 0;
  return (a[1] | b[1] | last) != 0;
}

void DeleteSeriesBlock(SeriesValue* values, bool withoutExtras = false) {
  const int count = SeriesBlockCount(values);
  const bool any = !withoutExtras && AnyExtra(values, count);
  BYTE* block = reinterpret_cast<BYTE*>(values) - kSeriesHead;
  if (t_seriesBlocks.Keep(block, count)) {
    // The elements stay alive in the kept block, without extensions.
    if (any)
      for (int i = 0; i < count; ++i) values[i].FreeExtra();
    return;
  }
  if (any)
    for (int i = 0; i < count; ++i) values[i].~SeriesValue();
  std::free(block);
}

}  // namespace

void* DefaultAllocByKind(INT_PTR arg, int kind) {
  switch (kind) {
    case 0:
      return arg < 1 ? nullptr : std::calloc(1, size_t(arg));
    case 1: {
      auto* list = reinterpret_cast<CPtrArray*>(arg);
      if (!list) return nullptr;
      void* block = std::malloc(ALLOC_RESULT_BLOCK_SIZE);
      if (block) list->Add(block);
      return block;
    }
    case 2: {
      auto* list = reinterpret_cast<CPtrArray*>(arg);
      if (!list) return nullptr;
      auto* record = new (std::nothrow) ResultListRecord;
      list->Add(record);
      return record;
    }
    case 3: {
      auto* extra = static_cast<SeriesValueExtra*>(std::malloc(sizeof(SeriesValueExtra)));
      if (!extra) return nullptr;
      extra->Reset();
      extra->CopyFrom(reinterpret_cast<const SeriesValueExtra*>(arg));
      return extra;
    }
    case 4: {
      const double missing = MissingValue;
      return NewSeriesBlock(arg, &missing);
    }
    case 5:
      return new (std::nothrow) CString();
    case 6: {
      const CString* source = reinterpret_cast<const CString*>(arg);
      return source ? new (std::nothrow) CString(*source) : new (std::nothrow) CString();
    }
    default:
      return nullptr;
  }
}

void DefaultFreeByKind(void* object, int kind) {
  if (!object) return;
  switch (kind) {
    case 0:
    case 1:
      std::free(object);
      break;
    case 2: {
      auto* record = static_cast<ResultListRecord*>(object);
      for (INT_PTR i = 0; i < record->m_list.GetSize(); ++i) std::free(record->m_list[i]);
      delete record;
      break;
    }
    case 3: {
      auto* extra = static_cast<SeriesValueExtra*>(object);
      extra->Free();
      std::free(extra);
      break;
    }
    case 4:
      DeleteSeriesBlock(static_cast<SeriesValue*>(object));
      break;
    case 5:
    case 6:
      delete static_cast<CString*>(object);
      break;
    default:
      break;
  }
}

void InstallDefaultAllocHooks() {
  AllocByKind = DefaultAllocByKind;
  FreeByKind = DefaultFreeByKind;
}

SeriesValue* AllocSeriesFilled(int count, double fill) {
  if (AllocByKind == DefaultAllocByKind) return NewSeriesBlock(count, &fill);
  SeriesValue* values = AllocSeries(count);
  if (values)
    for (int i = 0; i < count; ++i) values[i].value = fill;
  return values;
}

SeriesValue* AllocSeriesForWriting(int count) {
  if (AllocByKind == DefaultAllocByKind) return NewSeriesBlock(count, nullptr);
  return AllocSeries(count);
}

void FreeSeriesWithoutExtras(SeriesValue* values) {
  if (!values) return;
  if (FreeByKind == DefaultFreeByKind)
    DeleteSeriesBlock(values, true);
  else
    FreeSeries(values);
}
