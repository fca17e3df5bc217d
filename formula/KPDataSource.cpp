/*
 * Turns a security's K-line records into one array of doubles per field and keeps the arrays in a
 * cache for formulas to read. BuildSeries converts at once, while PrepareSeries only notes the
 * records, count and units and marks each series pending, so that GetSeries or GetSeriesCount
 * converts it on first use. The records are borrowed, so the caller's array must stay alive while
 * any series is pending. AlignToMain fetches another security's bars and lines them up with the
 * main source's bars, index for index. Bars, finance figures, ex-rights lists and quotes are
 * requested through one installed service procedure, and without it Send answers 0.
 */
#include "formula/KPDataSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/ExRightsData.h"
#include "core/FinanceData.h"
#include "core/QuoteFields.h"
#include "datastore/KLineConverter.h"
#include "datastore/KLineTime.h"
#include "datastore/MarketInitFile.h"
#include "formula/AllocHooks.h"
#include "formula/ValuePairs.h"

namespace {
DataServiceProc g_dataService = nullptr;
StockObjectLookupProc g_stockObjectLookup = nullptr;
// Marks a record field that has no value. AlignToMain writes it for bars without a match, and the
// conversions turn it into MissingValue.
constexpr INT32 kMissingField = 0x7FFFFFFF;

// The day of a time field as YYYYMMDD (minute times included); 0 when unreadable.
int DayNumber(DWORD time) {
  KLineTimeParts p;
  if (!SplitKLineTime(time, 2000, p)) return 0;
  // 5 March 2024 becomes 20240305, so comparing two of these numbers as integers compares the
  // days.
  return p.m_nYear * 10000 + p.m_nMonth * 100 + p.m_nDay;
}

// Converts one field of one record. The date comes back undivided, and a type without a field here
// gives MissingValue.
double FieldValue(const KLineRecord& r, int type, double divisor) {
  INT32 raw = 0;
  switch (type) {
    case SeriesOpen: raw = r.m_lOpen; break;
    case SeriesHigh: raw = r.m_lHigh; break;
    case SeriesLow: raw = r.m_lLow; break;
    case SeriesClose: raw = r.m_lClose; break;
    case SeriesVolume: raw = r.m_lVolume; break;
    case SeriesAmount: raw = r.m_lAmount; break;
    case SeriesDate:
      // Minute times pass 2^31: the date word is unsigned.
      return r.m_dwTime == DWORD(kMissingField) ? MissingValue : double(r.m_dwTime);
    case SeriesLevel: raw = r.m_lLevel; break;
    default: return MissingValue;
  }
  // The marker must be tested before dividing: over a unit of 100 it would become 21474836.47 and
  // pass for a real number.
  if (raw == kMissingField) return MissingValue;
  return double(raw) / divisor;
}
}  // namespace

// Made by class: no security, the options of a formula's other-security source.
CObject* CKPDataSource::CreateObject() { return new CKPDataSource(nullptr, DefaultOptions); }
QUELBO_IMPLEMENT_RUNTIMECLASS(CKPDataSource, CObject, 0xFFFF, CKPDataSource::CreateObject)

void SetDataServiceProc(DataServiceProc proc) { g_dataService = proc; }
void SetStockObjectLookup(StockObjectLookupProc proc) { g_stockObjectLookup = proc; }

void InstallDataTableHooks() {
  g_pfnAdjustKLinesForExRights = ApplyExRightsToRecords;
  SetSnapshotFinanceSource(GetSnapshotFinanceFigures);
}
DataServiceProc GetDataServiceProc() { return g_dataService; }

// The header is copied, so the caller's structure need not outlive the source.
CKPDataSource::CKPDataSource(const DataSourceRequest* header, DWORD optionWord) : options(optionWord) {
  if (header) request = *header;
}

// Only the cached series and the raw buffer are released here; the records and the main source
// belong to others.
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

// A null block drops the blocks of all keys, not just the one given. A negative length stores an
// empty block, which GetRawBlock still finds.
void CKPDataSource::SetRawBlock(WORD key, const BYTE* block, int length) {
  if (!block) {
    m_rawBlocks.clear();
    return;
  }
  m_rawBlocks[key].assign(block, block + std::max(0, length));
}

// The pointer leads into the stored block itself, so it must not be used after SetRawBlock
// replaces or clears that block.
const std::vector<BYTE>* CKPDataSource::GetRawBlock(WORD key) const {
  const auto it = m_rawBlocks.find(key);
  return it == m_rawBlocks.end() ? nullptr : &it->second;
}

void CKPDataSource::FreeRawBuffer() {
  if (rawBuffer) {
    // The buffer has to come from the allocator that matches the hook in force at this moment. The
    // pointer is nulled afterwards, so a second call does nothing.
    if (FreeByKind)
      FreeByKind(rawBuffer, 0);
    else
      std::free(rawBuffer);
  }
  rawBuffer = nullptr;
  rawSize = 0;
}

// Changes only the request and the tag. Series and finance figures already loaded still belong to
// the previous security, so the caller rebuilds the series and calls LoadFinance after switching.
void CKPDataSource::SetStock(const DataSourceRequest* header, int tagValue) {
  if (header)
    request = *header;
  else
    std::memset(&request, 0, sizeof(request));
  tag = tagValue;
}

// Ends the life of every pointer GetSeries has handed out. The pending bits go too, so nothing is
// converted later unless it is prepared again.
void CKPDataSource::ClearCache() {
  for (auto& [type, buffer] : m_cache) buffer.Free();
  m_cache.clear();
  m_pending = 0;
}

// Although const, this may convert a pending series first. The range test comes before the shift
// because other type numbers may not fit the bit mask. The cache owns the array returned.
SeriesValue* CKPDataSource::GetSeries(int type) const {
  if (type >= SeriesOpen && type <= SeriesLevel && (m_pending & (1u << type))) ConvertPending(type);
  const auto it = m_cache.find(WORD(type));
  return it == m_cache.end() ? nullptr : it->second.values;
}

// Converts a pending series first, as GetSeries does, so that the count belongs to the same data
// as the values.
int CKPDataSource::GetSeriesCount(int type) const {
  if (type >= SeriesOpen && type <= SeriesLevel && (m_pending & (1u << type))) ConvertPending(type);
  const auto it = m_cache.find(WORD(type));
  return it == m_cache.end() || !it->second.values ? 0 : it->second.count;
}

// Tells whether a values and count pair is one of the basic series. Pending ones are skipped
// rather than converted, and a null pointer with count 0 matches a series that has no buffer.
bool CKPDataSource::HoldsSeries(const SeriesValue* values, int count) const {
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) {
    if (m_pending & (1u << t)) continue;
    const auto it = m_cache.find(WORD(t));
    const SeriesValue* held = it == m_cache.end() ? nullptr : it->second.values;
    if (values == held && count == (held ? it->second.count : 0)) return true;
  }
  return false;
}

// Sizes a series buffer without converting into it. A newly made entry has no earlier values, so
// keep is switched off for it.
SeriesBuffer* CKPDataSource::GetOrCreateSeries(int count, int previousCount, int type, bool keep) {
  auto it = m_cache.find(WORD(type));
  if (it == m_cache.end()) {
    it = m_cache.emplace(WORD(type), SeriesBuffer()).first;
    keep = false;
  }
  it->second.Resize(count, previousCount, keep);
  return &it->second;
}

int CKPDataSource::BuildSeries(const KLineRecord* recs, int count, double volume, double amount, int aux, double price,
                               int decimals, int type, bool keep) {
  // Zero for a unit, or a negative aux or decimals, means that the earlier setting stays.
  if (volume != 0) volumeUnit.value = volume;
  if (amount != 0) amountUnit.value = amount;
  if (aux >= 0) auxWord = WORD(aux);
  if (price != 0) priceUnit.value = price;
  if (decimals >= 0) priceDecimals = WORD(decimals);
  if (!recs || count < 0) count = 0;
  // A series prepared but never converted has nothing to keep.
  const DWORD wanted = type == SeriesAll ? ~DWORD(0) : type >= SeriesOpen && type <= SeriesLevel ? 1u << type : 0;
  if (m_pending & wanted) keep = false;

  SeriesBuffer* built[9] = {};
  // Buffers are sized here, while convertedCount still holds the old length that Resize needs.
  // Slots of built left null are not converted below.
  if (type == SeriesAll) {
    for (int t = SeriesOpen; t <= SeriesLevel; ++t) built[t] = Reusable(t, count, convertedCount, keep);
  } else if (type >= SeriesOpen && type <= SeriesLevel) {
    built[type] = Reusable(type, count, convertedCount, keep);
  }
  // Both reloads use the request's key, so SetStock has to come before the build.
  if (options & ReloadExRights) LoadExRights(&request.key);
  if (options & ReloadFinance) LoadFinance(&request.key);

  // With keep, only new bars are converted: after 100 bars, a build of 120 starts at 100. If the
  // count has not grown, everything is converted again from 0. This must be worked out before
  // convertedCount is overwritten on the next line.
  const int first = keep && convertedCount < count ? convertedCount : 0;
  convertedCount = count;
  records = recs;
  if (type == SeriesAll)
    m_pending = 0;
  else if (type >= SeriesOpen && type <= SeriesLevel)
    m_pending &= ~(1u << type);
  // Only a build of all series passes whole as true, which changes how Convert treats volumes and
  // levels.
  for (int t = SeriesOpen; t <= SeriesLevel; ++t)
    if (built[t]) Convert(*built[t], t, type == SeriesAll, first, count);
  return 1;
}

// Type -1 selects no series, so BuildSeries stores the settings and converts nothing. The record
// array must stay valid and unchanged until the pending series are read or replaced by another
// build.
int CKPDataSource::PrepareSeries(const KLineRecord* recs, int count, double volume, double amount, int aux,
                                 double price, int decimals) {
  // The units, records and count of a whole build, without converting anything yet.
  BuildSeries(recs, count, volume, amount, aux, price, decimals, -1, false);
  // The inner build leaves old pending bits alone, so they are reset before one bit per series is
  // set. With no records nothing becomes pending.
  m_pending = 0;
  if (records && convertedCount > 0)
    for (int t = SeriesOpen; t <= SeriesLevel; ++t) m_pending |= 1u << t;
  // The units of this moment hold for the later conversions, whatever changes them.
  m_preparedUnits = {volumeUnit.value, amountUnit.value, priceUnit.value, levelUnit.value};
  return 1;
}

// Gives the buffer for a conversion. When the length already fits, the old values are still in it,
// so without keep the caller must write from position 0. It is const because the const getters
// reach it through ConvertPending.
SeriesBuffer* CKPDataSource::Reusable(int type, int count, int previousCount, bool keep) const {
  // A whole rebuild writes every position: a buffer of the same length is reused as it
  // is, without first marking its positions missing.
  auto it = m_cache.find(WORD(type));
  if (!keep && it != m_cache.end() && it->second.values && it->second.count == count) return &it->second;
  if (it == m_cache.end()) {
    it = m_cache.emplace(WORD(type), SeriesBuffer()).first;
    keep = false;
  }
  it->second.Resize(count, previousCount, keep);
  return &it->second;
}

// Converts one prepared series as part of a whole build, with the units saved by PrepareSeries.
// The bit is cleared first, so the series is tried only once.
void CKPDataSource::ConvertPending(int type) const {
  m_pending &= ~(1u << type);
  if (!records || convertedCount <= 0) return;
  const auto it = m_cache.find(WORD(type));
  const int had = it != m_cache.end() && it->second.values ? it->second.count : 0;
  Convert(*Reusable(type, convertedCount, had, false), type, true, 0, convertedCount, &m_preparedUnits);
}

// Writes positions first up to n of one series and leaves earlier positions untouched. The units
// are the prepared ones if given, otherwise those in force now.
void CKPDataSource::Convert(SeriesBuffer& b, int t, bool whole, int first, int count, const Units* prepared) const {
  if (!b.values) return;
  const KLineRecord* recs = records;
  const Units units = prepared ? *prepared : Units{volumeUnit.value, amountUnit.value, priceUnit.value, levelUnit.value};
  const double divisor[9] = {1.0, units.price, units.price, units.price, units.price, units.volume, units.amount, 1.0,
                             units.level};
  // A unit below 1, such as 0.5, is cut to 0 by the cast; the minimum of 1 prevents an integer
  // division by zero.
  const DWORD volumeDivisor = std::max<DWORD>(1, DWORD(units.volume));
  // The smaller of the two lengths keeps the loops inside the buffer.
  const int n = std::min(count, b.count);
  SeriesValue* out = b.values;
  // A unit of zero counts as one, so the raw number passes through.
  const double d = divisor[t] == 0 ? 1.0 : divisor[t];
  // One loop per field, so that each stays a plain conversion.
  auto convert = [&](INT32 KLineRecord::*field) {
    // Two records per division: the divider takes a pair of quotients in about the time
    // of one, and the division is what bounds this loop. The quotient is taken for every
    // record and dropped where the field is missing.
    const ValuePair divisor = {d, d}, missing = {MissingValue, MissingValue};
    int i = first;
    if (d == 1.0) {
      // Units of one: the quotient is the number itself.
      for (; i < n; ++i) {
        const double raw = double(recs[i].*field);
        out[i].value = raw != MissingValue ? raw : MissingValue;
      }
      return;
    }
    // With first 0 and n 5 the pairs are 0-1 and 2-3, and bar 4 is left to the loop below. The
    // condition i + 1 < n stops a pair from reading past the last record.
    for (; i + 1 < n; i += 2) {
      // The marker converts to exactly MissingValue, so the test can be made on doubles.
      const ValuePair raw = {double(recs[i].*field), double(recs[i + 1].*field)};
      const ValuePair q = raw / divisor;
      const ValuePair value = raw != missing ? q : missing;
      out[i].value = value[0];
      out[i + 1].value = value[1];
    }
    for (; i < n; ++i) {
      const INT32 raw = recs[i].*field;
      const double q = double(raw) / d;
      out[i].value = raw == kMissingField ? MissingValue : q;
    }
  };
  switch (t) {
    case SeriesOpen: convert(&KLineRecord::m_lOpen); break;
    case SeriesHigh: convert(&KLineRecord::m_lHigh); break;
    case SeriesLow: convert(&KLineRecord::m_lLow); break;
    case SeriesClose: convert(&KLineRecord::m_lClose); break;
    case SeriesAmount: convert(&KLineRecord::m_lAmount); break;
    case SeriesVolume:
      // A single-series build divides as a signed number and keeps the fraction, so 12345 over a
      // unit of 100 gives 123.45; a whole build gives 123.
      if (!whole) {
        convert(&KLineRecord::m_lVolume);
        break;
      }
      if (volumeDivisor == 1) {
        // Volumes counted in shares: nothing to divide, and no jump.
        for (int i = first; i < n; ++i) {
          const INT32 raw = recs[i].m_lVolume;
          const double value = double(DWORD(raw));
          out[i].value = raw == kMissingField ? MissingValue : value;
        }
        break;
      }
      // Volume is read as unsigned and divided as an integer. A volume of 3,000,000,000 is
      // negative as INT32, but the cast restores it and a unit of 100 gives 30,000,000.
      for (int i = first; i < n; ++i) {
        const INT32 raw = recs[i].m_lVolume;
        out[i].value = raw == kMissingField ? MissingValue : double(DWORD(raw) / volumeDivisor);
      }
      break;
    default:
      // Only the date and the level get here. In a whole build a level below 1 also counts as
      // missing.
      for (int i = first; i < n; ++i) {
        const KLineRecord& r = recs[i];
        double v = FieldValue(r, t, d);
        if (whole && t == SeriesLevel && r.m_lLevel < 1) v = MissingValue;
        out[i].value = v;
      }
      break;
  }
}

LRESULT CKPDataSource::Send(WPARAM command, LPARAM arg) const { return g_dataService ? g_dataService(command, arg) : 0; }

// The service's answer must hold at least as many bytes as finance. With no answer the block is
// zeroed, which makes the next GetFinanceField ask again.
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

// The first word of the block shows whether figures are loaded. While it is zero each call asks
// the service once more, and LowerMarker is returned if it stays zero.
double CKPDataSource::GetFinanceField(int field) {
  DWORD word;
  std::memcpy(&word, finance, 4);
  if (word == 0) {
    LoadFinance(&request.key);
    std::memcpy(&word, finance, 4);
    if (word == 0) return LowerMarker;
  }
  // Two ranges of field numbers share one run of floats: 11151 to 11159 take places 0 to 8, and
  // 11172 to 11199 take places 9 to 36. Numbers between or outside them give LowerMarker.
  int index;
  if (field >= 11151 && field <= 11159)
    index = field - 11151;
  else if (field >= 11172 && field <= 11199)
    index = 9 + field - 11172;
  else
    return LowerMarker;
  // The floats start after the first word, so field 11157 has index 6 and lies at byte 28.
  float v;
  std::memcpy(&v, finance + 4 + 4 * index, 4);
  return v;
}

// The market type picks the figure: low digit 2 reads field 11155, and a type such as 0x1100 gives
// 0 without reading finance. Others, such as 0x1101, read field 11157.
double CKPDataSource::GetTradableShares() {
  const WORD m = request.key.m_wMarketType;
  double v;
  if ((m & 0xF) == 2)
    v = GetFinanceField(11155);
  else if ((m >> 12) == 1 && (m & 0x0F00) != 0 && ((m & 0xF) == 0 || (m & 0xF) == 14))
    v = 0.0;
  else
    v = GetFinanceField(11157);
  // The marker is passed on unscaled, so callers can still compare with it; real figures are
  // multiplied by 100.
  return v == LowerMarker ? v : v * 100.0;
}

// Stores the main source without owning it, so it must outlive its use here. Two particular codes
// are also exchanged to suit the main security's market.
void CKPDataSource::SetMainSource(CKPDataSource* main) {
  mainSource = main;
  if (!main) return;
  char code[7];
  request.key.GetCodeText(code);
  CString own(code);
  own.TrimRight();
  // The lowest hex digit is dropped, so 0x1201 also matches 0x1200.
  const WORD mainMarket = main->request.key.m_wMarketType & 0xFFF0;
  LPCSTR replacement = nullptr;
  if (own.CompareNoCase("1A0001") == 0 && mainMarket == 0x1200)
    replacement = "2A01";
  else if (own.CompareNoCase("2A01") == 0 && mainMarket == 0x1100)
    replacement = "1A0001";
  if (replacement) {
    // The code field is cleared first because the new code may be shorter: "2A01" written over
    // "1A0001" would otherwise leave "2A0101".
    std::memset(request.key.m_szCode, 0, 6);
    std::memcpy(request.key.m_szCode, replacement, std::strlen(replacement));
  }
}

// Builds all series of another security on the main source's bars. Answers 1 when done, -1 without
// main bars or a service, 0 when the security is not found and -3 when it has no bars.
int CKPDataSource::AlignToMain(LPCSTR code) {
  if (!mainSource || !mainSource->records || mainSource->convertedCount <= 0 || !g_dataService) return -1;
  if (code && *code) {
    std::memset(request.key.m_szCode, 0, 6);
    // At most six characters are copied, the size of the code field, and a full code has no
    // terminator.
    std::memcpy(request.key.m_szCode, code, std::min<size_t>(6, std::strlen(code)));
  }
  const auto* stock = reinterpret_cast<const StockKey*>(Send(ServiceStockRecord, reinterpret_cast<LPARAM>(&request.key)));
  if (!stock) return 0;
  // The market type must come from the record found before the bars are requested, since the
  // request carries the whole key.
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
    // The conversion works on a copy, so the service's own records are not touched.
    std::vector<KLineRecord> days(own, own + ownCount);
    KLineRequestPart part{};
    part.m_nPeriod = period == 7 ? 7 : 30;
    part.m_wDataType = KLINE_DATA_DAY;
    part.m_Key = request.key;
    // If the conversion gives nothing, the list stays empty and every main bar below becomes
    // missing.
    if (const KLineBuffer* bars = ConvertKLineRecords(days.data(), ownCount, &part, 1, 0))
      converted.assign(bars->m_pData, bars->m_pData + bars->m_nCount);
    own = converted.data();
    ownCount = int(converted.size());
  }

  const int n = mainSource->convertedCount;
  std::vector<KLineRecord> aligned(static_cast<size_t>(n));
  const KLineRecord* ownEnd = own + ownCount;
  // One record is made for each main bar, so index i means the same bar in both sources. The
  // searches need the other security's bars in ascending time order.
  for (int i = 0; i < n; ++i) {
    const DWORD date = mainSource->records[i].m_dwTime;
    const KLineRecord* found = nullptr;
    if (containing) {
      const int day = DayNumber(date);
      // Takes the first period bar dated on or after the main day: with bars of 20240105 and
      // 20240112, the day 20240109 gets the second.
      found = std::lower_bound(own, ownEnd, day, [](const KLineRecord& r, int d) { return DayNumber(r.m_dwTime) < d; });
    } else {
      found = std::lower_bound(own, ownEnd, date, [](const KLineRecord& r, DWORD d) { return r.m_dwTime < d; });
      // Here the times must be equal. With bars on the 5th, 6th and 8th, a main bar on the 7th
      // finds the 8th, which is rejected.
      if (found != ownEnd && found->m_dwTime != date) found = ownEnd;
    }
    if (found != ownEnd) {
      aligned[size_t(i)] = *found;
      // The bar takes the main bar's time, so the date series agrees with the main source.
      aligned[size_t(i)].m_dwTime = date;
    } else {
      KLineRecord& r = aligned[size_t(i)];
      // Zeroing leaves the level at 0, which the whole build below turns into a missing value like
      // the other fields.
      std::memset(&r, 0, sizeof(r));
      r.m_dwTime = DWORD(kMissingField);
      r.m_lOpen = r.m_lHigh = r.m_lLow = r.m_lClose = r.m_lAmount = r.m_lVolume = kMissingField;
    }
  }
  // A volume unit of 1 leaves volumes undivided, and the amount of 0 keeps the amount unit already
  // set.
  BuildSeries(aligned.data(), n, 1, 0, 0, double(unit), int(decimals), SeriesAll, false);
  // The aligned records are local and end with this call, so the pointer must not remain. Every
  // series has been converted by now, and nothing is pending that would need them.
  records = nullptr;
  return 1;
}

// Rearranges the security's snapshot into a live quote entry and lets GetQuoteFieldValue work out
// the field. A code given replaces the request's code but keeps its market type; no snapshot gives
// LowerMarker.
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
  // The entry only points to this local, so it is usable only within this call.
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
  // This word already holds the bits of a float, so it is copied and not converted as an integer.
  std::memcpy(&e.m_fAmount, &rt[5], 4);
  // Each level takes two words: for i = 2 the bid is words 10 and 11 and the ask words 20 and 21.
  // The last ask ends at word 25, just before the shares per hand.
  for (int i = 0; i < 5; ++i) {
    e.m_Bid[i] = {rt[6 + 2 * i], rt[7 + 2 * i]};
    e.m_Ask[i] = {rt[16 + 2 * i], rt[17 + 2 * i]};
  }
  e.m_nSharesPerHand = rt[26];
  e.m_pShares = &shares;
  e.m_nTradingMinutes = s.m_nMinuteCount;
  return GetQuoteFieldValue(&e, field, unit);
}

// A null key means the request's own security. Without an installed lookup the object becomes
// null.
void CKPDataSource::AttachStockObject(const StockKey* key) {
  stockObject = g_stockObjectLookup ? g_stockObjectLookup(key ? key : &request.key) : nullptr;
}
