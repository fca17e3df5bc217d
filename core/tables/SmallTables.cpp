/*
 * Answers small lookups about periods, markets, quote columns and price steps, mostly from
 * constant tables or switches, and unpacks masked quote rows. The period lookup also reads the
 * program profile for the user-defined period, on each call, so a changed setting takes effect at
 * once. The only state kept here is the server rights word: until SetServerRightsFlags has stored
 * one with bit 0x2000, IsAllowedCycleValue refuses every multiple. The remaining helpers work only
 * on the record, map or menu handed to them.
 */
#include "core/tables/SmallTables.h"

#include <atomic>
#include <bit>

#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "platform/sys/settings/Profile.h"
#include "platform/win/Menu.h"

namespace {

// Starts at 0, which grants nothing. It is atomic, so a reader on another thread sees either the
// old or the new word whole.
std::atomic<WORD> g_serverRights{0};

struct PeriodRow {
  WORD base;
  int multiplier;
  LPCSTR name;
};

// Indexed by period number minus 1, so the order of the rows is the numbering. The row with the
// null name holds the place of PERIOD_MULTI, which GetPeriodInfo handles before it looks here;
// removing it would shift period 10 out of place. The length is base times multiplier: 36
// five-minute units make 180 minutes.
const PeriodRow kPeriods[] = {
    {PERIOD_BASE_MINUTE, 1, "1\xB7\xD6"},  // 1分
    {PERIOD_BASE_FIVE_MINUTES, 1, "5\xB7\xD6"},  // 5分
    {PERIOD_BASE_FIVE_MINUTES, 3, "15\xB7\xD6"},  // 15分
    {PERIOD_BASE_FIVE_MINUTES, 6, "30\xB7\xD6"},  // 30分
    {PERIOD_BASE_FIVE_MINUTES, 12, "60\xB7\xD6"},  // 60分
    {PERIOD_BASE_DAY, 1, "\xC8\xD5\xCF\xDF"},  // 日线
    {PERIOD_BASE_DAY, 7, "\xD6\xDC\xCF\xDF"},  // 周线
    {PERIOD_BASE_DAY, 30, "\xD4\xC2\xCF\xDF"},  // 月线
    {0, 1, nullptr},
    {PERIOD_BASE_FIVE_MINUTES, 36, "180\xB7\xD6"},  // 180分
};

}  // namespace

BOOL GetPeriodInfo(int nPeriod, int* pMultiplier, WORD* pBaseKind, CString* pName, int* pMultiKind) {
  int multiplier = 1;
  WORD base = 0;
  CString name;
  BOOL known = FALSE;
  if (nPeriod == PERIOD_MULTI) {
    const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
    const LPCSTR section = "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD";  // 多日线天数
    const int kind = (int)GetPrivateProfileInt(section, "\xB6\xE0\xD6\xDC\xC6\xDA\xC0\xE0\xD0\xCD", 0, profile);  // 多周期类型
    LPCSTR format;
    if (kind == 2) {
      base = PERIOD_BASE_SECOND;
      multiplier = (int)GetPrivateProfileInt(section, "\xB6\xE0\xC3\xEB\xD6\xD3", 3, profile);  // 多秒钟
      format = "%d\xC3\xEB";  // %d秒
    } else if (kind == 1) {
      base = PERIOD_BASE_MINUTE;
      multiplier = (int)GetPrivateProfileInt(section, "\xB6\xE0\xB7\xD6\xD6\xD3", 3, profile);  // 多分钟
      format = "%d\xB7\xD6";  // %d分
    } else {
      base = PERIOD_BASE_DAY;
      multiplier = (int)GetPrivateProfileInt(section, "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD", 10, profile);  // 多日线天数
      format = "%d\xC8\xD5";  // %d日
    }
    name.Format(format, multiplier);
    // A kind other than 1 or 2 was handled as days above, so it is reported as 0 and not as the
    // raw profile value.
    if (pMultiKind) *pMultiKind = kind == 1 || kind == 2 ? kind : 0;
    known = TRUE;
  } else if (nPeriod >= 1 && nPeriod <= 10) {
    const PeriodRow& row = kPeriods[nPeriod - 1];
    base = row.base;
    multiplier = row.multiplier;
    name = row.name;
    known = TRUE;
  }
  // The multiplier is written even for an unknown period, while the base kind and name of the
  // caller then stay untouched.
  if (pMultiplier) *pMultiplier = multiplier;
  if (known && pBaseKind) *pBaseKind = base;
  if (known && pName) *pName = name;
  return known;
}

LPCSTR GetMarketGroupWord(WORD wMarketType) {
  if (wMarketType >= 0x8000 && wMarketType <= 0x8FFF) return "\xBB\xF5\xB1\xD2";  // 货币
  const WORD group = wMarketType & 0xF000;
  if (group == 0x4000 || group == 0x5000) return "\xBA\xCF\xD4\xBC";  // 合约
  return "\xB9\xC9\xC6\xB1";  // 股票
}

int GetQuoteFieldIndex(int id) {
  switch (id) {
    case 10048: return 0;
    case 10053: return 1;
    case 10054: return 2;
    case 10049: return 3;
    case 10051: return 4;
    case 10067: return 5;
    case 10055: case 10061: case 10102: return 6;
    case 10062: case 10103: return 7;
    case 10056: case 10063: case 10112: return 16;
    case 10064: case 10113: return 17;
    case 10126: case 10127: return 27;
    default: break;
  }
  // Two runs of consecutive ids map onto consecutive slots: 10104 to 10111 give 8 to 15, and 10114
  // to 10121 give 18 to 25. For example, 10107 gives 8 + 3 = 11.
  if (id >= 10104 && id <= 10111) return 8 + (id - 10104);
  if (id >= 10114 && id <= 10121) return 18 + (id - 10114);
  return -1;
}

const BYTE* UnpackMaskedFields(const BYTE* pData, size_t nLength, DWORD dwMask, DWORD dwExtMask,
                               INT32 slots[QUOTE_SLOT_COUNT], INT32 extension[QUOTE_EXTENSION_COUNT],
                               DWORD header[2]) {
  if (!pData || !slots || !extension) return nullptr;
  // Bits beyond the slot counts are dropped first, so that the size computed below matches what
  // the two loops read.
  const DWORD mask = dwMask & ((1u << QUOTE_SLOT_COUNT) - 1);
  const DWORD extMask = dwExtMask & ((1u << QUOTE_EXTENSION_COUNT) - 1);
  // Two header words plus one word per set bit: mask 0x5 with extension mask 0x1 needs 4 * (2 + 2
  // + 1) = 20 bytes. The test comes before any output is written, so a short row changes nothing.
  const size_t need = 4 * (2 + std::popcount(mask) + std::popcount(extMask));
  if (nLength < need) return nullptr;
  if (header) memcpy(header, pData, 8);
  const BYTE* p = pData + 8;
  for (int i = 0; i < QUOTE_SLOT_COUNT; ++i) {
    if (mask & (1u << i)) {
      memcpy(&slots[i], p, 4);
      p += 4;
    }
  }
  for (int i = 0; i < QUOTE_EXTENSION_COUNT; ++i) {
    if (extMask & (1u << i)) {
      memcpy(&extension[i], p, 4);
      p += 4;
    }
  }
  return p;
}

int GetMaskedRecordSize(DWORD dwMask) { return (dwMask & 0x40) ? 256 : 4 * std::popcount(dwMask); }

float GetPriceSpread(float fPrice, WORD wMarketType) {
  if ((wMarketType & 0xF) == 3) return 0.05f;
  static const struct {
    float limit;
    float step;
  } kSteps[] = {{0.25f, 0.001f}, {0.5f, 0.005f}, {2, 0.01f},   {5, 0.025f},  {30, 0.05f},
                {50, 0.1f},      {100, 0.25f},  {200, 0.5f},  {1000, 1.0f}, {9995, 2.5f}};
  // The limits ascend and are inclusive, and the first one that is not below the price decides:
  // 0.25 gives 0.001, while 0.3 gives 0.005.
  for (const auto& row : kSteps)
    if (fPrice <= row.limit) return row.step;
  // Above the last limit the step stays the largest one.
  return 2.5f;
}

void SetServerRightsFlags(WORD wFlags) { g_serverRights = wFlags; }
WORD GetServerRightsFlags() { return g_serverRights; }

BOOL IsAllowedCycleValue(int n) {
  if ((g_serverRights.load() & 0x2000) == 0) return FALSE;
  switch (n) {
    case 1: case 3: case 6: case 7: case 12: case 24: case 30: case 90: case 360: return TRUE;
    default: return FALSE;
  }
}

CString GetStockPinyin(const StockRecord* pRecord) {
  if (!pRecord) return CString();
  // The scan is bounded by the field's size because initials that fill the field leave no room for
  // a terminator.
  size_t n = 0;
  while (n < sizeof pRecord->m_szPinyin && pRecord->m_szPinyin[n]) ++n;
  return CString(pRecord->m_szPinyin, static_cast<int>(n));
}

void* MapWordLookupOrSet(CMapWordToPtr& map, WORD wKey, void* pValue) {
  void* found = nullptr;
  // An existing entry wins and pValue is then not stored, so a caller that allocated it must
  // compare the result with its own pointer to know whether the map took it.
  if (map.Lookup(wKey, found)) return found;
  map.SetAt(wKey, pValue);
  return pValue;
}

int TrimMenuItems(HMENU hMenu, int nFirst) {
  if (!hMenu) return 0;
  const int nCount = GetMenuItemCount(hMenu);
  int nDeleted = 0;
  // Going backwards keeps the positions still to be visited valid, since a deletion moves the
  // later items down. The test against 0 covers a negative nFirst.
  for (int i = nCount - 1; i >= nFirst && i >= 0; --i) {
    if (DeleteMenu(hMenu, static_cast<UINT>(i), MF_BYPOSITION)) ++nDeleted;
  }
  return nDeleted;
}
