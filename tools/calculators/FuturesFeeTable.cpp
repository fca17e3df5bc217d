/*
 * Loads and saves the futures contract kinds and the calculator's system values in an ini file,
 * and works out one round trip from them. Constructing a table reads the file at once; changes
 * made through Add, RemoveAt or the public fields stay in memory until Write. Removed names are
 * remembered separately so that Write can also drop their keys. CalculateFutures keeps no state:
 * it combines one contract with the table's direction and percentages.
 */
#include "tools/calculators/FuturesFeeTable.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "formula/values/NumericValue.h"

namespace {

constexpr char kFutures[] = "futures";
constexpr char kSystem[] = "system";

// Text that does not start with a number gives 0, since atof reports no error.
float IniFloat(LPCSTR pszKey, LPCSTR pszFile) {
  return float(std::atof(GetIniString(kSystem, pszKey, "", pszFile)));
}

}  // namespace

FuturesFeeTable::FuturesFeeTable() : m_strPath(GetPathOfType(4) + "FuturesCalc.ini") { Read(); }

FuturesFeeTable::FuturesFeeTable(LPCSTR pszPath) : m_strPath(pszPath) { Read(); }

void FuturesFeeTable::Read() {
  m_Contracts.clear();
  m_Deleted.clear();
  CStringArray keys;
  ReadIniSectionKeys(kFutures, keys, m_strPath);
  for (int i = 0; i < keys.GetSize(); ++i) {
    const CString value = GetIniString(kFutures, keys[i], "", m_strPath);
    if (value.IsEmpty()) continue;
    CStringArray parts;
    // A value such as "8;2.5;10;1;0;0" gives an 8 percent margin, a fee of 2.5 per lot (kind 1)
    // and 10 tons per lot. One with fewer than six fields is logged and skipped, and the other
    // contracts still load.
    if (SplitString(value, ";", parts) < 6) {
      WriteRunLog(FormatErrorLine(MODULE_QUELBO, ".\\DlgFuturesSetting", 73, value));
      continue;
    }
    auto c = std::make_unique<FuturesContract>();
    c->name = keys[i];
    c->marginPct = float(std::atof(parts[0]));
    c->fee = float(std::atof(parts[1]));
    c->tonsPerLot = float(std::atof(parts[2]));
    c->feeType = BYTE(std::atoi(parts[3]));
    c->t0Fee = float(std::atof(parts[4]));
    // A number in the file: one beyond any integer reads as the nearest kind, not as overflow.
    c->t0FeeType = BYTE(SaturatedInt(std::atof(parts[5])));
    m_Contracts.push_back(std::move(c));
  }
  m_fLossPct = IniFloat("Loss", m_strPath);
  m_fMinProfitPct = IniFloat("minprofit", m_strPath);
  m_nDirection = ReadIniIntDefault(kSystem, "Type", 0, m_strPath);
  m_nMarket = ReadIniIntDefault(kSystem, "Market", 0, m_strPath);
  m_nT0 = ReadIniIntDefault(kSystem, "T0", 0, m_strPath);
}

void FuturesFeeTable::Write() {
  // A contract deleted in the settings must not come back from the file at the next start.
  for (const CString& name : m_Deleted)
    if (FindByName(name) < 0) WriteIniString(kFutures, name, nullptr, m_strPath);
  // A name removed and then added again was found above, so its key is kept and rewritten below.
  m_Deleted.clear();
  CString s;
  for (const auto& c : m_Contracts) {
    s.Format("%.3f;%.3f;%2f;%d;%.3f;%d", double(c->marginPct), double(c->fee), double(c->tonsPerLot), int(c->feeType),
             double(c->t0Fee), int(c->t0FeeType));
    WriteIniString(kFutures, c->name, s, m_strPath);
  }
  s.Format("%.3f", double(m_fLossPct));
  WriteIniString(kSystem, "Loss", s, m_strPath);
  s.Format("%.3f", double(m_fMinProfitPct));
  WriteIniString(kSystem, "minprofit", s, m_strPath);
  WriteIniInt(kSystem, "Type", m_nDirection, m_strPath);
  WriteIniInt(kSystem, "Market", m_nMarket, m_strPath);
  WriteIniInt(kSystem, "T0", m_nT0, m_strPath);
}

// The table keeps ownership: the pointer is valid until RemoveAt takes that contract or Read
// reloads. Add does not move it, because each contract has its own heap block.
FuturesContract* FuturesFeeTable::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_Contracts[size_t(nIndex)].get() : nullptr;
}

int FuturesFeeTable::FindByName(LPCSTR pszName) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_Contracts[size_t(i)]->name == pszName) return i;
  return -1;
}

int FuturesFeeTable::Add(LPCSTR pszName) {
  auto c = std::make_unique<FuturesContract>();
  c->name = pszName;
  m_Contracts.push_back(std::move(c));
  return GetCount() - 1;
}

// Later contracts move down by one, so indexes held by the caller are stale afterwards.
BOOL FuturesFeeTable::RemoveAt(int nIndex) {
  if (!GetAt(nIndex)) return FALSE;
  m_Deleted.push_back(m_Contracts[size_t(nIndex)]->name);
  m_Contracts.erase(m_Contracts.begin() + nIndex);
  return TRUE;
}

BOOL CalculateFutures(const FuturesContract* c, const FuturesFeeTable& table, float fOpen, float fClose, float fLots,
                      FuturesResult& r) {
  if (!c) return FALSE;
  // The fee is shared over every ton of the trade: without lots or tons there is no price.
  const float units = fLots * c->tonsPerLot;
  if (units == 0) return FALSE;
  FuturesResult x;
  // Long example: margin 10 percent, fee 2 per lot, 10 tons per lot, 1 lot, open 3000, close 3100.
  // The amounts are 30000 and 31000, the fee 4, the net profit 996 and the break-even price
  // 3000.4.
  x.openAmount = fOpen * fLots * c->tonsPerLot;
  x.closeAmount = fClose * fLots * c->tonsPerLot;
  x.openMargin = c->marginPct * x.openAmount * 0.01f;
  x.closeMargin = x.closeAmount * c->marginPct * 0.01f;
  // A fee per lot is paid twice, at opening and at closing; a per-mille fee covers both through
  // the sum of the amounts.
  x.fee = c->feeType == 1 ? c->fee * fLots * 2 : (x.closeAmount + x.openAmount) * c->fee * 0.001f;
  if (table.m_nDirection == 1) {
    x.netProfit = x.openAmount - x.closeAmount - x.fee;
    // A short trade gains as the price falls, so the profit target lies below the break-even price
    // and the loss limit above it.
    x.breakEvenPrice = fOpen - x.fee / units;
    x.minProfitPrice = x.breakEvenPrice - table.m_fMinProfitPct * fOpen * 0.01f;
    x.maxLossPrice = table.m_fLossPct * fOpen * 0.01f + x.breakEvenPrice;
  } else {
    x.netProfit = x.closeAmount - x.openAmount - x.fee;
    x.breakEvenPrice = x.fee / units + fOpen;
    x.minProfitPrice = table.m_fMinProfitPct * fOpen * 0.01f + x.breakEvenPrice;
    x.maxLossPrice = x.breakEvenPrice - table.m_fLossPct * fOpen * 0.01f;
  }
  const float used = x.fee + x.openMargin + x.closeMargin;
  // With neither fee nor margin there is nothing to divide by, and the ratio is 0.
  x.netProfitPct = used != 0 ? x.netProfit / used * 100 : 0.0f;
  r = x;
  return TRUE;
}

CString TrimmedNumber(LPCSTR pszFormat, float fValue) {
  CString s;
  s.Format(pszFormat, double(fValue));
  // Text without a point is left alone, or 100 would shrink to 1.
  if (s.Find('.') >= 0) {
    s.TrimRight('0');
    s.TrimRight('.');
  }
  return s;
}
