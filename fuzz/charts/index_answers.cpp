// Index answers and pushes: the input is one record as a quote server sends it. The index
// trend reader takes it and reads every announced entry it accepts, the push-field reader
// reads the record as a push entry, and the twin-key mapping reads its key.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charts/intraday/IndexRecords.h"

#include "fuzz/FuzzTarget.h"

namespace {

int64_t g_nIndexAnswersSink = 0;
volatile int64_t g_nIndexAnswersKept = 0;

}  // namespace

QUELBO_FUZZ_TARGET(index_answers)(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const BYTE* p = data;
  const int n = static_cast<int>(size);
  IndexAnswerView answer;
  if (ReadIndexAnswer(p, n, answer)) {
    g_nIndexAnswersSink += int64_t{answer.FirstPrice()} + answer.DayHigh() + answer.DayLow();
    for (int i = 0; i < answer.count; ++i) {
      switch (answer.type) {
        case INDEX_ADL: g_nIndexAnswersSink += answer.Entry<IndexAdlEntry>(i).adl; break;
        case INDEX_FORCE: g_nIndexAnswersSink += answer.Entry<IndexForceEntry>(i).sell; break;
        case INDEX_LEAD:
        case INDEX_LONG_SHORT: g_nIndexAnswersSink += answer.Entry<IndexLeadEntry>(i).countB; break;
        default: g_nIndexAnswersSink += answer.Entry<IndexTrendEntry>(i).volume; break;
      }
    }
  }
  IndexPushFields push;
  if (ReadIndexPushFields(p, n, push)) g_nIndexAnswersSink += int64_t{push.adl} + push.countA - push.countB;
  if (size >= sizeof(StockKey)) {
    StockKey key, twin;
    std::memcpy(&key, p, sizeof key);
    g_nIndexAnswersSink += GetTwinIndexKey(&key, &twin) + twin.m_szCode[5];
  }
  g_nIndexAnswersKept = g_nIndexAnswersSink;
  return 0;
}
