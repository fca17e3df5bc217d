#include "datastore/files/RecordSort.h"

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
// count); of two keys, the shorter end bounds the comparison. One pass that stops at the first
// difference: keys mostly differ in their first bytes.
int CompareText(const BYTE* a, const BYTE* b, int n) {
  if (n <= 0) return 0;
  const bool endsA = a[0] != 0, endsB = b[0] != 0;
  for (int i = 0; i < n; ++i) {
    const BYTE x = a[i], y = b[i];
    if ((endsA && x == 0) || (endsB && y == 0)) return 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The records of one sort: raw bytes moved through one record of scratch.
class RecordRange {
 public:
  RecordRange(const RecordSortSpec& spec, int direction)
      : base_(static_cast<BYTE*>(spec.data)),
        size_(spec.recordSize),
        offset_(spec.keyOffset),
        type_(spec.keyType),
        direction_(direction),
        scratch_(static_cast<size_t>(spec.recordSize) * 2) {}

  BYTE* At(int i) const { return base_ + static_cast<ptrdiff_t>(i) * size_; }
  // Order in the direction of the sort: < 0 when a record with key `a` belongs before `b`.
  int Order(const BYTE* a, const BYTE* b) const {
    return direction_ * CompareRecordKeys(a + offset_, b + offset_, type_);
  }
  void Swap(int i, int j) {
    if (i == j) return;
    BYTE* t = scratch_.data();
    memcpy(t, At(i), size_);
    memcpy(At(i), At(j), size_);
    memcpy(At(j), t, size_);
  }
  BYTE* Pivot() { return scratch_.data() + size_; }

  // Partitions l..r around the middle record; returns the bounds of the two parts
  // that still need sorting, or false when the split made no progress (unordered
  // keys), in which case the range is left to the insertion pass.
  bool Partition(int l, int r, int& leftEnd, int& rightBegin) {
    BYTE* pivot = Pivot();
    memcpy(pivot, At(l + (r - l) / 2), size_);
    int i = l, j = r;
    while (i <= j) {
      while (i <= r && Order(At(i), pivot) < 0) ++i;
      while (j >= l && Order(At(j), pivot) > 0) --j;
      if (i <= j) {
        Swap(i, j);
        ++i;
        --j;
      }
    }
    leftEnd = j;
    rightBegin = i;
    return j < r && i > l;
  }

  void InsertionPass(int first, int last) {
    BYTE* t = scratch_.data();
    for (int i = first + 1; i <= last; ++i) {
      if (Order(At(i), At(i - 1)) >= 0) continue;
      memcpy(t, At(i), size_);
      int j = i;
      while (j > first && Order(t, At(j - 1)) < 0) --j;
      memmove(At(j + 1), At(j), static_cast<size_t>(i - j) * size_);
      memcpy(At(j), t, size_);
    }
  }

 private:
  BYTE* base_;
  int size_;
  int offset_;
  int type_;
  int direction_;
  std::vector<BYTE> scratch_;
};

// Ranges of up to this many records are left to the final insertion pass.
constexpr int kSmallRange = 10;

void SortRecords(const RecordSortSpec* spec, int direction, size_t stackLimit) {
  if (spec == nullptr || spec->data == nullptr || spec->recordSize <= 0) return;
  if (spec->last - spec->first < 1) return;
  RecordRange range(*spec, direction);
  if (spec->last == spec->first + 1) {
    if (range.Order(range.At(spec->last), range.At(spec->first)) < 0) range.Swap(spec->first, spec->last);
    return;
  }
  struct Span {
    int l, r;
  };
  std::vector<Span> stack;
  stack.reserve(stackLimit);
  stack.push_back({spec->first, spec->last});
  while (!stack.empty()) {
    Span s = stack.back();
    stack.pop_back();
    int leftEnd, rightBegin;
    if (!range.Partition(s.l, s.r, leftEnd, rightBegin)) continue;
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
  range.InsertionPass(spec->first, spec->last);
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
