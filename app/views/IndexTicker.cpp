/*
 * Keeps 20 display fields, five for each position, and fills them from the slots of the global
 * ticker configuration. A push is cut into records, and each goes through UpdateIndexTicker, which
 * stores the quote in the slots of that security, formats the shown positions through ShowSlot and
 * asks for a repaint through a callback. Rotation changes the current group and shows its stored
 * quotes by the same path with a null quote. The first field of a position remembers the security
 * on show, so a position whose slot in the current group is empty goes on following the earlier
 * one.
 */
#include "app/views/IndexTicker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/mainframe/MainFrame.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/RequestSender.h"

// While this is null InvalidateTickers does nothing, so the fields can be updated without a
// window.
void (*g_pfnInvalidateTickers)() = nullptr;

namespace {

constexpr char kDash[] = "\xa1\xaa";  // —

// Owns the fields; while it is empty, the next GetTickerFields call creates them anew.
std::vector<TickerField*> s_fields;

ColorItem* TickerTextColourItem() {
  CPublicData* pData = GetPublicData();
  return pData ? pData->FindFieldEntry(75) : nullptr;  // the status strip's text
}

void InvalidateTickers() {
  if (g_pfnInvalidateTickers) g_pfnInvalidateTickers();
}

// The fields of one position from a slot's security and stored quote.
void ShowSlot(int nBase, const StockRecord& stock, const TickerQuote& quote) {
  std::vector<TickerField*>& fields = GetTickerFields();
  // Position 3 starts at field 10: name at 10, price at 11, change at 12, turnover at 14. The
  // field at 13 gets no text here.
  if (static_cast<int>(fields.size()) < nBase + 5) return;
  const StockKey& key = stock.m_Key;
  const double price = quote.lLast;
  const double turnover = quote.fTurnover;

  TickerField* pName = fields[nBase];
  pName->stock.CopyFrom(&stock);
  const BYTE exchange = static_cast<BYTE>(key.m_wMarketType >> 8);
  if (exchange == 0x11)
    pName->strText = " \xbb\xa6";  // 沪
  else if (exchange == 0x12)
    pName->strText = " \xc9\xee";  // 深
  else
    pName->strText = " " + (stock.GetName().IsEmpty() ? stock.GetCode() : stock.GetName());

  // A unit below 1 would divide by zero or turn the sign, so 1000 takes its place. With unit 1000,
  // a price of 3250000 and a previous close of 3240000, d is 10.0.
  int nUnit = GetPriceUnit(&key);
  if (nUnit < 1) nUnit = 1000;
  const double reference = stock.m_lPrevClose;
  // Without a price or a previous close the change counts as 0 and the marker is '=', not a fall
  // of the whole price.
  const double d = price > 0 && reference > 0 ? (price - reference) / nUnit : 0.0;
  const char marker = d < 0 ? '-' : d == 0 ? '=' : '+';

  CString text;
  if ((key.m_wMarketType & 0xF000) == 0x8000) {
    const double v = price / nUnit;
    const double whole = std::floor(std::fabs(v));
    // The larger the whole part, the fewer the decimals, which keeps five digits: 7.1234, 12.345,
    // 123.45, 1234.5, 12345.
    const int nDecimals = whole >= 10000 ? 0 : whole >= 1000 ? 1 : whole >= 100 ? 2 : whole >= 10 ? 3 : 4;
    CString format;
    // The format is built in two passes: with nDecimals 2 this line yields "+%.2lf ", which the
    // next one applies to the price.
    format.Format("+%%.%dlf ", nDecimals);
    text.Format(format, v);
  } else {
    text.Format("+%.2lf ", price / nUnit);
  }
  // The '+' of the format only holds the first place, which the marker now overwrites.
  text.SetAt(0, marker);
  fields[nBase + 1]->strText = text;

  // The marker carries the sign, so the number goes in without one: d of -12.5 reads "-12.50".
  text.Format("+%.2lf", std::fabs(d));
  text.SetAt(0, marker);
  fields[nBase + 2]->strText = text;

  const WORD wType = key.m_wMarketType;
  const WORD wGroup = wType & 0xF000;
  if (wGroup == 0x1000 || wGroup == 0x2000) {
    // Type 0x1100 counts as an index here, 0x1101 does not: the 0x0F00 digit must be set and the
    // last digit be 0 or 0xE.
    const BOOL bIndex = wGroup == 0x1000 && (wType & 0x0F00) != 0 && ((wType & 0xF) == 0 || (wType & 0xF) == 0xE);
    if (bIndex)
      text.Format(" %.2lf\xd2\xda", turnover * 0.000001);  // 亿
    else
      text.Format(" %.2lf\xcd\xf2", turnover * 0.0001);  // 万
  } else {
    text = " ";
  }
  fields[nBase + 4]->strText = text;
}

BOOL IsGroupShown(int nGroup) { return nGroup >= 0 && nGroup < TICKER_GROUPS; }

}  // namespace

// ---- Fields ----

std::vector<TickerField*>& GetTickerFields() {
  if (s_fields.empty())
    for (int i = 0; i < TICKER_FIELDS; ++i) s_fields.push_back(new TickerField);
  return s_fields;
}

// Field pointers taken from the vector earlier dangle after this, while the vector itself stays
// usable.
void FreeTickerFields() {
  for (TickerField* p : s_fields) delete p;
  s_fields.clear();
}

void ResetTickerFields(int nGroup) {
  std::vector<TickerField*>& fields = GetTickerFields();
  // Clears all 20 texts, since the fourth field of a position is given none below.
  for (TickerField* p : fields) p->strText.Empty();
  for (int p = 1; p <= TICKER_POSITIONS; ++p) {
    const int nBase = (p - 1) * 5;
    if (static_cast<int>(fields.size()) < nBase + 5) return;
    TickerField* pName = fields[nBase];
    pName->strText = " ";
    // The name field remembers the security the position shows, so that its pushes reach it
    // while a later group leaves the position as it is.
    pName->stock = StockRecord();
    // Without a configuration, or with a group out of range, the name stays blank and the position
    // remembers no security.
    if (g_pIndexTickerConfig && IsGroupShown(nGroup)) {
      const StockRecord& stock = g_pIndexTickerConfig->Slot(p, nGroup).stock;
      if (!stock.IsBlank()) {
        pName->strText += stock.GetName();
        pName->stock.CopyFrom(&stock);
      }
    }
    pName->pColour = TickerTextColourItem();
    fields[nBase + 1]->strText = CString("     ") + kDash;
    fields[nBase + 2]->strText = CString("    ") + kDash;
    fields[nBase + 2]->bArrow = 1;
    fields[nBase + 4]->strText = CString("    ") + kDash;
    fields[nBase + 4]->pColour = TickerTextColourItem();
  }
}

// ---- Updates ----

int FindTickerSlot(const StockKey* pKey, TickerSlot** ppSlot) {
  // The search goes group by group, so a security held twice is found in its lowest group. The
  // result names the position only: a hit in group 2 at position 3 returns 10.
  if (ppSlot) *ppSlot = nullptr;
  if (!pKey || !g_pIndexTickerConfig) return -1;
  for (int g = 0; g < TICKER_GROUPS; ++g)
    for (int p = 1; p <= TICKER_POSITIONS; ++p) {
      TickerSlot& slot = g_pIndexTickerConfig->Slot(p, g);
      if (!slot.stock.IsBlank() && IsSameStockKey(&slot.stock.m_Key, pKey)) {
        if (ppSlot) *ppSlot = &slot;
        return (p - 1) * 5;
      }
    }
  return -1;
}

void UpdateIndexTicker(const StockKey* pKey, const TickerQuote* pQuote) {
  // A key without a market type or a code names no security. RotateTickerGroup may pass such a key
  // from an empty slot, and the position then keeps what it shows.
  if (!pKey || pKey->m_wMarketType == 0 || pKey->GetCode().Trim().IsEmpty()) return;
  if (s_fields.empty()) ResetTickerFields(0);
  StockRecord* pStock = FindStockByCode(pKey, FALSE);
  // FindTickerSlot also answers -1 without a configuration, so the pointer dereferenced below is
  // not null.
  if (!pStock || FindTickerSlot(pKey) < 0) return;
  IndexTickerConfig& config = *g_pIndexTickerConfig;
  // The quote goes to every slot of the security, so that a group shows it when its turn
  // comes; only the positions of the shown group change now.
  if (pQuote)
    for (int g = 0; g < TICKER_GROUPS; ++g)
      for (int p = 1; p <= TICKER_POSITIONS; ++p) {
        TickerSlot& slot = config.Slot(p, g);
        if (!slot.stock.IsBlank() && IsSameStockKey(&slot.stock.m_Key, pKey)) slot.quote = *pQuote;
      }
  const int g = config.m_nCurrentGroup;
  if (!IsGroupShown(g)) return;
  // A position shows its slot of the current group; where that slot is empty it keeps the
  // security it showed before, and that security's pushes go on moving it.
  std::vector<TickerField*>& fields = GetTickerFields();
  // A position that keeps an earlier security has no slot for it in this group, so its quote comes
  // from the first slot that holds the security.
  TickerSlot* pFirst = nullptr;
  FindTickerSlot(pKey, &pFirst);
  BOOL bShown = FALSE;
  for (int p = 1; p <= TICKER_POSITIONS; ++p) {
    TickerSlot& slot = config.Slot(p, g);
    const int nBase = (p - 1) * 5;
    if (!slot.stock.IsBlank()) {
      if (!IsSameStockKey(&slot.stock.m_Key, pKey)) continue;
      ShowSlot(nBase, *pStock, slot.quote);
      bShown = TRUE;
    } else if (pFirst && static_cast<int>(fields.size()) > nBase && !fields[nBase]->stock.IsBlank() &&
               IsSameStockKey(&fields[nBase]->stock.m_Key, pKey)) {
      ShowSlot(nBase, *pStock, pFirst->quote);
      bShown = TRUE;
    }
  }
  if (bShown) InvalidateTickers();
}

int CollectTickerKeys(std::vector<StockKey>& keys) {
  const size_t nBefore = keys.size();
  static const int kDefaultKinds[TICKER_POSITIONS] = {18, 27, 16, 27};
  if (!g_pIndexTickerConfig) {
    for (int nKind : kDefaultKinds)
      if (const StockRecord* pIndex = GetIndexStockOfKind(nKind)) keys.push_back(pIndex->m_Key);
    return static_cast<int>(keys.size() - nBefore);
  }
  IndexTickerConfig& config = *g_pIndexTickerConfig;
  // Only the first slot is tested: when it is blank, the other group 0 slots are overwritten too
  // wherever a default index is found.
  if (config.Slot(1, 0).stock.IsBlank()) {
    for (int p = 1; p <= TICKER_POSITIONS; ++p)
      if (const StockRecord* pIndex = GetIndexStockOfKind(kDefaultKinds[p - 1])) config.Slot(p, 0).stock.CopyFrom(pIndex);
    // The names of the new group show at once, before the first quotes.
    if (!config.Slot(1, 0).stock.IsBlank() && config.m_nCurrentGroup == 0) ResetTickerFields(0);
  }
  // A security in two slots is appended twice, as happens with default kind 27.
  for (int g = 0; g < TICKER_GROUPS; ++g)
    for (int p = 1; p <= TICKER_POSITIONS; ++p)
      if (!config.Slot(p, g).stock.IsBlank()) keys.push_back(config.Slot(p, g).stock.m_Key);
  return static_cast<int>(keys.size() - nBefore);
}

void RotateTickerGroup(int nGroup) {
  if (!g_pIndexTickerConfig) return;
  IndexTickerConfig& config = *g_pIndexTickerConfig;
  // The step takes place inside the second condition: from group 5 it reaches 6 and wraps to 0.
  if (IsGroupShown(nGroup)) {
    config.m_nCurrentGroup = nGroup;
  } else if (++config.m_nCurrentGroup < 0 || config.m_nCurrentGroup >= TICKER_GROUPS) {
    config.m_nCurrentGroup = 0;
  }
  for (int p = 1; p <= TICKER_POSITIONS; ++p) {
    const StockKey key = config.Slot(p, config.m_nCurrentGroup).stock.m_Key;
    UpdateIndexTicker(&key, nullptr);
  }
}

void RequestTickerData() {
  ResetTickerFields(0);
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets, stocks;
  CWordArray lengths;
  AddPushSubscriptions(packets, lengths);
  // Without subscriptions nothing is sent, the page's requests included.
  if (packets.IsEmpty()) return;
  // The page's securities go with the batch: code lists without them would end the page's pushes.
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->CollectRequests(&packets, nullptr, &stocks, &lengths);
  DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 1);
}

void UpdateTickersFromPush(const BYTE* pAnswer, int nLength) {
  if (!pAnswer || nLength < 20) return;
  SHORT nCount = 0;
  std::memcpy(&nCount, pAnswer + 16, sizeof nCount);
  // The stated count is cut to the whole records the length holds: 100 bytes with a count of 5
  // give (100 - 20) / 32 = 2. A negative count runs no pass.
  const int n = std::min<int>(nCount, (nLength - 20) / 32);
  for (int i = 0; i < n; ++i) {
    const BYTE* r = pAnswer + 20 + 32 * i;
    StockKey key;
    TickerQuote quote;
    std::memcpy(&key, r, sizeof key);
    // The quote starts at byte 8 of the record, so TickerQuote must not exceed 24 bytes, or the
    // last record would be read past its end.
    std::memcpy(&quote, r + 8, sizeof quote);
    UpdateIndexTicker(&key, &quote);
  }
}
