// The news ticker's items: building them from dynnews.ini, the chosen block and the current
// announcements, drawing and opening one, the quote fields of a security and the answers and
// "Compile Data" requests the ticker takes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "formula/values/NumericValue.h"
#include "core/info/BlockRecords.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "info/web/DynNewsSettings.h"
#include "info/web/QevDynNews.h"

namespace {
constexpr int kRecentAnnouncements = 20;
constexpr int kQuoteHead = 32;
constexpr int kQuoteBlock = 112;
// Room for the 32-byte head, the largest copied block of 112 bytes and one spare byte. The highest
// field read, at offset 136, ends at 140 and so lies inside it.
constexpr int kQuoteBuffer = 145;
constexpr int kIntradayInfoKind = 96;
constexpr INT32 kAnnouncementRequester = 1282;
// The leading blank makes DrawCellText draw the dash in the normal colour; a bare "-" would be
// taken as the sign of a fall and vanish.
constexpr char kFieldPlaceholder[] = " -";
constexpr char kAnnouncementsTitle[] = "\xB5\xB1\xC7\xB0\xCA\xB5\xCA\xB1\xB9\xAB\xB8\xE6";  // 当前实时公告

// Fields of the real-time quote record (its 32-byte head included).
struct QuoteView {
  // The fields are copied out with memcpy because p need not be aligned. Offsets are not checked,
  // so the caller must supply a buffer that reaches past the last field it asks for.
  const BYTE* p;
  INT32 I(int offset) const {
    INT32 v;
    std::memcpy(&v, p + offset, 4);
    return v;
  }
  UINT32 U(int offset) const { return static_cast<UINT32>(I(offset)); }
  float F(int offset) const {
    float v;
    std::memcpy(&v, p + offset, 4);
    return v;
  }
};

CString Signed(int value, int reference, int divisor, short digits) {
  char text[64];
  FormatSignedNumber(value, reference, divisor, digits, text, sizeof text, 0);
  return text;
}

CString Scaled(double value, int reference, int divisor, short digits) {
  char text[64];
  FormatNumberText(value, reference, divisor, digits, text, sizeof text, 0);
  return text;
}

// The decimals of a security's prices; gold deferred contracts trade in whole units.
int PriceDecimalsOf(const StockKey& key) {
  // The code may fill its array without a closing null, hence the bounded length; trailing blanks
  // are cut so that the comparisons below match.
  CString code(key.m_szCode, int(strnlen(key.m_szCode, sizeof key.m_szCode)));
  code.TrimRight();
  if (code == "AGTD" || code == "AGT+D") return 0;
  return GetPriceDecimals(&key);
}

COLORREF ColumnColour(short id, COLORREF fallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(id, fallback) : fallback;
}

// A cell's text: a leading '+', '-' or blank picks the rise, fall or normal colour and is not
// drawn.
void DrawCellText(CDC* pDC, const CString& text, const CRect& rect, UINT format) {
  CString shown = text;
  COLORREF colour = ColumnColour(11, 0xFFFFFF);
  const char first = shown.IsEmpty() ? 0 : shown[0];
  if (first == '+') colour = ColumnColour(9, 0x3C3CFF);
  else if (first == '-') colour = ColumnColour(10, 0x00E600);
  if (first == '+' || first == '-' || first == ' ') shown = shown.Mid(1);
  const COLORREF old = pDC->SetTextColor(colour);
  CRect rc = rect;
  pDC->DrawText(shown, &rc, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  pDC->SetTextColor(old);
}

}  // namespace

void ActivateDynNewsMainWindow() {
  CWnd* pMain = GetDynNewsMainWindow();
  if (!pMain || !::IsWindow(pMain->GetSafeHwnd())) return;
  // A minimised or hidden window is restored before it is brought forward, since
  // SetForegroundWindow alone does not make it visible.
  if (pMain->IsIconic() || !pMain->IsWindowVisible()) pMain->ShowWindow(SW_RESTORE);
  pMain->SetForegroundWindow();
}

// ---- An item ----

void DynNewsItem::MeasureOrDraw(CDC* pDC, UINT nFlags) {
  // Works in two passes. The measuring pass replaces m_rect by the size needed and draws nothing;
  // the drawing pass takes m_rect as it stands. An item with entries in m_fields is laid out as
  // columns, others as plain text.
  CImageList* pImages = GetDynNewsImages();
  const BOOL bImage = pImages && m_nImage >= 0 && m_nImage < pImages->GetImageCount();
  const std::vector<UINT>& ids = GetDynNewsFields();
  if (nFlags & DYNNEWS_MEASURE) {
    CRect rc = m_rect;
    if (m_fields.empty()) {
      // The width already in m_rect limits the wrapping, so the caller has to set position and
      // width before measuring.
      pDC->DrawText(m_strText, &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    } else {
      const CSize a = pDC->GetTextExtent("A", 1);
      // Each column is given ten widths of "A": with three fields and an "A" 8 pixels wide the
      // item becomes 240 pixels wide.
      rc.right = rc.left + a.cx * int(ids.size()) * 10;
      rc.bottom = rc.top + a.cy;
    }
    // The room added here must match what the drawing pass takes off for the image: 16 pixels and
    // a gap of 1.
    rc.right += 1 + (bImage ? 16 : 0);
    m_rect = rc;
    return;
  }
  CRect rc = m_rect;
  if (bImage) {
    pImages->Draw(pDC, m_nImage, CPoint(rc.left, rc.top + (rc.Height() - 16) / 2), ILD_TRANSPARENT);
    rc.left += 16 + 1;
  }
  pDC->SetTextColor(GetDynNewsSettings().m_crText);
  if (m_fields.empty()) {
    const UINT format = m_nFormat | DT_NOPREFIX | ((nFlags & DYNNEWS_VERTICAL) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    pDC->DrawText(m_strText, &rc, format);
    return;
  }
  // Without configured columns there is nothing to draw, and the division below would be by zero.
  if (ids.empty()) return;
  const int nCell = rc.Width() / int(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const CRect cell(rc.left + int(i) * nCell, rc.top, rc.left + int(i + 1) * nCell, rc.bottom);
    if (i == 0) {
      // The first column shows the item's name whatever its field id is. The added blank selects
      // the normal colour and is stripped again, so a name that itself begins with '+' or '-'
      // stays whole.
      DrawCellText(pDC, " " + m_strText, cell, DT_LEFT);
      continue;
    }
    auto it = m_fields.find(ids[i]);
    if (it != m_fields.end()) DrawCellText(pDC, it->second, cell, DT_RIGHT);
  }
}

namespace {
// The security on the page, as the keyboard wizard hands it over.
void OpenDynNewsStock(const StockKey& key) {
  // The drag data lives on the stack, so the pointer passed on is good only until this function
  // returns.
  DragData drag;
  drag.command = -1;
  drag.SetData(&key);
  if (GetDynNewsSettings().IsFloating()) ActivateDynNewsMainWindow();
  CQevDynNews::SendToMain(g_nMsgCompileDragData, DRAG_CODE_KEYBOARD_WIZARD, reinterpret_cast<LPARAM>(&drag));
}

// '#' link handlers: 1 shows the security of a code, 2 opens the page of a name.
enum : int { kHashLinkStock = 1, kHashLinkPage = 2 };
constexpr WPARAM kDragCodePageByName = 4104;
}  // namespace

void DynNewsItem::Open(CQevDynNews*) {
  CWnd* pMain = GetDynNewsMainWindow();
  // The data pointer is tested before the link: an announcement item carries both, and its click
  // shows the announcement list instead of following the link.
  if (m_pData) {
    if (!pMain) return;
    if (m_nKind == DYNNEWS_KIND_ANNOUNCEMENT) {
      ShowCurrentAnnouncements(static_cast<const InfoItemRecord*>(m_pData));
      return;
    }
    // m_pData is untyped and m_nKind alone tells what it points to. A new kind of item with data
    // needs its own branch before this cast.
    OpenDynNewsStock(static_cast<StockRecord*>(m_pData)->m_Key);
    return;
  }
  if (m_strLink.IsEmpty()) return;
  if (m_strLink[0] == '#') {
    RunDynNewsHashLink(m_strLink);
    return;
  }
  DragData drag;
  drag.command = -1;
  drag.SetText(m_strLink.Left(255));
  CQevDynNews::SendToMain(g_nMsgCompileDragData, 0x1009, reinterpret_cast<LPARAM>(&drag));
}

BOOL RunDynNewsHashLink(const CString& strLink) {
  // "#argument#number", or "#number" whose handler gets no argument.
  const int nSecond = strLink.Find('#', 1);
  // "#600000#1" gives the argument "600000" and the number "1"; "#1" gives the number "1" and an
  // empty argument. The search starts at index 1 to step over the leading '#'.
  const CString strNumber = nSecond > 0 ? strLink.Mid(nSecond + 1) : strLink.Mid(1);
  CString strArgument = nSecond > 0 ? strLink.Mid(1, nSecond - 1) : CString();
  strArgument.Trim();
  char* pEnd = nullptr;
  const long nHandler = std::strtol(strNumber, &pEnd, 10);
  // The whole number text must be digits strtol accepts: "1x" leaves pEnd on the 'x' and is
  // refused, as is a number without a handler.
  if (strNumber.IsEmpty() || (pEnd && *pEnd) || (nHandler != kHashLinkStock && nHandler != kHashLinkPage)) return FALSE;
  // Both handlers need an argument, so the short form "#1" or "#2" ends here with FALSE.
  if (strArgument.IsEmpty() || !GetDynNewsMainWindow()) return FALSE;
  if (nHandler == kHashLinkStock) {
    StockRecord* pStock = FindStockAny(strArgument, 0, FIND_BY_CODE | FIND_NO_DEFAULT);
    if (!pStock) {
      WriteRunLog("news ticker: a link names no known security: " + strArgument.Left(64));
      return FALSE;
    }
    OpenDynNewsStock(pStock->m_Key);
    return TRUE;
  }
  DragData drag;
  drag.command = -1;
  drag.SetText(strArgument.Left(255));
  if (GetDynNewsSettings().IsFloating()) ActivateDynNewsMainWindow();
  CQevDynNews::SendToMain(g_nMsgCompileDragData, kDragCodePageByName, reinterpret_cast<LPARAM>(&drag));
  return TRUE;
}

// ---- Building the items ----

void CQevDynNews::DeleteItems() {
  // The records behind m_pData are not freed here: announcement records belong to m_pending, which
  // outlives a rebuild.
  for (DynNewsItem* p : m_items) delete p;
  m_items.clear();
}

// Throws away the old items and builds new ones in a fixed order: texts, block securities,
// announcements. Pointers to items do not survive the call, and the new ones have yet to be
// measured and placed, which is why the callers below go on to LayoutStrip.
void CQevDynNews::RebuildItems() {
  DeleteItems();
  const DynNewsSettings& settings = GetDynNewsSettings();
  if (settings.m_wFlags & DYNNEWS_TEXT_ITEMS) {
    const CString file = GetPathOfType(PATH_SETTING) + "dynnews.ini";
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, file);
    for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
      CStringArray values;
      ReadIniSectionValues(sections[i], values, file);
      // A section needs two values, which are joined by a blank to make the text; a third one, if
      // present, is the link.
      if (values.GetSize() < 2) continue;
      auto* pItem = new DynNewsItem;
      pItem->m_strText = values[0] + " " + values[1];
      pItem->m_nImage = DYNNEWS_IMAGE_TEXT;
      if (values.GetSize() > 2) pItem->m_strLink = values[2];
      m_items.push_back(pItem);
    }
  }
  if ((settings.m_wFlags & DYNNEWS_BLOCK_ITEMS) && GetDynNewsMainWindow()) {
    BlockListRecord record;
    std::memset(record.szName, 0, sizeof record.szName);
    // The copy takes as many bytes as record.szName holds, so settings.m_szBlock must be at least
    // that large.
    std::memcpy(record.szName, settings.m_szBlock, sizeof record.szName);
    m_strBlockName = CString(settings.m_szBlock, int(strnlen(settings.m_szBlock, sizeof settings.m_szBlock)));
    // The receiver fills record.list, which is copied right below; the record is a local and must
    // not be kept by the receiver.
    SendToMain(g_nMsgCompileData, 80, reinterpret_cast<LPARAM>(&record));
    m_blockStocks.RemoveAll();
    m_blockStocks.Append(record.list);
    for (INT_PTR i = 0; i < m_blockStocks.GetSize(); ++i) {
      auto* pStock = static_cast<StockRecord*>(m_blockStocks[i]);
      if (!pStock) continue;
      auto* pItem = new DynNewsItem;
      pItem->m_strText = pStock->GetName();
      pItem->m_pData = pStock;
      pItem->m_nImage = DYNNEWS_IMAGE_STOCK;
      // The placeholders do more than fill the cells until the first quote: entries in m_fields
      // are what makes MeasureOrDraw treat the item as columns.
      for (UINT id : GetDynNewsFields()) pItem->m_fields[id] = kFieldPlaceholder;
      m_items.push_back(pItem);
    }
  } else if (!(settings.m_wFlags & DYNNEWS_BLOCK_ITEMS)) {
    // The list is dropped when block items are switched off. When they are on but there is no main
    // window, the former list stays and BuildSubscription goes on using it.
    m_blockStocks.RemoveAll();
  }
  if (settings.m_wFlags & DYNNEWS_ANNOUNCEMENTS) {
    // The file is read only when no records are in memory, so the records OnAnnouncementAnswer has
    // just put there are used as they are.
    if (m_pending.empty()) LoadRecentAnnouncements(kRecentAnnouncements);
    for (InfoItemRecord* pRecord : m_pending) {
      auto* pItem = new DynNewsItem;
      pItem->m_nImage = DYNNEWS_IMAGE_ANNOUNCEMENT;
      pItem->m_nKind = DYNNEWS_KIND_ANNOUNCEMENT;
      pItem->m_strText = pRecord->m_entry.GetTitle();
      pItem->m_strLink = pRecord->m_entry.GetPath();
      // The item borrows the record. Whoever frees m_pending has to rebuild the items before one
      // of them is clicked.
      pItem->m_pData = pRecord;
      m_items.push_back(pItem);
    }
  }
}

CString GetCurrentAnnouncementsPath() {
  return GetFavoritesPath(INFO_KEY_LIVE_COMMENT) + kAnnouncementsTitle + ".fav";
}

int CQevDynNews::LoadRecentAnnouncements(int n) {
  // Empties the memory list without writing, since the file about to be read is the source.
  FlushAnnouncements(FALSE);
  int nCount = 0;
  InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, GetCurrentAnnouncementsPath());
  // Takes the last n records: with 50 in the file and n = 20 it starts at index 30, with 8 it
  // starts at 0. Untitled records are skipped, so fewer than n may result.
  for (int i = std::max(nCount - n, 0); pRecords && i < nCount; ++i) {
    if (!pRecords[i].m_entry.m_szTitle[0]) continue;
    m_pending.push_back(new InfoItemRecord(pRecords[i]));
  }
  delete[] pRecords;
  return int(m_pending.size());
}

// Frees the pending records in either case; bWrite only decides whether they are saved first.
// Opening with modeCreate empties the file, so saving an empty list leaves an empty file.
void CQevDynNews::FlushAnnouncements(BOOL bWrite) {
  if (bWrite) {
    CFile file;
    if (file.Open(GetCurrentAnnouncementsPath(), CFile::modeCreate | CFile::modeWrite)) {
      for (const InfoItemRecord* p : m_pending) file.Write(p, sizeof *p);
      file.Close();
    }
  }
  for (InfoItemRecord* p : m_pending) delete p;
  m_pending.clear();
}

void ShowCurrentAnnouncements(const InfoItemRecord* pRecord) {
  if (!pRecord) return;
  int nCount = 0;
  InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, GetCurrentAnnouncementsPath());
  const InfoItemRecord* pMatch = nullptr;
  // Records are matched byte for byte, unused bytes included. This relies on OnAnnouncementAnswer
  // zeroing a record before filling it and on the file holding plain images of the records.
  for (int i = 0; pRecords && i < nCount && !pMatch; ++i)
    if (std::memcmp(&pRecords[i], pRecord, sizeof *pRecord) == 0) pMatch = &pRecords[i];
  // With no readable file the clicked record is shown as a list of one, so the click still has an
  // effect.
  if (!pRecords || nCount <= 0) {
    ShowInfoItem(GetDynNewsMainWindow(), "", &pRecord->m_entry, nullptr, nullptr, nullptr, kAnnouncementsTitle,
                 kAnnouncementsTitle, "", "", pRecord, 1, '-', 0);
  } else {
    // Without a match the full list is shown with no current item.
    ShowInfoItem(GetDynNewsMainWindow(), "", pMatch ? &pMatch->m_entry : nullptr, nullptr, nullptr, nullptr,
                 kAnnouncementsTitle, kAnnouncementsTitle, "", "", pRecords, nCount, '-', 0);
  }
  delete[] pRecords;
}

// ---- Quotes ----

void FormatDynNewsQuote(const BYTE* pRecord, const StockRecord* pStock, int nUnit, int nDecimals,
                        std::map<UINT, CString>& fields) {
  const QuoteView q{pRecord};
  const int prev = pStock->m_lPrevClose;
  const short dec = short(nDecimals);
  // The lot size by which volumes are divided; a record that carries 0 falls back to 100.
  const int hand = q.I(136) ? q.I(136) : 100;
  const int last = q.I(44), open = q.I(32), high = q.I(36), low = q.I(40);
  const UINT32 volume = q.U(48);
  const double amount = q.F(52);
  // Prices and amounts come from the wire: what they make is computed wide and held inside an
  // int, so that far-apart prices or a huge or NaN amount show a bounded figure.
  const int change = last ? SaturatedInt(double(last) - prev) : 0;
  // The five levels lie 8 bytes apart, bid volumes at 60 to 92 and ask volumes at 100 to 132. The
  // sums are 64-bit because five 32-bit volumes can exceed an int.
  INT64 bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) {
    bids += q.I(60 + 8 * i);
    asks += q.I(100 + 8 * i);
  }
  fields[10048] = Signed(open, prev, nUnit, dec);
  fields[10049] = Signed(last, prev, nUnit, dec);
  fields[10050] = Signed(change, 0, nUnit, dec);
  fields[10051] = Scaled(double(volume), 0, hand, 0);
  fields[10052] = Scaled(double(q.U(12)), 0, hand, 0);
  fields[10053] = Signed(high, prev, nUnit, dec);
  fields[10054] = Signed(low, prev, nUnit, dec);
  fields[10055] = Signed(q.I(56), prev, nUnit, dec);
  fields[10056] = Signed(q.I(96), prev, nUnit, dec);
  // The percentage comes from using the previous close as divisor: last 1050 against 1000 gives
  // 5000 / 1000 = 5. Without a last price the value is 0.
  fields[10057] = Scaled(last ? (double(last) - prev) * 100 : 0, 0, prev, dec);
  fields[10059] = Signed(prev, prev, nUnit, dec);
  // Without an average volume the field is not touched, so the item keeps the text it had, at
  // first the placeholder.
  if (pStock->m_dwAvgVolume) {
    const WORD wType = pStock->m_Key.m_wMarketType;
    const double ratio = double(volume) * GetTradeMinuteCount(wType) * 100 /
                         (double(GetSubTypeAmountUnit(wType) + 1) * pStock->m_dwAvgVolume);
    // The ratio was computed times 100, is cut to a whole number and then shown with divisor 100:
    // 150.7 becomes 1.50.
    fields[10060] = Scaled(std::isfinite(ratio) ? std::trunc(ratio) : 0, 0, 100, 2);
  }
  fields[10062] = Scaled(double(q.U(60)), 0, hand, 0);
  fields[10061] = Signed(q.I(56), prev, nUnit, dec);
  fields[10063] = Signed(q.I(96), prev, nUnit, dec);
  fields[10064] = Scaled(double(q.U(100)), 0, hand, 0);
  fields[10065] = Scaled(double(q.U(20)), 0, hand, 0);
  fields[10066] = Scaled(double(q.U(16)), 0, hand, 0);
  fields[10067] = Scaled(amount * 100, 0, 10000, 2);
  fields[10069] = Signed(volume ? SaturatedInt(amount * nUnit / volume) : 0, prev, nUnit, dec);
  // The day's range in percent of the previous close: high 1080, low 1020 and close 1000 give 6000
  // / 1000 = 6.00.
  fields[10070] = Scaled((double(high) - low) * 100, 0, prev, 2);
  const INT64 sum = bids + asks, diff = bids - asks;
  // Bids of 300 against asks of 100 give 200 * 10000 / 400 = 5000, shown as 50.00. An empty book
  // has sum 0 and is kept away from the division.
  fields[10071] = Scaled(sum && diff ? double(diff * 10000 / sum) : 0, 0, 100, 2);
  fields[10072] = Scaled(double(diff), 0, hand, 2);
}

namespace {

// The strip bitmap in a memory context with the ticker's font, opened when the first item of an
// answer is drawn again and kept for the answer's other items.
class CDynNewsStripDC {
 public:
  explicit CDynNewsStripDC(CBitmap* pStrip) : m_pStrip(pStrip) {}
  ~CDynNewsStripDC() {
    if (!m_bOpen) return;
    // The former font and bitmap go back before m_dc is destroyed; a bitmap still selected here
    // could not be selected into another context.
    if (m_pOldFont) m_dc.SelectObject(m_pOldFont);
    m_dc.SelectObject(m_pOldBitmap);
  }
  CDC* Get() {
    if (!m_bOpen && m_pStrip && m_dc.CreateCompatibleDC(nullptr)) {
      m_bOpen = true;
      m_pOldBitmap = m_dc.SelectObject(m_pStrip);
      m_pOldFont = GetDynNewsFont() ? m_dc.SelectObject(GetDynNewsFont()) : nullptr;
      m_dc.SetBkMode(TRANSPARENT);
    }
    return m_bOpen ? &m_dc : nullptr;
  }

 private:
  CBitmap* m_pStrip;
  CDC m_dc;
  bool m_bOpen = false;
  CBitmap* m_pOldBitmap = nullptr;
  CFont* m_pOldFont = nullptr;
};

}  // namespace

// The record must begin with its StockKey, which is compared as raw bytes. If two items show the
// same security, the later one in m_items is updated.
void CQevDynNews::UpdateQuoteItem(const BYTE* pRecord, CDC* pStrip) {
  DynNewsItem* pItem = nullptr;
  for (DynNewsItem* p : m_items) {
    const StockRecord* pStock = p->GetStock();
    if (pStock && std::memcmp(&pStock->m_Key, pRecord, sizeof(StockKey)) == 0) pItem = p;
  }
  if (!pItem) return;
  const StockRecord* pStock = pItem->GetStock();
  // The formatter works on a copy that starts with the present texts, so fields it does not set
  // carry over and the comparison below sees real changes only.
  std::map<UINT, CString> fields = pItem->m_fields;
  FormatDynNewsQuote(pRecord, pStock, GetPriceUnit(&pStock->m_Key), PriceDecimalsOf(pStock->m_Key), fields);
  // A push often repeats what the item shows: it is then not drawn again.
  if (fields == pItem->m_fields) return;
  pItem->m_fields.swap(fields);
  // The new texts are stored even when there is no strip bitmap; a later drawing then picks them
  // up.
  if (!m_pStrip) return;
  CDynNewsStripDC own(m_pStrip);
  CDC* pDC = pStrip ? pStrip : own.Get();
  if (!pDC) return;
  // Text is drawn with a transparent background, so the old figures must be painted over first or
  // they would show through.
  pDC->FillSolidRect(&pItem->m_rect, GetDynNewsSettings().m_crStrip);
  pItem->MeasureOrDraw(pDC, GetDynNewsSettings().IsVertical() ? DYNNEWS_VERTICAL : DYNNEWS_HORIZONTAL);
}

// Builds the quote request for the block's securities: type at 0, sequence at 2, requester at 4,
// count at 16 and the keys from 20 on. Returns null for an empty block and leaves *pLength alone;
// otherwise the caller owns the buffer and frees it with delete[].
BYTE* CQevDynNews::BuildSubscription(WORD wSequence, WORD* pLength) const {
  const int nCount = int(m_blockStocks.GetSize());
  if (nCount == 0) return nullptr;
  const int nLength = nCount * int(sizeof(StockKey)) + 28;
  // The parentheses zero the buffer, so header bytes not set below and the 8 bytes after the last
  // key go out as 0.
  BYTE* p = new BYTE[nLength]();
  const WORD wType = 0x0A03;
  std::memcpy(p, &wType, 2);
  p[2] = BYTE(wSequence);
  const UINT32 nRequester = m_nRequesterId;
  std::memcpy(p + 4, &nRequester, 4);
  const WORD wCount = WORD(nCount);
  std::memcpy(p + 16, &wCount, 2);
  for (int i = 0; i < nCount; ++i)
    std::memcpy(p + 20 + i * sizeof(StockKey), &static_cast<const StockRecord*>(m_blockStocks[i])->m_Key, sizeof(StockKey));
  if (pLength) *pLength = WORD(nLength);
  return p;
}

// ---- Requests and answers ----

LRESULT CQevDynNews::OnCompileData(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 1: ShowContextMenu(); return 0;
    case 2: {
      const auto* ppName = reinterpret_cast<LPCSTR const*>(lParam);
      if (!ppName || !*ppName) return 0;
      DynNewsSettings& settings = GetDynNewsSettings();
      std::memset(settings.m_szBlock, 0, sizeof settings.m_szBlock);
      // A name as long as the array is stored without a closing null, so readers must bound its
      // length. The memset before it clears the rest of a longer former name.
      std::memcpy(settings.m_szBlock, *ppName, strnlen(*ppName, sizeof settings.m_szBlock));
      RebuildItems();
      LayoutStrip(nullptr);
      return 0;
    }
    case 3: {
      // The word works both ways: it brings the sequence number in and takes the request's length
      // out. It keeps its value when there is nothing to subscribe to.
      auto* pValue = reinterpret_cast<WORD*>(lParam);
      if (!pValue) return 0;
      WORD wLength = 0;
      BYTE* p = BuildSubscription(*pValue, &wLength);
      if (p) *pValue = wLength;
      return reinterpret_cast<LRESULT>(p);
    }
    case 7: {
      auto* pArray = reinterpret_cast<CPtrArray*>(lParam);
      if (!pArray) return 0;
      // The array receives pointers into the stock records, not copies of the keys, so the caller
      // must not free them.
      for (INT_PTR i = 0; i < m_blockStocks.GetSize(); ++i)
        pArray->Add(&static_cast<StockRecord*>(m_blockStocks[i])->m_Key);
      return m_blockStocks.GetSize();
    }
    default: return 0;
  }
}

LRESULT CQevDynNews::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < 2) return 0;
  const BYTE* pAnswer = pNotify->data;
  const int nLength = int(pNotify->total);
  // The type is stored low byte first: the bytes 03 0A make 0x0A03. The length test above
  // guarantees both bytes.
  const WORD wType = WORD(pAnswer[0] | pAnswer[1] << 8);
  const DynNewsSettings& settings = GetDynNewsSettings();
  switch (wType) {
    case 0x0A02:
      if (settings.IsFloating() && settings.IsVertical() && GetSafeHwnd()) {
        CRect band(m_rcArea.left, m_rcArea.top - 20, m_rcArea.right - 16, m_rcArea.top);
        InvalidateRect(&band, FALSE);
      }
      break;
    case 0x0201:
    case 0x0A03: OnQuoteAnswer(pAnswer, nLength); break;
    case 0x0505:
      if (settings.m_wFlags & DYNNEWS_TEXT_ITEMS) OnFileAnswer(pAnswer, nLength);
      break;
    case 0x0502:
      // The requester id takes bytes 4 to 7, hence the minimum of 8. Answers of this type meant
      // for another requester are passed over.
      if (nLength >= 8 && (settings.m_wFlags & DYNNEWS_ANNOUNCEMENTS)) {
        INT32 lRequester;
        std::memcpy(&lRequester, pAnswer + 4, 4);
        if (lRequester == kAnnouncementRequester) OnAnnouncementAnswer(pNotify);
      }
      break;
    default: break;
  }
  return 0;
}

void CQevDynNews::OnQuoteAnswer(const BYTE* pAnswer, int nLength) {
  if (nLength < 20) return;
  INT32 nCount;
  std::memcpy(&nCount, pAnswer + 16, 4);
  int nOffset = 20;
  CDynNewsStripDC strip(m_pStrip);
  // The wire's count is not trusted: the walk ends at the answer's end, and a record whose
  // size is unknown (0) cannot be stepped over.
  for (INT32 i = 0; i < nCount && nOffset + int(sizeof(StockKey)) <= nLength; ++i) {
    StockKey key;
    std::memcpy(&key, pAnswer + nOffset, sizeof key);
    // The size depends on the security and excludes the 32-byte head, which is why the head is
    // added both to the copy and to the step.
    const int nSize = GetRealTimeDataSize(&key);
    if (nSize <= 0) break;
    BYTE record[kQuoteBuffer] = {};
    // For a size of 200, 144 bytes are copied but the walk moves on by 232. A last record cut
    // short by the end of the answer is copied as far as it goes and the rest of the buffer stays
    // 0.
    const int nWanted = std::min(nSize, kQuoteBlock) + kQuoteHead;
    std::memcpy(record, pAnswer + nOffset, size_t(std::min(nWanted, nLength - nOffset)));
    UpdateQuoteItem(record, strip.Get());
    nOffset += nSize + kQuoteHead;
  }
  if (!IsScrolling() && GetSafeHwnd()) Invalidate(FALSE);
}

void CQevDynNews::OnFileAnswer(const BYTE* pAnswer, int nLength) {
  constexpr int kNameOffset = 224, kLengthOffset = 416, kContentOffset = 420;
  if (nLength < kContentOffset) return;
  CString name(reinterpret_cast<const char*>(pAnswer + kNameOffset),
               int(strnlen(reinterpret_cast<const char*>(pAnswer + kNameOffset), kLengthOffset - kNameOffset)));
  // The name may come with its folder ("Setting\dynnews.ini").
  name = name.Mid(name.ReverseFind('\\') + 1);
  if (name.CompareNoCase("dynnews.ini") != 0) return;
  INT32 nContent;
  std::memcpy(&nContent, pAnswer + kLengthOffset, 4);
  // The claimed length is compared with what is left after the header, so the comparison and the
  // write below stay within the answer.
  if (nContent < 0 || nContent > nLength - kContentOffset) return;
  CFile file;
  // Only an existing file is brought up to date: the installation decides whether there is one.
  if (!file.Open(GetPathOfType(PATH_SETTING) + "dynnews.ini", CFile::modeReadWrite | CFile::shareDenyNone)) return;
  const int nSize = int(file.GetLength());
  std::vector<BYTE> old(size_t(std::max(nSize, 0)));
  if (nSize > 0) file.Read(old.data(), UINT(nSize));
  const int nCompare = std::min(nSize, int(nContent));
  if (nSize > 0 && std::memcmp(old.data(), pAnswer + kContentOffset, size_t(nCompare)) == 0) {
    // The start-up transfer may have stored the file before the ticker saw the answer: a
    // ticker that still shows none of its items builds them now.
    const BOOL bHasTextItems = std::any_of(m_items.begin(), m_items.end(),
                                           [](const DynNewsItem* p) { return !p->m_pData; });
    if (bHasTextItems || nContent == 0) return;
  } else {
    // Cutting the file to nothing first keeps the tail of a longer old text from surviving behind
    // a shorter new one.
    file.SetLength(0);
    file.SeekToBegin();
    file.Write(pAnswer + kContentOffset, UINT(nContent));
  }
  // The file is closed before the rebuild because RebuildItems reads the same file again.
  file.Close();
  RebuildItems();
  LayoutStrip(nullptr);
}

void CQevDynNews::OnAnnouncementAnswer(const CommNotify* pNotify) {
  CPtrArray entries;
  // A failed or empty answer leaves the announcements already shown, and their file, as they are.
  if (!GetInfoTypePath(kIntradayInfoKind, pNotify, &entries, nullptr) || entries.IsEmpty()) {
    FreeInfoEntryList(entries);
    return;
  }
  std::vector<const InfoListEntry*> sorted;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) sorted.push_back(static_cast<const InfoListEntry*>(entries[i]));
  // Puts date and id into one number: date 5 with id 7 gives 5000007. The date outranks the id as
  // long as ids stay below 1000000, and the product needs 64 bits.
  auto stamp = [](const InfoListEntry* p) { return INT64(p->m_lDate) * 1000000 + INT64(p->m_dwId); };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const InfoListEntry* a, const InfoListEntry* b) { return stamp(a) > stamp(b); });
  // Cutting after the descending sort keeps the 20 newest; equal stamps stay in the order of the
  // answer.
  if (sorted.size() > kRecentAnnouncements) sorted.resize(kRecentAnnouncements);
  const BYTE* pAnswer = pNotify->data;
  const int nLength = int(pNotify->total);
  std::vector<InfoItemRecord*> fresh;
  CFile file;
  // The records go to the file as they are built. If it cannot be opened, they are still shown
  // from memory.
  const BOOL bFile = file.Open(GetCurrentAnnouncementsPath(), CFile::modeCreate | CFile::modeWrite);
  for (const InfoListEntry* pEntry : sorted) {
    if (!pEntry->m_szTitle[0]) continue;
    auto* pRecord = new InfoItemRecord;
    std::memset(pRecord, 0, sizeof *pRecord);
    std::memcpy(&pRecord->m_entry, pEntry, sizeof *pEntry);
    if (nLength >= 16) std::memcpy(pRecord->m_value, pAnswer + 8, 8);
    // The key text starts at offset 32 and is limited to 256 bytes: an answer of 100 bytes yields
    // 68, one of 400 yields 256.
    if (nLength > 32) std::memcpy(pRecord->m_szKey, pAnswer + 32, size_t(std::min(256, nLength - 32)));
    fresh.push_back(pRecord);
    if (bFile) file.Write(pRecord, sizeof *pRecord);
  }
  if (bFile) file.Close();
  // Freed only now, because the pointers in sorted refer to these entries up to the end of the
  // loop.
  FreeInfoEntryList(entries);
  // From here until the rebuild the old announcement items point to freed records, so nothing that
  // draws or opens an item may come between these steps.
  FlushAnnouncements(FALSE);
  m_pending.swap(fresh);
  RebuildItems();
  LayoutStrip(nullptr);
}
