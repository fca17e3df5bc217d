// The value records the formula engine computes with and every chart, report and panel
// reads its results from: one value of a series (`SeriesValue`) with its optional
// extension, and the growable series buffer of the data source.
//
// Series storage is always a kind-4 block of the allocation hooks: a 32-bit element count
// stands in the four bytes before the first element and the pointer kept everywhere is
// the address of the first element.
#pragma once

#include "platform/platform.h"

class CString;

// A series position or scalar that has no value.
constexpr double MissingValue = 2147483647.0;
// The scalar a node answers when it wrote its result as a series.
constexpr double SeriesResultMarker = 1610612735.0;
// The lower marker: the start of a range's upper end, "unset" in selection items.
constexpr double LowerMarker = -2147483648.0;

struct SeriesValue;

// Extension of a value: attributes, a number, a text and a nested series. Only ever made
// through AllocByKind kind 3.
struct SeriesValueExtra {
  BYTE attributes[4];
  double number;
  CString* text;       // owned, kind 6
  int count;
  SeriesValue* values; // owned kind-4 array

  void Reset();
  CString* SetText(const CString* source);
  void FreeValues();
  void Free();
  void CopyFrom(const SeriesValueExtra* source);
};

struct SeriesValue {
  double value = MissingValue;
  SeriesValueExtra* extra = nullptr; // owned, kind 3

  SeriesValue() = default;
  explicit SeriesValue(double v) : value(v) {}
  ~SeriesValue() { FreeExtra(); }
  // Copies share nothing: the extension is cloned deeply.
  SeriesValue(const SeriesValue& other) : value(other.value) { CloneExtraFrom(other); }
  SeriesValue& operator=(const SeriesValue& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  // Both run for every position of every series: the common case without extensions
  // stays inline.
  void FreeExtra() {
    if (extra) ReleaseExtra();
  }
  void Assign(const SeriesValue& source) {
    if (!extra && !source.extra) {
      value = source.value;
      return;
    }
    AssignWithExtra(source);
  }
  bool IsMissing() const { return value == MissingValue; }

 private:
  void ReleaseExtra();
  void AssignWithExtra(const SeriesValue& source);
  void CloneExtraFrom(const SeriesValue& source);
};

// Sets the number of n consecutive elements; their extensions are left as they are.
void FillSeriesValues(SeriesValue* first, int n, SeriesValue fill);

// Kind-4 series blocks.
SeriesValue* AllocSeries(int count);
void FreeSeries(SeriesValue* values);
int SeriesBlockCount(const SeriesValue* values);

// The per-type series cache of a data source.
struct SeriesBuffer {
  SeriesValue* values = nullptr;
  int count = 0;

  bool IsEmpty() const { return values == nullptr; }
  void Free();
  // See the .cpp for the exact rules; answers the array (null when freed).
  SeriesValue* Resize(int newCount, int oldCount, bool keep);
};

// A (index, value) pair: the value of a series at one bar.
#pragma pack(push, 1)
struct ValueAtIndex {
  int index = -1;
  double value = -1.0;
  int extra = 0;

  void Reset() {
    index = -1;
    value = -1.0;
  }
  bool IsValidAt(int i) const {
    return index != -1 && index == i && value != MissingValue && value != LowerMarker;
  }
};
#pragma pack(pop)
static_assert(sizeof(ValueAtIndex) == 16);
