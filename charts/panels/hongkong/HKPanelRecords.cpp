/*
 * Builds and searches raw Hong Kong packets and turns their numbers into cell text. A request is
 * an ordinary quote request whose leading type word is replaced, and a broker push is walked block
 * by block from byte offset 20. Packet fields are copied out with memcpy, so a packet need not be
 * aligned. The quantity formats keep no state; the two signed ones differ just in thresholds and
 * unit texts.
 */
#include "platform/platform.h"
#include "charts/panels/hongkong/HKPanelRecords.h"

#include <cmath>
#include <cstdio>

#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "charts/panels/tables/DrawRTable.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"

namespace {
const char kHKYi[] = "\xD2\xDA";   // 亿
const char kHKWan[] = "\xCD\xF2";  // 万

// A marker (against 0), then the value with two decimals and a unit, or the whole number.
CString ScaledQuantity(double dValue, double dBig, const char* pszBig, double dSmall, const char* pszSmall) {
  if (dValue == 0) return PLACEHOLDER_TEXT;
  const char cMarker = dValue > 0 ? '+' : '-';
  const double a = std::fabs(dValue);
  CString text;
  // Both limits are strict: 1000 in the K/M style stays +1000, while 1500 becomes +1.50K. Below
  // them the fraction is dropped, so 0.4 ends as the placeholder and not as +0.
  if (a > dBig)
    text.Format("%c%.2f%s", cMarker, a / dBig, pszBig);
  else if (a > dSmall)
    text.Format("%c%.2f%s", cMarker, a / dSmall, pszSmall);
  else if ((long long)a == 0)
    text = PLACEHOLDER_TEXT;
  else
    text.Format("%c%lld", cMarker, (long long)a);
  return text;
}
}  // namespace

BYTE* BuildHKRequest(WORD wType, const StockRecord* pStock, DWORD dwRequester, BYTE cSequence, int* pLength) {
  // The quote request's layout with the record's own type.
  BYTE* p = BuildQuoteRequest(pStock, dwRequester, cSequence, pLength);
  if (p) std::memcpy(p, &wType, 2);
  return p;
}

int FindStockInBrokerPush(const BYTE* pPush, int nLength, const StockKey& key) {
  if (!pPush || nLength < 20) return -1;
  INT32 nBlocks;
  std::memcpy(&nBlocks, pPush + 16, 4);
  long at = 20;
  // Just the head is checked against the packet's length; a returned offset does not promise that
  // the block's entries fit too.
  for (INT32 i = 0; i < nBlocks && at + (long)sizeof(HKQueueBlockHead) <= nLength; ++i) {
    HKQueueBlockHead head;
    std::memcpy(&head, pPush + at, sizeof head);
    if (IsSameStockKey(&head.key, &key)) return (int)at;
    // A damaged count ends the walk: the blocks after it cannot be found.
    if (head.count < 0 || head.count > 100000) return -1;
    // A head of 20 bytes and 8 per entry: count 3 moves on by 44.
    at += (long)sizeof head + 8L * head.count;
  }
  return -1;
}

INT32 RoundHalfAwayHK(double d) {
  const double r = d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5);
  // Converting a double outside the INT32 range is undefined, so both ends are clamped before the
  // cast.
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return (INT32)r;
}

CString FormatQuantityKM(double dValue) { return ScaledQuantity(dValue, 1000000.0, "M", 1000.0, "K"); }

CString FormatQuantityWanYi(double dValue) { return ScaledQuantity(dValue, 100000000.0, kHKYi, 10000.0, kHKWan); }

BOOL FormatOrderQuantity(char* pBuffer, size_t nSize, int v, int n) {
  if (!pBuffer || nSize == 0 || v <= 0 || n <= 0) return FALSE;
  const char* pszVolume = v < 1000 ? "" : v < 1000000 ? "K" : "M";
  const double dVolume = v < 1000000 ? v * 0.001 : v * 0.000001;
  const char* pszOrders = n < 1000000 ? "K" : "M";
  // Orders are cut to whole thousands or millions while the volume is rounded to two decimals:
  // 2500000 and 12999 give " 2.50M (12K)".
  const int nOrders = n < 1000000 ? n / 1000 : n / 1000000;
  if (v < 1000 && n < 1000)
    std::snprintf(pBuffer, nSize, " %d%s (%03d)", v, pszVolume, n);
  else if (v < 1000)
    std::snprintf(pBuffer, nSize, " %d%s (%02d%s)", v, pszVolume, nOrders, pszOrders);
  else if (n < 1000)
    std::snprintf(pBuffer, nSize, " %.2f%s (%03d)", dVolume, pszVolume, n);
  else
    std::snprintf(pBuffer, nSize, " %.2f%s (%02d%s)", dVolume, pszVolume, nOrders, pszOrders);
  return TRUE;
}

void FormatQuantityPair(CString* pVolume, CString* pOrders, int v, int n) {
  if (pVolume) {
    if (v >= 1000000)
      pVolume->Format(" %.2fM", v * 0.000001);
    else if (v < 1000)
      pVolume->Format(" %d", v);
    else
      pVolume->Format(" %.2fK", v * 0.001);
  }
  if (pOrders) {
    if (n >= 1000000)
      pOrders->Format("%.2fM ", n * 0.000001);
    else if (n < 1000)
      pOrders->Format("%d ", n);
    else
      pOrders->Format("%.2fK ", n * 0.001);
  }
}

CString BrokerCodeToString(const char* pCode) {
  if (!pCode) return CString();
  char code[5] = {};
  std::memcpy(code, pCode, 4);
  return code;
}

BOOL IsBrokerQueueMarkerText(const CString& text) {
  // This test comes first because the last character is read below, which an empty text does not
  // have.
  if (text.GetLength() <= 3) return TRUE;
  if (text == PLACEHOLDER_TEXT) return TRUE;
  if (text[text.GetLength() - 1] == 's' && (text.Find('+') >= 0 || text.Find('-') >= 0)) return TRUE;
  return FALSE;
}
