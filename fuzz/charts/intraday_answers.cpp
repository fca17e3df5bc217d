// Intraday answers and pushes: the input is one record as a quote server sends it. Every
// reader of the intraday records takes it, and whatever a reader accepts is read to its end
// (the announced entries, the push blocks one after the other).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charts/intraday/IntradayRecords.h"

#include "fuzz/FuzzTarget.h"

namespace {

// What the reads add up to, kept so that they are not optimised away.
int64_t g_nIntradayAnswersSink = 0;
volatile int64_t g_nIntradayAnswersKept = 0;

template <class Entry>
void Touch(const CountedView<Entry>& view) {
  for (int i = 0; i < view.count; ++i) {
    Entry e;
    std::memcpy(&e, view.entries + i, sizeof e);
    g_nIntradayAnswersSink += reinterpret_cast<const BYTE*>(&e)[sizeof e - 1];
  }
}

}  // namespace

QUELBO_FUZZ_TARGET(intraday_answers)(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const BYTE* p = data;
  const int n = static_cast<int>(size);
  TrendAnswerView trend;
  if (ReadTrendAnswer(p, n, trend))
    for (int i = 0; i < trend.count; ++i) {
      TrendEntry e;
      std::memcpy(&e, trend.entries + i, sizeof e);
      g_nIntradayAnswersSink += e.price;
    }
  CountedView<ForceEntry> force;
  if (ReadForceAnswer(p, n, force)) Touch(force);
  CountedView<INT32> interest;
  if (ReadOpenInterestAnswer(p, n, interest)) Touch(interest);
  TickAnswerView ticks;
  if (ReadTickAnswer(p, n, ticks))
    for (int i = 0; i < ticks.count; ++i) {
      TrendTickEntry t;
      std::memcpy(&t, ticks.ticks + i, sizeof t);
      g_nIntradayAnswersSink += t.volume;
    }
  HistoryAnswerView day;
  if (ReadHistoryAnswer(p, n, day))
    for (int i = 0; i < day.count; ++i) {
      HistoryPoint h;
      std::memcpy(&h, day.points + i, sizeof h);
      g_nIntradayAnswersSink += h.price;
    }
  CountedView<TrendEntry> index;
  if (ReadIndexDayAnswer(p, n, index)) Touch(index);
  LineFieldAnswerView fields;
  if (ReadLineFieldAnswer(p, n, fields))
    for (int f = 0; f < fields.fieldCount; ++f) {
      g_nIntradayAnswersSink += fields.FieldNumber(f);
      for (int i = 0; i < fields.pointCount; ++i) g_nIntradayAnswersSink += fields.Value(f, i);
    }
  // The blocks of a tick push, walked as the page's lookup walks them.
  int nOffset = 0;
  for (int b = 0; b < 64; ++b) {
    CountedView<TrendTickEntry> block;
    if (!ReadTickPushBlock(p, n, nOffset, block)) break;
    Touch(block);
    nOffset += static_cast<int>(sizeof(TickPushBlockHead) + sizeof(TrendTickEntry) * static_cast<size_t>(block.count));
  }
  // A quote record at every place a lookup could answer.
  for (int at = 20; at < n; at += 37) {
    QuotePushImage image;
    CopyQuotePushRecord(p + at, n - at, 144, image);
    g_nIntradayAnswersSink += static_cast<int64_t>(image.Price()) + image.BidVolumeSum() + image.AskVolumeSum();
  }
  g_nIntradayAnswersKept = g_nIntradayAnswersSink;
  return 0;
}
