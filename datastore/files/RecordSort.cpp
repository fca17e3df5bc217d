#include "datastore/files/RecordSort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

template <typename T>
int CompareNumbers(const void* a, const void* b) {
  T x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  if (x == y) return 0;
  if (x > y) return 1;
  return -1;  // less, or unordered
}

// A text key ends at its first zero byte, unless the key starts with one (then all n bytes
// count); of two keys, the shorter end bounds the comparison.
UINT TextLength(const BYTE* p, int n) {
  const void* zero = p[0] != 0 ? memchr(p, 0, size_t(n)) : nullptr;
  return zero ? UINT(static_cast<const BYTE*>(zero) - p) : UINT(n);
}

int CompareText(const BYTE* a, const BYTE* b, int n) {
  if (n <= 0) return 0;
  const int c = memcmp(a, b, std::min(TextLength(a, n), TextLength(b, n)));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// One record of a sort: which record it is, and a text key's first 16 bytes as two big-endian
// words, so that most comparisons read no record. The sort moves these and moves each record
// once at the end.
struct SortItem {
  UINT64 head[2];
  UINT length;  // a text key's bytes up to its end (see CompareText)
  INT index;    // from the first record of the range
};

// The key of an item's record.
struct KeyAt {
  const BYTE* first;  // the key of the range's first record
  size_t size;
  const BYTE* operator()(const SortItem& item) const { return first + size_t(item.index) * size; }
};

// The text comparison of CompareText on the items: the bytes both keys have, unsigned.
struct TextOrder {
  KeyAt key;
  int operator()(const SortItem& a, const SortItem& b) const {
    const UINT m = std::min(a.length, b.length);
    for (UINT w = 0; w < 2; ++w) {
      // The first byte where the words differ decides, unless one key has ended before it.
      if (const UINT64 d = a.head[w] ^ b.head[w]; d != 0)
        return 8 * w + UINT(std::countl_zero(d)) / 8 >= m ? 0 : a.head[w] < b.head[w] ? -1 : 1;
      if (m <= 8 * (w + 1)) return 0;
    }
    const int c = memcmp(key(a) + 16, key(b) + 16, m - 16);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
};
struct KeyOrder {
  KeyAt key;
  int type;
  int operator()(const SortItem& a, const SortItem& b) const { return CompareRecordKeys(key(a), key(b), type); }
};

// The middle-pivot quicksort and its final insertion pass over the items: records with equal
// keys end where this sequence of exchanges leaves them, as callers have always seen.
template <class Compare>
class ItemSort {
 public:
  ItemSort(std::vector<SortItem>& items, int direction, Compare compare)
      : items_(items), direction_(direction), compare_(compare) {}

  // Order in the direction of the sort: < 0 when `a` belongs before `b`.
  int Order(const SortItem& a, const SortItem& b) const { return direction_ * compare_(a, b); }

  // Partitions l..r around the middle item; returns the bounds of the two parts that still
  // need sorting, or false when the split made no progress (unordered keys), in which case
  // the range is left to the insertion pass.
  bool Partition(int l, int r, int& leftEnd, int& rightBegin) {
    const SortItem pivot = items_[size_t(l + (r - l) / 2)];
    int i = l, j = r;
    while (i <= j) {
      while (i <= r && Order(items_[size_t(i)], pivot) < 0) ++i;
      while (j >= l && Order(items_[size_t(j)], pivot) > 0) --j;
      if (i <= j) {
        std::swap(items_[size_t(i)], items_[size_t(j)]);
        ++i;
        --j;
      }
    }
    leftEnd = j;
    rightBegin = i;
    return j < r && i > l;
  }

  void InsertionPass() {
    const int last = int(items_.size()) - 1;
    for (int i = 1; i <= last; ++i) {
      if (Order(items_[size_t(i)], items_[size_t(i - 1)]) >= 0) continue;
      const SortItem t = items_[size_t(i)];
      int j = i;
      while (j > 0 && Order(t, items_[size_t(j - 1)]) < 0) --j;
      std::move_backward(items_.begin() + j, items_.begin() + i, items_.begin() + i + 1);
      items_[size_t(j)] = t;
    }
  }

  void Run(size_t stackLimit) {
    const int last = int(items_.size()) - 1;
    if (last == 1) {
      if (Order(items_[1], items_[0]) < 0) std::swap(items_[0], items_[1]);
      return;
    }
    struct Span {
      int l, r;
    };
    std::vector<Span> stack;
    stack.reserve(stackLimit);
    stack.push_back({0, last});
    while (!stack.empty()) {
      Span s = stack.back();
      stack.pop_back();
      int leftEnd, rightBegin;
      if (!Partition(s.l, s.r, leftEnd, rightBegin)) continue;
      Span left{s.l, leftEnd}, right{rightBegin, s.r};
      // The larger part goes on the stack first, so the stack stays logarithmic.
      if (left.r - left.l < right.r - right.l) std::swap(left, right);
      bool full = false;
      for (const Span& part : {left, right}) {
        if (part.r - part.l < kSmallRange) continue;
        if (stack.size() >= stackLimit) {
          full = true;
          break;
        }
        stack.push_back(part);
      }
      if (full) break;
    }
    // Whatever the quick phase left (small ranges, a full stack), this makes it exact.
    InsertionPass();
  }

 private:
  // Ranges of up to this many records are left to the final insertion pass.
  static constexpr int kSmallRange = 10;
  std::vector<SortItem>& items_;
  int direction_;
  Compare compare_;
};

void SortRecords(const RecordSortSpec* spec, int direction, size_t stackLimit) {
  if (spec == nullptr || spec->data == nullptr || spec->recordSize <= 0) return;
  if (spec->last - spec->first < 1) return;
  BYTE* base = static_cast<BYTE*>(spec->data);
  const size_t size = size_t(spec->recordSize);
  const int n = spec->last - spec->first + 1;
  BYTE* first = base + static_cast<ptrdiff_t>(spec->first) * spec->recordSize;
  std::vector<SortItem> items(static_cast<size_t>(n));
  const KeyAt key{first + spec->keyOffset, size};
  const bool text = spec->keyType > 0;
  for (int i = 0; i < n; ++i) {
    SortItem& item = items[size_t(i)];
    item = {{0, 0}, 0, i};
    if (!text) continue;
    const BYTE* p = key(item);
    item.length = TextLength(p, spec->keyType);
    for (UINT k = 0; k < std::min(item.length, 16u); ++k) item.head[k / 8] |= UINT64(p[k]) << (56 - 8 * (k % 8));
  }
  if (text) ItemSort<TextOrder>(items, direction, TextOrder{key}).Run(stackLimit);
  else ItemSort<KeyOrder>(items, direction, KeyOrder{key, spec->keyType}).Run(stackLimit);
  // Each record moves once, to its place, along the cycles of the order: record i takes
  // record items[i].index, and a placed record's item points at itself.
  std::vector<BYTE> held(size);
  auto at = [&](int i) { return first + size_t(i) * size; };
  for (int s = 0; s < n; ++s) {
    if (items[size_t(s)].index == s) continue;
    memcpy(held.data(), at(s), size);
    int j = s;
    for (;;) {
      const int from = items[size_t(j)].index;
      items[size_t(j)].index = j;
      if (from == s) {
        memcpy(at(j), held.data(), size);
        break;
      }
      memcpy(at(j), at(from), size);
      j = from;
    }
  }
}

}  // namespace

int CompareRecordKeys(const void* recordKey, const void* key, int keyType) {
  switch (keyType) {
    case kKeyInt32:
    case kKeyInt32B:
      return CompareNumbers<int32_t>(recordKey, key);
    case kKeyUInt32:
    case kKeyUInt32B:
      return CompareNumbers<uint32_t>(recordKey, key);
    case kKeyInt16:
      return CompareNumbers<int16_t>(recordKey, key);
    case kKeyUInt16:
      return CompareNumbers<uint16_t>(recordKey, key);
    case kKeyFloat:
      return CompareNumbers<float>(recordKey, key);
    case kKeyDouble:
      return CompareNumbers<double>(recordKey, key);
    default:
      break;
  }
  if (keyType > 0) return CompareText(static_cast<const BYTE*>(recordKey), static_cast<const BYTE*>(key), keyType);
  return 0;
}

void SortRecordsAscending(const RecordSortSpec* spec) { SortRecords(spec, 1, 1000); }

void SortRecordsDescending(const RecordSortSpec* spec) { SortRecords(spec, -1, 100); }

int BinarySearchRecords(const RecordSortSpec* spec, const void* key, BOOL ascending) {
  if (spec == nullptr || spec->data == nullptr || key == nullptr || spec->recordSize <= 0) return -1;
  const BYTE* base = static_cast<const BYTE*>(spec->data);
  int first = spec->first, last = spec->last;
  while (first <= last) {
    int mid = first + (last - first) / 2;
    int c = CompareRecordKeys(base + static_cast<ptrdiff_t>(mid) * spec->recordSize + spec->keyOffset, key,
                              spec->keyType);
    if (c == 0) return mid;
    if ((c > 0) == (ascending != FALSE)) {
      last = mid - 1;
    } else {
      first = mid + 1;
    }
  }
  return -1;
}
