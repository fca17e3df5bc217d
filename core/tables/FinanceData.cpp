/*
 * Holds one in-memory table of finance figures by security key and moves it to and from its file
 * in the settings folder. LoadCurrentFinance replaces the table's contents from a file, or saves
 * the table when given the default path; SetFinanceData enters single securities in between.
 * Readers fetch a record by key and then pick a value from it by field id. A missing value travels
 * as FINANCE_INVALID_VALUE until the snapshot function turns it into 0.
 */
#include "core/tables/FinanceData.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/securities/MarketType.h"
#include "core/base/Paths.h"
#include "core/base/RecordBytes.h"
#include "core/securities/StockKeyTable.h"
#include "core/tables/TableFile.h"

namespace {

// Null until the first load or SetFinanceData, and again after FreeFinanceData(TRUE), so readers
// test it first.
std::unique_ptr<CStockKeyTable<FinanceRecord>> g_finance;

// Position of a field id in the record (0 is the flag word), or 0 for an unknown id.
int FieldPosition(int nFieldId) {
  // Two id ranges are packed into adjoining positions: 11151-11159 give 3-11 and 11172-11199 give
  // 12-39. Positions 1 and 2 have no id here.
  if (nFieldId >= 11151 && nFieldId <= 11159) return nFieldId - 11148;
  if (nFieldId >= 11172 && nFieldId <= 11199) return nFieldId - 11160;
  return 0;
}

void SaveFinanceTable(LPCSTR pszPath) {
  // An empty table writes nothing, so a file already on disk keeps its contents.
  if (!g_finance || g_finance->GetCount() == 0) return;
  std::vector<BYTE> bytes(FINANCE_FILE_HEADER_SIZE + sizeof(FinanceFileRecord) * g_finance->GetCount(), 0);
  size_t at = FINANCE_FILE_HEADER_SIZE;
  for (const auto& [key, record] : g_finance->Entries()) {
    FinanceFileRecord out{};
    out.m_Key = key;
    // The flag word is not saved; loading sets it to 1 again.
    memcpy(out.m_fValues, record.m_fValues, sizeof out.m_fValues);
    at += WriteFinanceFileRecord(out, bytes.data() + at, bytes.size() - at);
  }
  WriteTableFile(pszPath, bytes.data(), at);
}

}  // namespace

BOOL ReadFinanceFileRecord(const BYTE* p, size_t len, FinanceFileRecord& rec) {
  if (!ReadRecordBytes(p, len, rec)) return FALSE;
  // Files name the code zero-padded; the table keys are blank-padded.
  rec.m_Key = NormalizeStockKey(rec.m_Key);
  return TRUE;
}

size_t WriteFinanceFileRecord(const FinanceFileRecord& rec, BYTE* p, size_t cap) {
  // Works on a copy because the key is turned back into its file form, and the caller's record
  // must keep its table key.
  FinanceFileRecord out = rec;
  out.m_wReserved = 0;
  out.m_Key = FileStockKey(rec.m_Key);
  return WriteRecordBytes(out, p, cap);
}

CString GetFinanceFilePath() { return GetPathOfType(PATH_SETTING) + FINANCE_FILE_NAME; }

int LoadCurrentFinance(LPCSTR pszPath) {
  const CString defaultPath = GetFinanceFilePath();
  CString path = pszPath ? pszPath : "";
  // The default path means save, so this test has to come before the table is cleared below.
  if (!path.IsEmpty() && path.CompareNoCase(defaultPath) == 0) {
    SaveFinanceTable(defaultPath);
    return 0;
  }
  if (!g_finance) g_finance = std::make_unique<CStockKeyTable<FinanceRecord>>();
  g_finance->Clear();
  const bool import = !path.IsEmpty();
  if (!import) path = defaultPath;

  std::vector<BYTE> bytes;
  if (!ReadTableFile(path, bytes) || bytes.empty()) return 0;
  // An import is stored byte for byte as read, header included, not rebuilt from the table.
  if (import) WriteTableFile(defaultPath, bytes.data(), bytes.size());
  try {
    // A short tail is ignored: in a file of 350 bytes, records start at 8 and 174, and the 10
    // bytes from 340 on are dropped.
    for (size_t at = FINANCE_FILE_HEADER_SIZE; at + sizeof(FinanceFileRecord) <= bytes.size();
         at += sizeof(FinanceFileRecord)) {
      FinanceFileRecord rec;
      if (!ReadFinanceFileRecord(bytes.data() + at, bytes.size() - at, rec)) break;
      FinanceRecord entry{};
      entry.m_nFlag = 1;
      memcpy(entry.m_fValues, rec.m_fValues, sizeof entry.m_fValues);
      g_finance->Insert(rec.m_Key, entry);
    }
  } catch (const std::bad_alloc&) {
    g_finance->Clear();
    return 0;
  }
  return g_finance->GetCount();
}

int FreeFinanceData(BOOL bFreeMap) {
  if (bFreeMap)
    g_finance.reset();
  else if (g_finance)
    g_finance->Clear();
  return 0;
}

int GetFinanceCount() { return g_finance ? g_finance->GetCount() : 0; }

FinanceRecord* GetFinanceData(const StockKey* pKey) {
  if (!pKey || !g_finance) return nullptr;
  return g_finance->Find(*pKey);
}

void SetFinanceData(const StockKey* pKey, const FinanceRecord& record) {
  if (!pKey) return;
  // Figures may arrive before any load, so the table is made on demand. A later load clears what
  // was entered here.
  if (!g_finance) g_finance = std::make_unique<CStockKeyTable<FinanceRecord>>();
  (*g_finance)[*pKey] = record;
}

double GetFinanceValue(const FinanceRecord* pRecord, int nFieldId) {
  const int position = FieldPosition(nFieldId);
  if (!pRecord || position == 0) return FINANCE_INVALID_VALUE;
  return pRecord->m_fValues[position - 1];
}

// The key's market type picks the field, so the key must be that of the security asked for. An
// index gives 0 even without a record.
double GetCirculatingShares(const FinanceRecord* pRecord, const StockKey* pKey) {
  if (!pKey) return FINANCE_INVALID_VALUE;
  const WORD type = pKey->m_wMarketType;
  double value;
  if (GetSubTypeIndex(type) == 2)
    value = GetFinanceValue(pRecord, FINANCE_B_SHARES);
  else if (IsStockIndexType(type))
    value = 0;
  else
    value = GetFinanceValue(pRecord, FINANCE_TRADABLE_A_SHARES);
  // The figures count 10,000 shares; the result counts hands of 100.
  if (std::trunc(value) != FINANCE_INVALID_VALUE) value *= 100;
  return value;
}

// Either output pointer may be null. On FALSE the outputs are left untouched.
BOOL GetSnapshotFinanceFigures(const StockKey* pKey, double* pEarningsPerShare, double* pCirculatingShares) {
  const FinanceRecord* record = GetFinanceData(pKey);
  if (!record) return FALSE;
  auto known = [](double v) { return v == FINANCE_INVALID_VALUE ? 0.0 : v; };
  if (pEarningsPerShare) *pEarningsPerShare = known(GetFinanceValue(record, FINANCE_EARNINGS_PER_SHARE));
  if (pCirculatingShares) *pCirculatingShares = known(GetCirculatingShares(record, pKey));
  return TRUE;
}
