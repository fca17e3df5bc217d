#include "formula/values/KPDataSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "core/tables/QuoteFields.h"
#include "datastore/files/KLineConverter.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/MarketInitFile.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/ValuePairs.h"
#include "formula/evaluation/WideInstructions.h"

namespace {
DataServiceProc g_dataService = nullptr;
StockObjectLookupProc g_stockObjectLookup = nullptr;
std::atomic<NoticeListProc> g_noticeList{nullptr};
std::atomic<unsigned> g_noticeListChanges{0};
std::mutex g_selectionNameLock;
CString g_lastSelectionName;
constexpr INT32 kMissingField = 0x7FFFFFFF;

// The day of a time field as YYYYMMDD (minute times included); 0 when unreadable.
int DayNumber(DWORD time) {
  KLineTimeParts p;
  if (!SplitKLineTime(time, 2000, p)) return 0;
  return p.m_nYear * 10000 + p.m_nMonth * 100 + p.m_nDay;
}

// How the numbers of one record field become the values of a series.
enum class FieldRule {
  Copy,      // the number itself, signed (a unit of one)
  Unsigned,  // the number read unsigned (times; volumes counted in shares)
  Divided,   // the number divided by the unit
  Hands,     // unsigned, divided by a whole unit of two or more and truncated
  Level,     // divided by the unit; levels below one are missing
};

// One series of a conversion pass: the field it reads, its rule and unit, where it goes.
struct FieldConversion {
  int offset;
  FieldRule rule;
  double unit;
  SeriesValue* out;
  double reciprocal = 0;  // the unit's, where the wider copy divides by multiplying (0: it divides)
};

INT32 FieldAt(const KLineRecord* recs, int i, int offset) {
  INT32 raw;
  std::memcpy(&raw, reinterpret_cast<const BYTE*>(recs + i) + offset, sizeof raw);
  return raw;
}

// Divides a field of records [begin, end) by the unit, four records at a time: where the
// machine divides four doubles at once the divider bounds this loop no more. Answers where
// it stopped.
inline int DivideFieldQuadsBody(const KLineRecord* recs, int at, double unit, SeriesValue* out, int begin, int end) {
  const ValueQuad units = {unit, unit, unit, unit};
  const ValueQuad missing = {MissingValue, MissingValue, MissingValue, MissingValue};
  int i = begin;
  for (; i + 3 < end; i += 4) {
    const ValueQuad raw = {double(FieldAt(recs, i, at)), double(FieldAt(recs, i + 1, at)),
                           double(FieldAt(recs, i + 2, at)), double(FieldAt(recs, i + 3, at))};
    const ValueQuad q = raw / units;
    const ValueQuad value = raw != missing ? q : missing;
    out[i].value = value[0];
    out[i + 1].value = value[1];
    out[i + 2].value = value[2];
    out[i + 3].value = value[3];
  }
  return i;
}

#if defined(__x86_64__)
// The wider copies of every rule: each field of four records is read into one vector,
// converted (divided) at once and written back by two stores.

// A field of records i..i+3, in lanes 0, 2, 1, 3 (see StoreFieldQuad).
__attribute__((target("avx2,fma"), always_inline)) inline __m128i FieldQuadRaw(const KLineRecord* recs, int i, int at) {
  return _mm_setr_epi32(FieldAt(recs, i, at), FieldAt(recs, i + 2, at), FieldAt(recs, i + 1, at),
                        FieldAt(recs, i + 3, at));
}

// Writes the values of elements i..i+3 (in lanes 0, 2, 1, 3), their extensions left as they
// are.
__attribute__((target("avx2,fma"), always_inline)) inline void StoreFieldQuad(SeriesValue* out, int i, __m256d v) {
  StoreQuad(out + i, reinterpret_cast<const ValueQuad&>(v));
}

// The values of records i..i+3 of one conversion.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d ConvertFieldQuad(const KLineRecord* recs, int i,
                                                                             const FieldConversion& c) {
  const __m256d missing = _mm256_set1_pd(MissingValue);
  const __m128i raw = FieldQuadRaw(recs, i, c.offset);
  // The number with its top bit flipped is its unsigned value less 2^31, exactly.
  const __m256d a = c.rule == FieldRule::Unsigned || c.rule == FieldRule::Hands
                        ? _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(raw, _mm_set1_epi32(INT32(0x80000000)))),
                                        _mm256_set1_pd(0x1p31))
                        : _mm256_cvtepi32_pd(raw);
  if (c.rule == FieldRule::Copy || c.rule == FieldRule::Unsigned) return a;
  // Every quotient is taken, and dropped where the field is missing.
  __m256d q;
  if (c.reciprocal != 0) {
    // The product by the reciprocal is within one unit in the last place of the quotient,
    // its remainder is exact, and one correction step then gives the correctly rounded
    // quotient, the division's own (checked for every 32-bit number with units from 1e-5 to
    // 1e9), at a fraction of a division's cost.
    const __m256d r = _mm256_set1_pd(c.reciprocal), u = _mm256_set1_pd(c.unit);
    const __m256d q0 = _mm256_mul_pd(a, r);
    q = _mm256_fmadd_pd(_mm256_fnmadd_pd(q0, u, a), r, q0);
  } else {
    q = _mm256_div_pd(a, _mm256_set1_pd(c.unit));
  }
  __m256d kept = _mm256_cmp_pd(a, missing, _CMP_NEQ_UQ);
  // Quotients of numbers below 2^32 by a whole unit of two or more: truncated they are
  // the integer quotients.
  if (c.rule == FieldRule::Hands) q = _mm256_round_pd(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  if (c.rule == FieldRule::Level) kept = _mm256_and_pd(kept, _mm256_cmp_pd(a, _mm256_set1_pd(1.0), _CMP_GE_OQ));
  return _mm256_blendv_pd(missing, q, kept);
}

// What a loop knows of a conversion beforehand, so that the commonest ones take no other
// step than their own: a copy, a division through the reciprocal, or any rule.
enum class QuadKind { Copy, Reciprocal, Any };

QuadKind QuadKindOf(const FieldConversion& c) {
  if (c.rule == FieldRule::Copy) return QuadKind::Copy;
  return c.rule == FieldRule::Divided && c.reciprocal != 0 ? QuadKind::Reciprocal : QuadKind::Any;
}

template <QuadKind Kind>
__attribute__((target("avx2,fma"), always_inline)) inline __m256d ConvertQuadAs(const KLineRecord* recs, int i,
                                                                           const FieldConversion& c) {
  FieldConversion known = c;
  if constexpr (Kind == QuadKind::Copy) known.rule = FieldRule::Copy;
  if constexpr (Kind == QuadKind::Reciprocal) known.rule = FieldRule::Divided;
  return ConvertFieldQuad(recs, i, known);
}

// Converts records [begin, end) for the conversions of these kinds in one pass, four
// records at a time, so that each record is read from memory once for all of them;
// answers where it stopped.
template <QuadKind... Kinds>
__attribute__((target("avx2,fma"), always_inline)) inline int ConvertQuadsOf(const KLineRecord* recs,
                                                                        const FieldConversion* jobs, int begin,
                                                                        int end) {
  constexpr int n = int(sizeof...(Kinds));
  // Copies the stores cannot alias: the loop keeps them at hand.
  FieldConversion c[n];
  for (int j = 0; j < n; ++j) c[j] = jobs[j];
  int i = begin;
  for (; i + 3 < end; i += 4) {
    // Three series take long enough per record for the processor's own prefetching to
    // fall behind: the records some way ahead are asked for in time. (One or two series go
    // faster without: the requests then only take the place of loads.)
    if constexpr (n > 2) {
      // By address: the records ahead may lie past the end of the array.
      const auto* ahead = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(recs + i) + 4096);
      _mm_prefetch(ahead, _MM_HINT_T1);
      _mm_prefetch(ahead + 64, _MM_HINT_T1);
      _mm_prefetch(ahead + 128, _MM_HINT_T1);
    }
    int j = 0;
    ((StoreFieldQuad(c[j].out, i, ConvertQuadAs<Kinds>(recs, i, c[j])), ++j), ...);
  }
  return i;
}

__attribute__((target("avx2,fma"))) int ConvertFieldQuadsWide(const KLineRecord* recs, const FieldConversion* jobs,
                                                          int jobCount, int begin, int end) {
  using enum QuadKind;
  // Each loop of known kinds stands for the commonest series of formulas: a price, a price
  // with the volume, two or three prices.
  auto is = [jobs](auto... kinds) {
    int j = 0;
    return ((QuadKindOf(jobs[j++]) == kinds) && ...);
  };
  switch (jobCount) {
    case 1:
      if (is(Copy)) return ConvertQuadsOf<Copy>(recs, jobs, begin, end);
      if (is(Reciprocal)) return ConvertQuadsOf<Reciprocal>(recs, jobs, begin, end);
      return ConvertQuadsOf<Any>(recs, jobs, begin, end);
    case 2:
      if (is(Reciprocal, Copy)) return ConvertQuadsOf<Reciprocal, Copy>(recs, jobs, begin, end);
      if (is(Copy, Reciprocal)) return ConvertQuadsOf<Copy, Reciprocal>(recs, jobs, begin, end);
      if (is(Reciprocal, Reciprocal)) return ConvertQuadsOf<Reciprocal, Reciprocal>(recs, jobs, begin, end);
      return ConvertQuadsOf<Any, Any>(recs, jobs, begin, end);
    case 3:
      if (is(Reciprocal, Reciprocal, Reciprocal))
        return ConvertQuadsOf<Reciprocal, Reciprocal, Reciprocal>(recs, jobs, begin, end);
      return ConvertQuadsOf<Any, Any, Any>(recs, jobs, begin, end);
    default: return begin;
  }
}
#endif

// Whether the wider copy divides fields of signed 32-bit numbers by `unit` through its
// reciprocal: where the processor fuses a multiplication and an addition, and for units far
// from the ends of the double range, where the correction step is exact.
bool DividesByReciprocal(double unit) {
#if defined(__x86_64__)
  static const bool fused = __builtin_cpu_supports("fma");
  const double size = std::fabs(unit);
  return fused && size >= 0x1p-20 && size <= 0x1p40;
#else
  (void)unit;
  return false;
#endif
}

// Converts records [begin, end) of one field. The missing marker converts to exactly
// MissingValue, so the copies carry it over as they are and the divided rules test it on
// doubles; each quotient is taken for every record and dropped where the field is missing,
// which keeps the loops free of jumps and lets several divisions go by one instruction.
void ConvertFieldRange(const KLineRecord* recs, const FieldConversion& c, int begin, int end) {
  SeriesValue* out = c.out;
  const int at = c.offset;
  const ValuePair unit = {c.unit, c.unit}, missing = {MissingValue, MissingValue};
  int i = begin;
#if defined(__x86_64__)
  if (UseWideInstructions())
    i = ConvertFieldQuadsWide(recs, &c, 1, begin, end);
  else
#endif
  switch (c.rule) {
    case FieldRule::Copy:
      for (; i < end; ++i) out[i].value = double(FieldAt(recs, i, at));
      return;
    case FieldRule::Unsigned:
      for (; i < end; ++i) out[i].value = double(DWORD(FieldAt(recs, i, at)));
      return;
    case FieldRule::Divided:
      i = DivideFieldQuadsBody(recs, at, c.unit, out, begin, end);
      break;
    case FieldRule::Hands:
      // Below 2^32 the quotient of the doubles never rounds up to the next whole number,
      // so truncating it gives the integer quotient.
      for (; i + 1 < end; i += 2) {
        const ValuePair raw = {double(DWORD(FieldAt(recs, i, at))), double(DWORD(FieldAt(recs, i + 1, at)))};
        const ValuePair q = raw / unit;
        const ValuePair whole = {double(INT32(q[0])), double(INT32(q[1]))};
        const ValuePair value = raw != missing ? whole : missing;
        out[i].value = value[0];
        out[i + 1].value = value[1];
      }
      break;
    case FieldRule::Level:
      for (; i + 1 < end; i += 2) {
        const ValuePair raw = {double(FieldAt(recs, i, at)), double(FieldAt(recs, i + 1, at))};
        const ValuePair q = raw / unit;
        const ValuePair one = {1.0, 1.0};
        const ValuePair value = raw != missing && raw >= one ? q : missing;
        out[i].value = value[0];
        out[i + 1].value = value[1];
      }
      break;
  }
  // The last records that make no whole group.
  for (; i < end; ++i) {
    const INT32 raw = FieldAt(recs, i, at);
    if (c.rule == FieldRule::Unsigned) {
      out[i].value = double(DWORD(raw));
      continue;
    }
    double value = c.rule == FieldRule::Hands ? double(INT32(double(DWORD(raw)) / c.unit)) : double(raw) / c.unit;
    if (raw == kMissingField || (c.rule == FieldRule::Level && raw < 1)) value = MissingValue;
    out[i].value = value;
  }
}

// The whole unit a whole build divides volumes by: below two nothing is divided (a unit
// of one, or no sensible unit at all); beyond the range of a volume every quotient is 0.
double HandsUnit(double unit) { return unit >= 2 ? std::trunc(unit) : 1.0; }
}  // namespace

// Made by class: no security, the options of a formula's other-security source.
CObject* CKPDataSource::CreateObject() { return new CKPDataSource(nullptr, DefaultOptions); }
QUELBO_IMPLEMENT_RUNTIMECLASS(CKPDataSource, CObject, 0xFFFF, CKPDataSource::CreateObject)

void SetDataServiceProc(DataServiceProc proc) { g_dataService = proc; }
void SetStockObjectLookup(StockObjectLookupProc proc) { g_stockObjectLookup = proc; }
void SetNoticeListProc(NoticeListProc proc) { g_noticeList = proc; }
void NoteNoticeListsChanged() { ++g_noticeListChanges; }
unsigned GetNoticeListChanges() { return g_noticeListChanges.load(); }

CString GetLastSelectionName() {
  std::lock_guard<std::mutex> hold(g_selectionNameLock);
  return g_lastSelectionName;
}

void SetLastSelectionName(const CString& name) {
  std::lock_guard<std::mutex> hold(g_selectionNameLock);
  g_lastSelectionName = name;
}

DataServiceProc GetDataServiceProc() { return g_dataService; }

CKPDataSource::CKPDataSource(const DataSourceRequest* header, DWORD optionWord) : options(optionWord) {
  if (header) request = *header;
}

CKPDataSource::~CKPDataSource() {
  ClearCache();
  FreeRawBuffer();
}

void CKPDataSource::SetDrawContext(int left, int top, int right, int bottom, int a, int b, int c) {
  drawRect = {left, top, right, bottom};
  drawValues[0] = a;
  drawValues[1] = b;
  drawValues[2] = c;
}

void CKPDataSource::SetRawBlock(WORD key, const BYTE* block, int length) {
  if (!block) {
    m_rawBlocks.clear();
    return;
  }
  m_rawBlocks[key].assign(block, block + std::max(0, length));
}

const std::vector<BYTE>* CKPDataSource::GetRawBlock(WORD key) const {
  const auto it = m_rawBlocks.find(key);
  return it == m_rawBlocks.end() ? nullptr : &it->second;
}

void CKPDataSource::FreeRawBuffer() {
  if (rawBuffer) {
    if (FreeByKind)
      FreeByKind(rawBuffer, 0);
    else
      std::free(rawBuffer);
  }
  rawBuffer = nullptr;
  rawSize = 0;
}

void CKPDataSource::SetStock(const DataSourceRequest* header, int tagValue) {
  if (header)
    request = *header;
  else
    std::memset(&request, 0, sizeof(request));
  tag = tagValue;
}

SeriesBuffer* CKPDataSource::Cached(int type) const {
  const WORD key = WORD(type);
  if (key <= SeriesLevel) return &m_series[key];
  const auto it = m_otherSeries.find(key);
  return it == m_otherSeries.end() ? nullptr : &it->second;
}

SeriesBuffer& CKPDataSource::Made(int type, bool& fresh) const {
  const WORD key = WORD(type);
  if (key > SeriesLevel) {
    const auto [it, added] = m_otherSeries.emplace(key, SeriesBuffer());
    fresh = added;
    return it->second;
  }
  fresh = !(m_made & (1u << key));
  m_made |= 1u << key;
  return m_series[key];
}

void CKPDataSource::ClearCache() {
  for (SeriesBuffer& buffer : m_series) buffer.Free();
  for (auto& [type, buffer] : m_otherSeries) buffer.Free();
  m_otherSeries.clear();
  m_made = 0;
  m_pending = 0;
  m_deferred = 0;
  m_early = 0;
}

SeriesValue* CKPDataSource::GetSeries(int type) const {
  if (type >= SeriesOpen && type <= SeriesLevel) {
    if (m_pending & (1u << type)) ConvertPending(type);
    m_readTypes |= 1u << type;
  }
  const SeriesBuffer* held = Cached(type);
  return held ? held->values : nullptr;
}

int CKPDataSource::GetSeriesCount(int type) const {
  if (type >= SeriesOpen && type <= SeriesLevel) {
    if (m_pending & (1u << type)) ConvertPending(type);
    m_readTypes |= 1u << type;
  }
  const SeriesBuffer* held = Cached(type);
  return !held || !held->values ? 0 : held->count;
}

bool CKPDataSource::HoldsSeries(const SeriesValue* values, int count) const {
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) {
    if (m_pending & (1u << t)) continue;
    const SeriesValue* held = m_series[t].values;
    if (values == held && count == (held ? m_series[t].count : 0)) return true;
  }
  return false;
}

SeriesBuffer* CKPDataSource::GetOrCreateSeries(int count, int previousCount, int type, bool keep) {
  // A series built but not read yet takes its values before the caller changes it.
  if (type >= SeriesOpen && type <= SeriesLevel && (m_deferred & (1u << type))) ConvertDeferred();
  bool fresh;
  SeriesBuffer& buffer = Made(type, fresh);
  buffer.Resize(count, previousCount, keep && !fresh);
  return &buffer;
}

int CKPDataSource::BuildSeries(const KLineRecord* recs, int count, double volume, double amount, int aux, double price,
                               int decimals, int type, bool keep) {
  if (volume != 0) volumeUnit.value = volume;
  if (amount != 0) amountUnit.value = amount;
  if (aux >= 0) auxWord = WORD(aux);
  if (price != 0) priceUnit.value = price;
  if (decimals >= 0) priceDecimals = WORD(decimals);
  if (!recs || count < 0) count = 0;
  const Units units = CurrentUnits();
  // What was converted ahead of its reading follows these records, as if never converted.
  m_pending |= m_early & ~m_readTypes;
  m_early = 0;
  // A single series built afresh waits for its first reading, so that the series a
  // caller builds one by one for a formula are converted together in one pass over the
  // records. Series waiting on other records take their values first.
  const bool single = type >= SeriesOpen && type <= SeriesLevel;
  const bool defer = single && !keep && count > 0;
  if (m_deferred && (!defer || recs != m_deferredRecords || count != m_deferredCount)) ConvertDeferred();
  if (options & ReloadExRights) LoadExRights(&request.key);
  if (options & ReloadFinance) LoadFinance(&request.key);
  if (defer) {
    convertedCount = count;
    records = recs;
    m_pending |= 1u << type;
    m_deferred |= 1u << type;
    m_deferredRecords = recs;
    m_deferredCount = count;
    m_deferredUnits[type] = units;
    return 1;
  }

  // A series prepared but never converted has nothing to keep.
  const DWORD wanted = type == SeriesAll ? ~DWORD(0) : single ? 1u << type : 0;
  if (m_pending & wanted) keep = false;
  SeriesBuffer* built[9] = {};
  DWORD types = 0;
  if (type == SeriesAll)
    types = AllSeriesTypes;
  else if (single)
    types = 1u << type;
  for (int t = SeriesOpen; t <= SeriesLevel; ++t)
    if (types & (1u << t)) built[t] = Reusable(t, count, convertedCount, keep);

  const int first = keep && convertedCount < count ? convertedCount : 0;
  convertedCount = count;
  records = recs;
  m_pending &= ~types;
  const Units perType[9] = {units, units, units, units, units, units, units, units, units};
  ConvertTypes(recs, built, type == SeriesAll ? types : 0, perType, first, count);
  return 1;
}

int CKPDataSource::PrepareSeries(const KLineRecord* recs, int count, double volume, double amount, int aux,
                                 double price, int decimals) {
  // The units, records and count of a whole build, without converting anything yet.
  BuildSeries(recs, count, volume, amount, aux, price, decimals, -1, false);
  // Every series waits for its reading; without records, reading leaves it empty.
  m_pending = AllSeriesTypes;
  m_predicted = m_readTypes;
  m_readTypes = 0;
  // The units of this moment hold for the later conversions, whatever changes them.
  m_preparedUnits = CurrentUnits();
  return 1;
}

bool CKPDataSource::PrepareSeriesFrom(const KLineRecord* recs, int count, int unchanged, double price,
                                     int decimals) {
  // The units a preparation with these arguments would take (volume and amount units
  // of 1, as the charts prepare them).
  const Units units{1.0, 1.0, price != 0 ? price : priceUnit.value, levelUnit.value};
  auto same = [](const Units& a, const Units& b) {
    return a.volume == b.volume && a.amount == b.amount && a.price == b.price && a.level == b.level;
  };
  if (!recs || count <= 0 || count < convertedCount || unchanged < 0 || unchanged > convertedCount ||
      !records || m_deferred || (options & (ReloadExRights | ReloadFinance)) || auxWord != 0 ||
      (decimals >= 0 && WORD(decimals) != priceDecimals) || !same(units, m_preparedUnits) ||
      !same(units, CurrentUnits()))
    return false;
  SeriesBuffer* built[9] = {};
  DWORD types = 0;
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) {
    SeriesBuffer& buffer = m_series[t];
    if ((m_pending & (1u << t)) || !(m_made & (1u << t)) || !buffer.values) continue;
    if (buffer.count != convertedCount) return false;
    if (count != convertedCount && !buffer.Resize(count, convertedCount, true)) return false;
    built[t] = &buffer;
    types |= 1u << t;
  }
  records = recs;
  convertedCount = count;
  const Units perType[9] = {units, units, units, units, units, units, units, units, units};
  ConvertTypes(recs, built, types, perType, unchanged, count);
  return true;
}

CKPDataSource::Units CKPDataSource::CurrentUnits() const {
  return {volumeUnit.value, amountUnit.value, priceUnit.value, levelUnit.value};
}

SeriesBuffer* CKPDataSource::Reusable(int type, int count, int previousCount, bool keep) const {
  // A whole rebuild writes every position: a buffer of the same length is reused as it
  // is, without first marking its positions missing.
  bool fresh;
  SeriesBuffer& buffer = Made(type, fresh);
  if (!keep && buffer.values && buffer.count == count) return &buffer;
  buffer.Resize(count, previousCount, keep && !fresh);
  return &buffer;
}

void CKPDataSource::ConvertPending(int type) const {
  if (m_deferred & (1u << type)) {
    ConvertDeferred();
    return;
  }
  if (!records || convertedCount <= 0) {
    // Nothing to convert: the series is left empty, as a build of no records leaves it,
    // rather than showing the values of an earlier security.
    m_pending &= ~(1u << type);
    Reusable(type, 0, 0, false);
    return;
  }
  // With the type read, those the formula read of the security before.
  const DWORD types = m_pending & ~m_deferred & (m_predicted | 1u << type);
  m_pending &= ~types;
  m_early |= types & ~(1u << type);
  SeriesBuffer* built[9] = {};
  for (int t = SeriesOpen; t <= SeriesLevel; ++t)
    if (types & (1u << t)) built[t] = Reusable(t, convertedCount, 0, false);
  const Units& u = m_preparedUnits;
  const Units perType[9] = {u, u, u, u, u, u, u, u, u};
  ConvertTypes(records, built, types, perType, 0, convertedCount);
}

void CKPDataSource::ConvertDeferred() const {
  const DWORD types = m_deferred;
  m_deferred = 0;
  m_pending &= ~types;
  SeriesBuffer* built[9] = {};
  for (int t = SeriesOpen; t <= SeriesLevel; ++t)
    if (types & (1u << t)) built[t] = Reusable(t, m_deferredCount, 0, false);
  ConvertTypes(m_deferredRecords, built, 0, m_deferredUnits, 0, m_deferredCount);
}

void CKPDataSource::ConvertTypes(const KLineRecord* recs, SeriesBuffer* const* built, DWORD whole, const Units* units,
                                 int first, int count) const {
  FieldConversion jobs[9];
  int ends[9];
  int jobCount = 0, last = first;
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) {
    if (!built[t] || !built[t]->values) continue;
    const Units& u = units[t];
    const bool asWhole = whole & (1u << t);
    FieldConversion c{offsetof(KLineRecord, m_lClose), FieldRule::Divided, u.price, built[t]->values};
    switch (t) {
      case SeriesOpen: c.offset = offsetof(KLineRecord, m_lOpen); break;
      case SeriesHigh: c.offset = offsetof(KLineRecord, m_lHigh); break;
      case SeriesLow: c.offset = offsetof(KLineRecord, m_lLow); break;
      case SeriesClose: break;
      case SeriesAmount:
        c.offset = offsetof(KLineRecord, m_lAmount);
        c.unit = u.amount;
        break;
      case SeriesVolume:
        // A whole build counts volumes unsigned and in whole units; a single build divides.
        c.offset = offsetof(KLineRecord, m_lVolume);
        c.rule = asWhole ? FieldRule::Hands : FieldRule::Divided;
        c.unit = asWhole ? HandsUnit(u.volume) : u.volume;
        break;
      case SeriesDate:
        // Minute times pass 2^31: the time word is unsigned.
        c.offset = offsetof(KLineRecord, m_dwTime);
        c.rule = FieldRule::Unsigned;
        c.unit = 1.0;
        break;
      default:
        c.offset = offsetof(KLineRecord, m_lLevel);
        c.rule = asWhole ? FieldRule::Level : FieldRule::Divided;
        c.unit = u.level;
        break;
    }
    if (c.unit == 0) c.unit = 1.0;
    if (c.rule == FieldRule::Divided && c.unit == 1.0) c.rule = FieldRule::Copy;
    if (c.rule == FieldRule::Hands && c.unit == 1.0) c.rule = FieldRule::Unsigned;
    if ((c.rule == FieldRule::Divided || c.rule == FieldRule::Level) && DividesByReciprocal(c.unit))
      c.reciprocal = 1.0 / c.unit;
    jobs[jobCount] = c;
    ends[jobCount] = std::min(count, built[t]->count);
    last = std::max(last, ends[jobCount]);
    ++jobCount;
  }
#if defined(__x86_64__)
  // The few series a formula reads, of the same length: all in one pass over the records.
  // More of them (a whole build) go block by block, as their stores then outweigh the
  // records read.
  bool together = jobCount > 1 && jobCount <= 3 && UseWideInstructions();
  for (int j = 0; j < jobCount && together; ++j) together = ends[j] == last;
  if (together) {
    const int done = ConvertFieldQuadsWide(recs, jobs, jobCount, first, last);
    for (int j = 0; j < jobCount; ++j) ConvertFieldRange(recs, jobs[j], done, last);
    return;
  }
#endif
  // Block by block, so that the records of a block are read from memory once for all the
  // series and stay at hand for the others.
  constexpr int kBlock = 256;
  for (int begin = first; begin < last; begin += kBlock)
    for (int j = 0; j < jobCount; ++j)
      if (begin < ends[j]) ConvertFieldRange(recs, jobs[j], begin, std::min(begin + kBlock, ends[j]));
}

LRESULT CKPDataSource::Send(WPARAM command, LPARAM arg) const { return g_dataService ? g_dataService(command, arg) : 0; }

void CKPDataSource::LoadFinance(const StockKey* key) {
  const BYTE* answer = reinterpret_cast<const BYTE*>(Send(ServiceFinance, reinterpret_cast<LPARAM>(key)));
  if (answer)
    std::memcpy(finance, answer, sizeof(finance));
  else
    std::memset(finance, 0, sizeof(finance));
}

void CKPDataSource::LoadExRights(const StockKey* key) {
  const auto* list = reinterpret_cast<const std::vector<DWORD>*>(Send(ServiceExRights, reinterpret_cast<LPARAM>(key)));
  if (list) exRights = *list;
}

double CKPDataSource::GetFinanceField(int field) {
  DWORD word;
  std::memcpy(&word, finance, 4);
  if (word == 0) {
    LoadFinance(&request.key);
    std::memcpy(&word, finance, 4);
    if (word == 0) return LowerMarker;
  }
  int index;
  if (field >= 11151 && field <= 11159)
    index = field - 11151;
  else if (field >= 11172 && field <= 11199)
    index = 9 + field - 11172;
  else
    return LowerMarker;
  float v;
  std::memcpy(&v, finance + 4 + 4 * index, 4);
  return v;
}

double CKPDataSource::GetTradableShares() {
  const WORD m = request.key.m_wMarketType;
  double v;
  if ((m & 0xF) == 2)
    v = GetFinanceField(11155);
  else if ((m >> 12) == 1 && (m & 0x0F00) != 0 && ((m & 0xF) == 0 || (m & 0xF) == 14))
    v = 0.0;
  else
    v = GetFinanceField(11157);
  return v == LowerMarker ? v : v * 100.0;
}

void CKPDataSource::SetMainSource(CKPDataSource* main) {
  mainSource = main;
  if (!main) return;
  char code[7];
  request.key.GetCodeText(code);
  CString own(code);
  own.TrimRight();
  const WORD mainMarket = main->request.key.m_wMarketType & 0xFFF0;
  LPCSTR replacement = nullptr;
  if (own.CompareNoCase("1A0001") == 0 && mainMarket == 0x1200)
    replacement = "2A01";
  else if (own.CompareNoCase("2A01") == 0 && mainMarket == 0x1100)
    replacement = "1A0001";
  if (replacement) {
    std::memset(request.key.m_szCode, 0, 6);
    std::memcpy(request.key.m_szCode, replacement, std::strlen(replacement));
  }
}

int CKPDataSource::AlignToMain(LPCSTR code) {
  if (!mainSource || !mainSource->records || mainSource->convertedCount <= 0 || !g_dataService) return -1;
  if (code && *code) {
    std::memset(request.key.m_szCode, 0, 6);
    std::memcpy(request.key.m_szCode, code, std::min<size_t>(6, std::strlen(code)));
  }
  const auto* stock = reinterpret_cast<const StockKey*>(Send(ServiceStockRecord, reinterpret_cast<LPARAM>(&request.key)));
  if (!stock) return 0;
  request.key.m_wMarketType = stock->m_wMarketType;
  const auto* answer = reinterpret_cast<const KLineAnswer*>(Send(ServiceKLines, reinterpret_cast<LPARAM>(&request)));
  if (!answer || !answer->records || answer->count <= 0) return -3;
  const LRESULT decimals = Send(ServicePriceDecimals, reinterpret_cast<LPARAM>(stock));
  const LRESULT unit = Send(ServicePriceUnit, reinterpret_cast<LPARAM>(stock));

  // A week or month of the same security: the service answers day bars, which are
  // converted here; each main bar then takes the period that contains its day.
  const KLineRecord* own = answer->records;
  int ownCount = answer->count;
  const int period = request.header.m_lRequester;
  const bool containing = period == 7 || period == 8;
  std::vector<KLineRecord> converted;
  if (containing) {
    std::vector<KLineRecord> days(own, own + ownCount);
    KLineRequestPart part{};
    part.m_nPeriod = period == 7 ? 7 : 30;
    part.m_wDataType = KLINE_DATA_DAY;
    part.m_Key = request.key;
    if (const KLineBuffer* bars = ConvertKLineRecords(days.data(), ownCount, &part, 1, 0))
      converted.assign(bars->m_pData, bars->m_pData + bars->m_nCount);
    own = converted.data();
    ownCount = int(converted.size());
  }

  const int n = mainSource->convertedCount;
  std::vector<KLineRecord> aligned(static_cast<size_t>(n));
  const KLineRecord* ownEnd = own + ownCount;
  for (int i = 0; i < n; ++i) {
    const DWORD date = mainSource->records[i].m_dwTime;
    const KLineRecord* found = nullptr;
    if (containing) {
      const int day = DayNumber(date);
      found = std::lower_bound(own, ownEnd, day, [](const KLineRecord& r, int d) { return DayNumber(r.m_dwTime) < d; });
    } else {
      found = std::lower_bound(own, ownEnd, date, [](const KLineRecord& r, DWORD d) { return r.m_dwTime < d; });
      if (found != ownEnd && found->m_dwTime != date) found = ownEnd;
    }
    if (found != ownEnd) {
      aligned[size_t(i)] = *found;
      aligned[size_t(i)].m_dwTime = date;
    } else {
      KLineRecord& r = aligned[size_t(i)];
      std::memset(&r, 0, sizeof(r));
      r.m_dwTime = DWORD(kMissingField);
      r.m_lOpen = r.m_lHigh = r.m_lLow = r.m_lClose = r.m_lAmount = r.m_lVolume = kMissingField;
    }
  }
  BuildSeries(aligned.data(), n, 1, 0, 0, double(unit), int(decimals), SeriesAll, false);
  records = nullptr;
  return 1;
}

double CKPDataSource::GetQuoteField(int field, int /*option*/, LPCSTR code) {
  StockKey key = request.key;
  if (code && *code) key.Set(key.m_wMarketType, code);
  const auto* snapshot = reinterpret_cast<const SecuritySnapshot*>(Send(ServiceSnapshot, reinterpret_cast<LPARAM>(&key)));
  if (!snapshot) return LowerMarker;
  // Copied at once: the snapshot is overwritten by the next request.
  SecuritySnapshot s;
  std::memcpy(&s, snapshot, sizeof s);
  const StockKey snapshotKey = s.m_Record.m_Key;
  const double unit = double(Send(ServicePriceUnit, reinterpret_cast<LPARAM>(&snapshotKey)));

  // The snapshot's six words open with the minute, the current volume and the two partial
  // volumes; its real-time block with open, high, low, last, volume, amount, the five bid
  // and five ask levels and the shares per hand.
  INT32 rt[28];
  std::memcpy(rt, s.m_RealTime, sizeof rt);
  INT32 words[6];
  std::memcpy(words, s.m_lEntryWords, sizeof words);
  const QuoteShareData shares{s.m_dCirculatingShares, s.m_dEarningsPerShare};
  LiveQuoteEntry e;
  e.m_lPrevClose = s.m_Record.m_lPrevClose;
  e.m_dwAvgVolume = s.m_Record.m_dwAvgVolume;
  e.m_nMinuteIndex = words[0];
  e.m_dwCurVolume = UINT32(words[1]);
  e.m_dwPartialA = UINT32(words[2]);
  e.m_dwPartialB = UINT32(words[3]);
  e.m_lOpen = rt[0];
  e.m_lHigh = rt[1];
  e.m_lLow = rt[2];
  e.m_lLast = rt[3];
  e.m_dwTotalVolume = UINT32(rt[4]);
  std::memcpy(&e.m_fAmount, &rt[5], 4);
  for (int i = 0; i < 5; ++i) {
    e.m_Bid[i] = {rt[6 + 2 * i], rt[7 + 2 * i]};
    e.m_Ask[i] = {rt[16 + 2 * i], rt[17 + 2 * i]};
  }
  e.m_nSharesPerHand = rt[26];
  e.m_pShares = &shares;
  e.m_nTradingMinutes = s.m_nMinuteCount;
  return GetQuoteFieldValue(&e, field, unit);
}

void CKPDataSource::AttachStockObject(const StockKey* key) {
  stockObject = g_stockObjectLookup ? g_stockObjectLookup(key ? key : &request.key) : nullptr;
}

BOOL CKPDataSource::GetNoticeList(const StockKey* key, std::vector<NoticeItem>* pItems) {
  if (!pItems) return FALSE;
  pItems->clear();
  const NoticeListProc proc = g_noticeList;
  return key && proc && proc(key, pItems) && !pItems->empty();
}
