/*
 * Builds the trade-record requests, reads their answers and pushes, and looks up display colours
 * and fonts in the public data. The readers cut every count to the bytes received, and the entry
 * pointers they return point into the packet, so they last only as long as it does. A built
 * request belongs to the caller until AppendPanelRequest puts it into the batch or frees it. The
 * Hong Kong delay and the history close are shared by the whole process and start at 0.
 */
#include "platform/platform.h"
#include "charts/panels/tables/PanelRecords.h"

#include <algorithm>
#include <cstring>

#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/RequestHeader.h"

INT32 HistoryPrevClose = 0;

namespace {
int s_nHongKongQuoteDelay = 0;
}  // namespace

int HongKongQuoteDelay() { return s_nHongKongQuoteDelay; }
void SetHongKongQuoteDelay(int nDelay) { s_nHongKongQuoteDelay = nDelay; }

int GetValueScaleOfKind(int nKind) {
  if (nKind == 0 || (nKind >= 2 && nKind <= 11) || nKind == 22 || nKind == 23 || nKind == 26) return 1000;
  return 1;
}

// Takes over p in every case; a length of zero or less also frees it.
void AppendPanelRequest(BYTE* p, int nLength, CPtrArray* pPackets, CWordArray* pLengths) {
  if (p && nLength > 0 && pPackets && pLengths) {
    pPackets->Add(p);
    pLengths->Add((WORD)nLength);
  } else if (p) {
    FreeRequestPacket(p);
  }
}

UINT PanelDragMessage() {
  static const UINT s_nMessage = ::RegisterWindowMessage("Compile Drag Data");
  return s_nMessage;
}

HWND PanelMainWindow() {
  CWnd* p = AfxGetMainWnd();
  return p ? p->GetSafeHwnd() : nullptr;
}

const COLORREF* SharedBlackColour() {
  static const COLORREF s_black = 0;
  return &s_black;
}

const COLORREF* PanelColour(short nId) {
  const ColorItem* pItem = GetPublicData()->FindFieldEntry(nId);
  return pItem ? &pItem->colour : SharedBlackColour();
}

FontItem* PanelFont(short nId) { return GetPublicData()->FindListEntry(nId); }

DWORD TestPanelDisplayFlags(DWORD dwBits) { return GetPublicData()->TestDisplayFlags(dwBits); }

int ReadTickList(const BYTE* pAnswer, int nLength, const TickEntry** ppEntries) {
  if (ppEntries) *ppEntries = nullptr;
  if (!pAnswer || nLength < 20) return 0;
  INT32 n;
  std::memcpy(&n, pAnswer + 16, 4);
  // A length of 92 leaves 72 bytes after the header, room for 3 entries, so a stated count of 5 is
  // cut to 3. A negative count passes the minimum and is refused below.
  const int nThere = (nLength - 20) / (int)sizeof(TickEntry);
  n = std::min(n, (INT32)nThere);
  if (n < 1) return 0;
  if (ppEntries) *ppEntries = reinterpret_cast<const TickEntry*>(pAnswer + 20);
  return n;
}

int FindTickBlock(const BYTE* pPush, int nLength, const StockKey& key, const TickEntry** ppEntries) {
  if (ppEntries) *ppEntries = nullptr;
  if (!pPush || nLength < 20) return 0;
  INT32 m;
  std::memcpy(&m, pPush + 16, 4);
  long at = 20;
  for (INT32 i = 0; i < m && at + 12 <= nLength; ++i) {
    INT32 k;
    std::memcpy(&k, pPush + at + 8, 4);
    // A negative count would move the walk backwards.
    if (k < 0) return 0;
    const long nThere = (nLength - at - 12) / (long)sizeof(TickEntry);
    if (std::memcmp(pPush + at, &key, sizeof key) == 0) {
      const int n = (int)std::min((long)k, nThere);
      if (n < 1) return 0;
      if (ppEntries) *ppEntries = reinterpret_cast<const TickEntry*>(pPush + at + 12);
      return n;
    }
    // The wanted block may be cut short, but another block that claims more entries than remain
    // cannot be stepped over. The check also bounds the product in the next step.
    if (k > nThere) return 0;
    at += 12 + (long)sizeof(TickEntry) * k;
  }
  return 0;
}

BYTE* BuildTickRequest(WORD wType, const StockKey& key, DWORD dwRequester, BYTE cSequence, int* pLength,
                       SHORT nWanted, UINT32 dwDate) {
  const int nLength = wType == TICKS_LATEST ? 36 : wType == TICKS_PAST_DAY ? 44 : 28;
  BYTE* p = NewRequestPacket(nLength);
  RequestHeader h{};
  h.m_wType = wType;
  h.m_cSequence = cSequence;
  h.m_lRequester = (INT32)dwRequester;
  h.m_Key = key;
  // Counts the 8-byte units after the header: 28 bytes give 1, 36 give 2 and 44 give 3.
  h.m_nCount = (SHORT)((nLength - 20) / 8);
  WriteRequestHeader(h, p, nLength);
  std::memcpy(p + 20, &key, sizeof key);
  if (wType == TICKS_LATEST) {
    std::memcpy(p + 28, &nWanted, 2);
  } else if (wType == TICKS_PAST_DAY) {
    // A past-day request ignores nWanted and puts -1 in its place.
    const SHORT nAll = -1;
    std::memcpy(p + 28, &nAll, 2);
    std::memcpy(p + 32, &dwDate, 4);
  }
  if (pLength) *pLength = nLength;
  return p;
}
