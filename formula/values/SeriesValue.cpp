#include "formula/values/SeriesValue.h"

#include "formula/values/AllocHooks.h"

#include <algorithm>
#include <cstring>

// ---- SeriesValueExtra ----

void SeriesValueExtra::Reset() {
  attributes[0] = attributes[1] = attributes[2] = attributes[3] = 0;
  number = 0.0;
  text = nullptr;
  count = 0;
  values = nullptr;
}

CString* SeriesValueExtra::SetText(const CString* source) {
  HookFree(text, 6);
  text = nullptr;
  if (source) text = static_cast<CString*>(HookAlloc(reinterpret_cast<INT_PTR>(source), 6));
  return text;
}

void SeriesValueExtra::FreeValues() {
  count = 0;
  HookFree(values, 4);
  values = nullptr;
}

void SeriesValueExtra::Free() {
  HookFree(text, 6);
  text = nullptr;
  HookFree(values, 4);
  values = nullptr;
  count = 0;
}

void SeriesValueExtra::CopyFrom(const SeriesValueExtra* source) {
  if (!source || source == this) return;
  for (int i = 0; i < 4; ++i) attributes[i] = source->attributes[i];
  number = source->number;
  SetText(source->text);
  if (source->values && source->count > 0) {
    FreeValues();
    values = static_cast<SeriesValue*>(HookAlloc(source->count, 4));
    if (!values) return;
    count = source->count;
    for (int i = 0; i < count; ++i) values[i].Assign(source->values[i]);
  }
}

// ---- SeriesValue ----

void SeriesValue::ReleaseExtra() {
  HookFree(extra, 3);
  extra = nullptr;
}

void SeriesValue::CloneExtraFrom(const SeriesValue& source) {
  extra = nullptr;
  if (source.extra) extra = static_cast<SeriesValueExtra*>(HookAlloc(reinterpret_cast<INT_PTR>(source.extra), 3));
}

void SeriesValue::AssignWithExtra(const SeriesValue& source) {
  if (this == &source) return;
  value = source.value;
  FreeExtra();
  CloneExtraFrom(source);
}

void FillSeriesValues(SeriesValue* first, int n, SeriesValue fill) {
  for (int i = 0; i < n; ++i) first[i].value = fill.value;
}

// ---- kind-4 blocks ----

SeriesValue* AllocSeries(int count) { return static_cast<SeriesValue*>(HookAlloc(count, 4)); }

void FreeSeries(SeriesValue* values) { HookFree(values, 4); }

int SeriesBlockCount(const SeriesValue* values) {
  if (!values) return 0;
  int n;
  std::memcpy(&n, reinterpret_cast<const BYTE*>(values) - 4, 4);
  return n;
}

// ---- SeriesBuffer ----

void SeriesBuffer::Free() {
  FreeSeries(values);
  values = nullptr;
  count = 0;
}

SeriesValue* SeriesBuffer::Resize(int newCount, int oldCount, bool keep) {
  if (newCount <= 0) {
    Free();
    return nullptr;
  }
  // The caller's previous count may be another series' (the source's last build): only a
  // block of this very length is reused in place.
  if (newCount == oldCount && values && count == newCount) {
    for (int i = 0; i < newCount; ++i) values[i].value = MissingValue;
    return values;
  }
  if (keep) {
    // A series that grows by a few positions (a live page's new bars) grows inside its block
    // while the block has room: positions past the count are missing and have no extensions.
    const bool growing = values && count == oldCount && oldCount > 0 && oldCount < newCount;
    if (growing && newCount <= SeriesBlockCount(values)) {
      for (int i = oldCount; i < newCount; ++i) values[i].value = MissingValue;
      count = newCount;
      return values;
    }
    SeriesValue* fresh = AllocSeries(growing ? newCount + newCount / 2 + 64 : newCount);
    if (!fresh) return values;
    if (values && oldCount < newCount) {
      // Move the old elements over: their extensions change owner, so the old block is
      // released without running the element destructors.
      const int have = std::min(oldCount, SeriesBlockCount(values));
      for (int i = 0; i < have; ++i) {
        fresh[i].value = values[i].value;
        fresh[i].extra = values[i].extra;
        values[i].extra = nullptr;
      }
    }
    FreeSeries(values);
    values = fresh;
    count = newCount;
    return values;
  }
  Free();
  values = AllocSeries(newCount);
  if (!values) return nullptr;
  count = newCount;
  for (int i = 0; i < newCount; ++i) values[i].value = MissingValue;
  return values;
}
