/*
 * Keeps the stock alert settings: thresholds, flags, one entry per watched stock and the list of
 * hits raised so far. The set owns its entries and hits through raw pointers, with a key index and
 * a hash table beside the arrays to make lookups quick. The constructor fills in defaults and then
 * loads the settings file, and the destructor saves it again; hits are not stored. The run state
 * and the popup option are shared by the whole process, and the popup option travels in the same
 * file.
 */
#include "tools/alerts/AlarmConditionSet.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "chartlib/data/DataProvider.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/CalcWorker.h"
#include "core/base/KeptFile.h"

// Load and Save pass the thresholds in array order at the start of the file, so reordering or
// resizing the array changes the file layout.
const double kAlarmDefaultThresholds[ALARM_THRESHOLD_COUNT] = {5.0, 5.0, 5.0, 0.1, 50.0, 0.1, 50.0, 500.0};

namespace {

constexpr char kFileName[] = "Setting\\HqAlarm.Dat";
// Six code bytes and the two of the market type exactly fill the 64-bit key value.
constexpr int kMaxCodeLength = 6;

// The key as 64 bits with the code cut at its first zero byte, so that keys that match
// (equal type, equal codes up to a zero byte) map alike.
UINT64 AlarmKeyValue(const StockKey& key) {
  BYTE bytes[8] = {};
  std::memcpy(bytes, &key.m_wMarketType, 2);
  for (int i = 0; i < kMaxCodeLength && key.m_szCode[i]; ++i) bytes[2 + i] = static_cast<BYTE>(key.m_szCode[i]);
  UINT64 value;
  std::memcpy(&value, bytes, 8);
  return value;
}

// Must agree with AlarmHit::operator==, since equal hits with different hashes would be listed
// twice. A field added to the comparison may be left out here, but a field hashed here must also
// be compared.
size_t HashHit(const AlarmHit& hit) {
  const double price = hit.m_dPrice == 0.0 ? 0.0 : hit.m_dPrice;  // -0.0 equals 0.0
  UINT64 priceBits;
  std::memcpy(&priceBits, &price, 8);
  UINT64 keyBits;
  std::memcpy(&keyBits, &hit.m_Key, 8);
  size_t h = std::hash<std::string_view>()(std::string_view(hit.m_strReason.GetString(), hit.m_strReason.GetLength()));
  for (UINT64 v : {keyBits, priceBits, static_cast<UINT64>(static_cast<UINT32>(hit.m_nTime)),
                   static_cast<UINT64>(static_cast<UINT32>(hit.m_nHands))})
    h ^= std::hash<UINT64>()(v) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h;
}

// A little-endian reader of the file's bytes that fails instead of reading past the end.
class FileReader {
 public:
  // Only a reference is kept, so the string must outlive the reader.
  FileReader(const std::string& bytes) : m_bytes(bytes) {}
  template <class T>
  bool Get(T& value) {
    // The position never passes the size, so this subtraction cannot wrap, whereas adding a large
    // length to the position could.
    if (m_bytes.size() - m_at < sizeof(T)) return false;
    std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
    m_at += sizeof(T);
    return true;
  }
  bool GetBytes(char* p, size_t n) {
    if (m_bytes.size() - m_at < n) return false;
    std::memcpy(p, m_bytes.data() + m_at, n);
    m_at += n;
    return true;
  }

 private:
  const std::string& m_bytes;
  size_t m_at = 0;
};

// The type of the argument sets the width in the file, which is why Save casts its counts to INT32
// explicitly.
template <class T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

bool ReadEntry(FileReader& in, AlarmStockEntry& entry) {
  BYTE length = 0;
  // The archive's short string form; an alert code is never longer than six characters.
  if (!in.Get(length) || length > kMaxCodeLength) return false;
  // Zero filling pads a short code, because all six bytes are copied into the key below.
  char code[kMaxCodeLength] = {};
  if (!in.GetBytes(code, length)) return false;
  std::memcpy(entry.m_Key.m_szCode, code, kMaxCodeLength);
  // The fields must be read in the order WriteEntry puts them. A failed read leaves the entry
  // partly filled, and the caller discards it.
  return in.Get(entry.m_Key.m_wMarketType) && in.Get(entry.m_dBreakUpPrice) && in.Get(entry.m_dBreakDownPrice) &&
         in.Get(entry.m_lHighMark) && in.Get(entry.m_lLowMark) && in.Get(entry.m_lLastTotalVolume);
}

void WriteEntry(std::string& out, const AlarmStockEntry& entry) {
  BYTE length = 0;
  while (length < kMaxCodeLength && entry.m_Key.m_szCode[length]) ++length;
  Put(out, length);
  out.append(entry.m_Key.m_szCode, length);
  Put(out, entry.m_Key.m_wMarketType);
  Put(out, entry.m_dBreakUpPrice);
  Put(out, entry.m_dBreakDownPrice);
  Put(out, entry.m_lHighMark);
  Put(out, entry.m_lLowMark);
  Put(out, entry.m_lLastTotalVolume);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Process-wide values and helpers

int& AlarmState() {
  static int s_nState = 0;
  return s_nState;
}

int& AlarmPopupOption() {
  static int s_nPopup = 0;
  return s_nPopup;
}

// Stores the value itself, then checks after each pause whether it has held; another writer's
// change causes another attempt. After 100 rounds it returns without reporting failure.
void WaitForGlobalValue(int nValue) {
  int& state = AlarmState();
  if (state == nValue) return;
  for (int i = 0; i < 100; ++i) {
    state = nValue;
    CalcPause(200);  // on a test's clock the pause only moves the clock on
    if (state == nValue) break;
  }
}

int GetPriceDigits(WORD wMarketType) {
  if (!GetDataProvider(nullptr)) return 3;
  // Counts the decimal places in the price unit: 1000 becomes 100, which takes three divisions to
  // reach zero, so three digits. A unit of 1 gives none.
  int nUnit = GetPriceUnitOfType(wMarketType) / 10;
  int nDigits = 0;
  while (nUnit >= 1) {
    nUnit /= 10;
    ++nDigits;
  }
  return nDigits;
}

// With three price digits a stored close of 12340 is returned as 12.34 when scaled and as 12340
// otherwise. The result -1 means there is no reference.
double GetReferencePrice(const StockKey* pKey, BOOL bScaled) {
  // An unknown security has no reference: the default security's would be a wrong one.
  const StockRecord* pStock = pKey ? FindStockByCode(pKey, FALSE) : nullptr;
  if (!pStock) return -1.0;
  const double dPrice = pStock->m_lPrevClose;
  return bScaled ? dPrice / std::pow(10.0, GetPriceDigits(pKey->m_wMarketType)) : dPrice;
}

BOOL IsSameAlarmKey(const StockKey& a, const StockKey& b) { return AlarmKeyValue(a) == AlarmKeyValue(b); }

// Checks characters, not whether a number is present: null, an empty text, "-" and "." all pass,
// while "+5", "1-2" and "1.2.3" fail.
BOOL IsNumericText(LPCSTR pszText) {
  if (!pszText) return TRUE;
  int nDots = 0;
  for (int i = 0; pszText[i]; ++i) {
    const char c = pszText[i];
    if (c == '.') {
      if (++nDots > 1) return FALSE;
    } else if (c == '-') {
      if (i != 0) return FALSE;
    } else if (c < '0' || c > '9') {
      return FALSE;
    }
  }
  return TRUE;
}

CString GetModuleFolder() { return GetAppDirectory(); }

int ShowAlarmMessage(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  return ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, pszText, pszCaption, nType);
}

// ---------------------------------------------------------------------------------------------
// Entries and hits

void AlarmStockEntry::InitFromPrice(const StockKey& key, double dRatio, INT32 lLastTotalVolume) {
  m_Key = key;
  const double dRaw = GetReferencePrice(&key, FALSE);
  // The -1 of an unknown stock becomes zero here, so no negative limits arise. For a raw close of
  // 10000 with three digits and a ratio of 0.05, the limits are 10.5 and 9.5 and both marks 10000.
  const double dPrice = dRaw < 0 ? 0.0 : GetReferencePrice(&key, TRUE);
  m_dBreakUpPrice = dPrice * (1 + dRatio);
  m_dBreakDownPrice = dPrice - dPrice * dRatio;
  // The marks are compared with raw latest prices: they start at the raw reference.
  m_lHighMark = m_lLowMark = dRaw < 0 ? 0 : static_cast<INT32>(dRaw);
  m_lLastTotalVolume = lLastTotalVolume;
}

bool AlarmHit::operator==(const AlarmHit& o) const {
  // Keys are compared byte for byte, including whatever follows a zero byte in the code, which is
  // stricter than IsSameAlarmKey.
  return m_nTime == o.m_nTime && std::memcmp(&m_Key, &o.m_Key, sizeof m_Key) == 0 && m_dPrice == o.m_dPrice &&
         m_nHands == o.m_nHands && m_strReason.GetLength() == o.m_strReason.GetLength() &&
         std::memcmp(m_strReason.GetString(), o.m_strReason.GetString(), m_strReason.GetLength()) == 0;
}

// ---------------------------------------------------------------------------------------------
// The set

AlarmConditionSet::AlarmConditionSet() {
  // Defaults come first because Load replaces only what it manages to read; with no file they
  // simply remain.
  ResetDefaults();
  Load(GetFilePath());
}

AlarmConditionSet::AlarmConditionSet(NoFile) { ResetDefaults(); }

AlarmConditionSet::~AlarmConditionSet() {
  // Saving has to precede ClearEntries, or an empty list would be written.
  Save(GetFilePath());
  ClearHits();
  ClearEntries();
}

void AlarmConditionSet::ResetDefaults() {
  m_nFlags = ALARM_DEFAULT_FLAGS;
  std::memcpy(m_dThresholds, kAlarmDefaultThresholds, sizeof m_dThresholds);
}

CString AlarmConditionSet::GetFilePath() { return GetModuleFolder() + kFileName; }

// Returns TRUE only if everything up to the popup option was read. After damage, the parts already
// read stay in effect, including the entries before the bad one. Entries are added to those
// already held.
BOOL AlarmConditionSet::Load(LPCSTR pszPath) {
  // A damaged file, or one that cannot be read, is kept for a look rather than deleted or
  // written over by the next save, which writes a whole one.
  auto setAside = [pszPath](LPCSTR pszWhy) {
    const CString strBad = CString(pszPath) + ".bad";
    ::MoveFileEx(pszPath, strBad, MOVEFILE_REPLACE_EXISTING);
    WriteQuelboError(__FILE__, __LINE__, CString(pszWhy) + " alert settings moved aside as " + strBad);
    return FALSE;
  };
  std::string bytes;
  {
    // The inner block closes the file before parsing, since Windows will not rename it while this
    // handle is open.
    CFile file;
    if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
    try {
      const ULONGLONG nLength = file.GetLength();
      // The limit avoids a huge allocation for a damaged file and keeps the length within the UINT
      // that Read takes.
      if (nLength > 64u * 1024 * 1024) AfxThrowFileException(CFileException::genericException);
      bytes.resize(static_cast<size_t>(nLength));
      if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
        AfxThrowFileException(CFileException::endOfFile);
    } catch (CException* e) {
      e->Delete();
      // Abort closes the handle without throwing, which the rename in setAside needs.
      file.Abort();
      return setAside("unreadable");
    }
  }
  FileReader in(bytes);
  bool bGood = true;
  double dThresholds[ALARM_THRESHOLD_COUNT];
  // Reading into a local array keeps a truncated file from replacing only some of the thresholds.
  for (double& d : dThresholds) bGood = bGood && in.Get(d);
  INT32 nCount = 0, nFlags = 0, nReserved = 0;
  if (bGood) std::memcpy(m_dThresholds, dThresholds, sizeof dThresholds);
  bGood = bGood && in.Get(nCount) && in.Get(nFlags) && in.Get(nReserved) && nCount >= 0;
  if (bGood) m_nFlags = nFlags;
  for (INT32 i = 0; bGood && i < nCount; ++i) {
    auto* pEntry = new AlarmStockEntry;
    // The entry belongs to this loop until AddEntry takes it. A count larger than the data ends
    // here at the first short read.
    if (!ReadEntry(in, *pEntry)) {
      delete pEntry;
      bGood = false;
      break;
    }
    AddEntry(pEntry);
  }
  INT32 nPopup = 0;
  bGood = bGood && in.Get(nPopup);
  if (bGood) {
    AlarmPopupOption() = nPopup;
    return TRUE;
  }
  return setAside("damaged");
}

BOOL AlarmConditionSet::Save(LPCSTR pszPath) const {
  if (!pszPath) return FALSE;
  std::string out;
  for (double d : m_dThresholds) Put(out, d);
  Put(out, static_cast<INT32>(m_Entries.GetSize()));
  Put(out, m_nFlags);
  // Fills the reserved field, which Load reads and ignores.
  Put(out, static_cast<INT32>(0));
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i) WriteEntry(out, *static_cast<AlarmStockEntry*>(m_Entries[i]));
  Put(out, static_cast<INT32>(AlarmPopupOption()));
  // A new file replaces the old one only once it is whole and on the disk.
  return WriteKeptFile(pszPath, out.data(), out.size());
}

void AlarmConditionSet::RebuildEntryIndex() const {
  m_EntryIndex.clear();
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i)
    m_EntryIndex.emplace(AlarmKeyValue(static_cast<AlarmStockEntry*>(m_Entries[i])->m_Key), static_cast<int>(i));
  m_nIndexedSize = m_Entries.GetSize();
}

int AlarmConditionSet::FindEntryIndex(const StockKey* pKey) const {
  if (!pKey) return -1;
  // Only a change in size is noticed. Code that alters a key in place or reorders entries must
  // call RebuildEntryIndex itself.
  if (m_nIndexedSize != m_Entries.GetSize()) RebuildEntryIndex();
  const auto it = m_EntryIndex.find(AlarmKeyValue(*pKey));
  return it == m_EntryIndex.end() ? -1 : it->second;
}

AlarmStockEntry* AlarmConditionSet::FindEntry(const StockKey* pKey) const {
  const int n = FindEntryIndex(pKey);
  return n < 0 ? nullptr : static_cast<AlarmStockEntry*>(m_Entries[n]);
}

void AlarmConditionSet::AddEntry(AlarmStockEntry* pEntry) {
  if (!pEntry) return;
  // A stale index must be rebuilt before adding, because the size recorded below would otherwise
  // mark it as current.
  if (m_nIndexedSize != m_Entries.GetSize()) RebuildEntryIndex();
  // The first of equal keys is the one found.
  m_EntryIndex.emplace(AlarmKeyValue(pEntry->m_Key), static_cast<int>(m_Entries.Add(pEntry)));
  m_nIndexedSize = m_Entries.GetSize();
}

void AlarmConditionSet::RemoveEntry(int nIndex) {
  if (nIndex < 0 || nIndex >= m_Entries.GetSize()) return;
  delete static_cast<AlarmStockEntry*>(m_Entries[nIndex]);
  m_Entries.RemoveAt(nIndex);
  // Later entries move down one place, so their stored positions are wrong until rebuilt; a second
  // entry with the removed key also becomes findable.
  RebuildEntryIndex();
}

void AlarmConditionSet::ClearEntries() {
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i) delete static_cast<AlarmStockEntry*>(m_Entries[i]);
  m_Entries.RemoveAll();
  RebuildEntryIndex();
}

// Appends the set's own pointers, not copies: the caller must not delete them, and they die with
// their entries. Nothing is handed out unless the alarm state is 1.
int AlarmConditionSet::CopyEntries(CPtrArray* pOut) const {
  if (!pOut || AlarmState() != 1) return 0;
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i) pOut->Add(m_Entries[i]);
  return static_cast<int>(m_Entries.GetSize());
}

bool AlarmConditionSet::IsHitListed(const AlarmHit& hit, size_t nHash) const {
  const auto range = m_HitHashes.equal_range(nHash);
  // Different hits can share a hash, so each candidate is compared in full.
  for (auto it = range.first; it != range.second; ++it)
    if (*it->second == hit) return true;
  return false;
}

// Takes ownership either way: a duplicate is deleted at once, so after a return of 0 the caller
// must not touch the pointer.
int AlarmConditionSet::AddHit(AlarmHit* pHit) {
  if (!pHit) return 0;
  const size_t h = HashHit(*pHit);
  if (IsHitListed(*pHit, h)) {
    delete pHit;
    return 0;
  }
  m_Hits.Add(pHit);
  // The hash is stored once, so a listed hit must not be changed afterwards.
  m_HitHashes.emplace(h, pHit);
  return 1;
}

int AlarmConditionSet::AddHitCopy(const AlarmHit& hit) {
  const size_t h = HashHit(hit);
  if (IsHitListed(hit, h)) return 0;
  auto* pHit = new AlarmHit(hit);
  m_Hits.Add(pHit);
  m_HitHashes.emplace(h, pHit);
  return 1;
}

void AlarmConditionSet::ClearHits() {
  for (INT_PTR i = 0; i < m_Hits.GetSize(); ++i) delete static_cast<AlarmHit*>(m_Hits[i]);
  m_Hits.RemoveAll();
  // The table holds the pointers just deleted; left in place, they would be dereferenced by the
  // next IsHitListed.
  m_HitHashes.clear();
}
