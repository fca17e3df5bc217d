// The basic series of one security for formula evaluation (date, open, high, low, close,
// volume, amount, level), converted from K-line records with the security's units and
// cached per series type. Another security of a formula is aligned to the dates of the
// main security. The program is reached only through the data services ("Compile
// Data" commands 0x10002-0x10008) that the first page frame installs.
#pragma once

#include <map>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/SeriesValue.h"

// The calculation jobs' registry of securities: the job's object of a security, or null.
typedef void* (*StockObjectLookupProc)(const StockKey* key);
void SetStockObjectLookup(StockObjectLookupProc proc);

// An item of the registry's dated list of a security: a bar where the last condition
// selection held for it.
struct NoticeItem {
  INT32 date = -1;  // YYYYMMDD; -1 for a hit that stands for every date
  INT32 bar = -1;
};
// Copies a security's items out of the registry (the vector emptied first); FALSE when it
// has none. The registry's own lists go when the next job starts, so callers keep copies.
typedef BOOL (*NoticeListProc)(const StockKey* key, std::vector<NoticeItem>* pItems);
void SetNoticeListProc(NoticeListProc proc);
// A count of the registry's changes (lists added, the registry emptied): a chart copies a
// security's items again only when it moved.
void NoteNoticeListsChanged();
unsigned GetNoticeListChanges();

// The name of the last condition selection that ran, for the hints of its marks. The job's
// thread sets it while windows read it.
CString GetLastSelectionName();
void SetLastSelectionName(const CString& name);

// The data services: command and pointer argument; 0 when there is no answer.
typedef LRESULT (*DataServiceProc)(WPARAM command, LPARAM arg);
void SetDataServiceProc(DataServiceProc proc);
DataServiceProc GetDataServiceProc();

// The 28-byte request form that names a data source's security and period.
#pragma pack(push, 1)
struct DataSourceRequest {
  RequestHeader header;
  StockKey key;
};
#pragma pack(pop)
static_assert(sizeof(DataSourceRequest) == 28);

// {records, count}: the answer of the K-line service.
struct KLineAnswer {
  KLineRecord* records;
  int count;
};

enum SeriesType : WORD {
  SeriesAll = 0,
  SeriesOpen = 1,
  SeriesHigh = 2,
  SeriesLow = 3,
  SeriesClose = 4,
  SeriesVolume = 5,
  SeriesAmount = 6,
  SeriesDate = 7,
  SeriesLevel = 8,
};

class CKPDataSource : public CObject {
  DECLARE_DYNCREATE(CKPDataSource)

 public:
  enum : DWORD {
    ReloadExRights = 0x20000 | 0x40000,
    ReloadFinance = 0x100000,
    DefaultOptions = 0x120000,
  };
  enum : WPARAM {
    ServicePriceUnit = 0x10002,
    ServicePriceDecimals = 0x10003,
    ServiceKLines = 0x10004,
    ServiceFinance = 0x10005,
    ServiceExRights = 0x10006,
    ServiceSnapshot = 0x10007,
    ServiceStockRecord = 0x10008,
  };

  DWORD options = 0;
  DataSourceRequest request{};
  SeriesValue volumeUnit{1.0};
  SeriesValue amountUnit{1.0};
  WORD auxWord = 0;
  SeriesValue priceUnit{1.0};
  WORD priceDecimals = 0;
  int tag = 0;
  SeriesValue levelUnit{1000.0};
  int convertedCount = 0;
  const KLineRecord* records = nullptr;  // of the last build, not owned
  CKPDataSource* mainSource = nullptr;   // not owned
  int useMark = 0;
  std::vector<DWORD> exRights;
  BYTE finance[160] = {};
  void* stockObject = nullptr;  // the calculation jobs' entry of this security
  BYTE* rawBuffer = nullptr;    // kind 0 of the allocation hooks
  int rawSize = 0;
  CStringArray texts;
  int drawValues[3] = {};
  RECT drawRect{};

  explicit CKPDataSource(const DataSourceRequest* header = nullptr, DWORD optionWord = 0);
  ~CKPDataSource() override;

  void SetStock(const DataSourceRequest* header, int tagValue);
  const StockKey& GetStockKey() const { return request.key; }
  void ClearCache();
  // The values of the cached series of that type; null when absent or empty.
  SeriesValue* GetSeries(int type) const;
  int GetSeriesCount(int type) const;
  // True when the values and count are those of one of the price series already read from
  // this source. Unlike GetSeries it converts nothing: a series still waiting for its first
  // reading cannot have been handed out.
  bool HoldsSeries(const SeriesValue* values, int count) const;
  SeriesBuffer* GetOrCreateSeries(int count, int previousCount, int type, bool keep);
  // Converts records into the series of type (0: all of 1-8). Units replace the stored
  // ones only when not 0 (decimals and aux word: when not negative). A single series built
  // without keep is converted when it is first read, in one pass with the other single
  // series built from the same records: those records must stay alive and unchanged until
  // then, or until a build from other records. Answers 1.
  int BuildSeries(const KLineRecord* recs, int count, double volume, double amount, int aux, double price,
                  int decimals, int type, bool keep);
  // Takes the records and units as a whole build (type 0) does, but converts each series
  // only when it is first read, together with those read after the preparation before: a
  // formula builds only the series it reads. The records must stay alive while the series
  // are read; without records every series reads empty. Answers 1.
  int PrepareSeries(const KLineRecord* recs, int count, double volume, double amount, int aux, double price,
                    int decimals);
  // A preparation of records whose first `unchanged` bars are those of the last
  // preparation, with the same units: the series already converted keep those bars and
  // convert only the rest; the others wait for their reading as after PrepareSeries.
  // Answers false, changing nothing, when the source was not left that way by a
  // preparation (or the bars grow fewer): the caller then prepares the records whole.
  bool PrepareSeriesFrom(const KLineRecord* recs, int count, int unchanged, double price, int decimals);
  void LoadFinance(const StockKey* key);
  void LoadExRights(const StockKey* key);
  // Field 11151-11159 and 11172-11199 of the finance record; the lower marker when the
  // record cannot be loaded.
  double GetFinanceField(int field);
  double GetTradableShares();
  // A field of the security's live quote (GetQuoteFieldValue) from its snapshot (service
  // 0x10007) and price unit (0x10002); `code` names another security of the own market
  // when given. The lower marker without an answer. `option` is the formula function's
  // own argument and does not change the value.
  double GetQuoteField(int field, int option = 0, LPCSTR code = nullptr);
  // Looks the key (default: the own key) up in the calculation jobs' registry.
  void AttachStockObject(const StockKey* key = nullptr);
  // The dated items that the registry keeps for the security's code, copied into *pItems;
  // FALSE (and no items) when it keeps none.
  static BOOL GetNoticeList(const StockKey* key, std::vector<NoticeItem>* pItems);
  void SetMainSource(CKPDataSource* main);
  // Loads this security's K-lines and aligns them to the main source's bars: 1 done,
  // -1 nothing to align to, -2 no header, 0 unknown security, -3 no K-lines.
  int AlignToMain(LPCSTR code);
  LRESULT Send(WPARAM command, LPARAM arg) const;

  // Drawing context, texts and raw blocks carried for the chart that owns the source.
  void SetDrawContext(int left, int top, int right, int bottom, int a, int b, int c);
  void AddText(const CString& text) { texts.Add(text); }
  void ClearTexts() { texts.RemoveAll(); }
  // A null block frees every raw block; otherwise the key's block receives a copy.
  void SetRawBlock(WORD key, const BYTE* block, int length);
  const std::vector<BYTE>* GetRawBlock(WORD key) const;
  void FreeRawBuffer();

 private:
  static constexpr DWORD AllSeriesTypes = 0x1FE;  // bits SeriesOpen..SeriesLevel
  struct Units {
    double volume, amount, price, level;
  };
  Units CurrentUnits() const;
  // The buffer of a type for count positions (previousCount: as SeriesBuffer::Resize
  // takes it); a whole rebuild reuses one of that length without marking it missing.
  SeriesBuffer* Reusable(int type, int count, int previousCount, bool keep) const;
  // Converts the records into every series built[t] that is given, in one pass, from
  // position first on; units[t] are type t's units, and bit t of whole gives it the
  // conversions of a whole build.
  void ConvertTypes(const KLineRecord* recs, SeriesBuffer* const* built, DWORD whole, const Units* units, int first,
                    int count) const;
  void ConvertPending(int type) const;
  void ConvertDeferred() const;

  // The buffer of a type, null for one never made; Made makes it (an empty one when new).
  SeriesBuffer* Cached(int type) const;
  SeriesBuffer& Made(int type, bool& fresh) const;

  // The series are converted on first reading after PrepareSeries or a single build:
  // reading converts. The nine series types stand in place, as every reading looks one up;
  // other types (made only through GetOrCreateSeries) by type.
  mutable SeriesBuffer m_series[9];
  mutable DWORD m_made = 0;  // bit t: m_series[t] made since the cache was last cleared
  mutable std::map<WORD, SeriesBuffer> m_otherSeries;
  mutable DWORD m_pending = 0;   // bit t: type t prepared or built, not converted yet
  mutable DWORD m_deferred = 0;  // the single builds among them, from their own records
  // A formula reads the same series of every security: the types read after the last
  // preparation are converted together when the first of them is read after the next.
  mutable DWORD m_readTypes = 0;  // read since the last preparation
  DWORD m_predicted = 0;          // read after the preparation before
  mutable DWORD m_early = 0;      // converted with another type's first reading
  Units m_preparedUnits{1.0, 1.0, 1.0, 1000.0};
  const KLineRecord* m_deferredRecords = nullptr;
  int m_deferredCount = 0;
  Units m_deferredUnits[9] = {};
  std::map<WORD, std::vector<BYTE>> m_rawBlocks;
};

// Marks a data source as used by a chart while the guard lives.
class DataSourceUseGuard {
 public:
  DataSourceUseGuard(CKPDataSource* source, int mark) : m_source(source) {
    if (m_source) m_source->useMark = mark;
  }
  CKPDataSource* Release() {
    if (m_source) m_source->useMark = 0;
    return m_source;
  }

 private:
  CKPDataSource* m_source;
};
