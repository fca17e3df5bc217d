/*
 * Shows one security's finance reports as a grid of figures, one finance field to a figure, under
 * a strip with the name and code. SetStock copies the security and calls RequestData, which
 * empties the figures and sends the request. TakeAnswer checks the reply, reduces it to one report
 * a year in m_Records and hands the figures pointers to those records. Scrolling changes only
 * m_nFirstField, the display position of the first figure's field, after which LayoutFigures
 * assigns fields to figures again.
 */
#include "views/finance/GraphicFinanceView.h"

#include <algorithm>
#include <cstring>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/dialogs/DataOutput.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CKPGraphicFinanceView, CViewCutPage)

BEGIN_MESSAGE_MAP(CKPGraphicFinanceView, CViewCutPage)
  ON_WM_VSCROLL()
  ON_WM_ERASEBKGND()
  ON_COMMAND(30648, OnFinanceChartCommand)
END_MESSAGE_MAP()

namespace {

// Goes out as the request type and must come back as the type of the answer.
constexpr WORD kFinanceRequest = 0x0802;
constexpr UINT kFinanceScrollId = 1001;
constexpr int kScrollWidth = 16;
// Scrolling may go on until the last field stands first: 19 fields give first positions 0 to 18.
constexpr int kLastFirstField = FINANCE_VIEW_FIELDS - 1;
constexpr DWORD kHelpModeFlag = 0x10000000;
constexpr char kTipKey[] = "\xB2\xC6\xCE\xF1\xCD\xBC\xCA\xBE\xCC\xE1\xCA\xBE";  // 财务图示提示
constexpr char kViewSuffix[] = "\xB6\xE0\xB9\xC9\xB2\xC6\xCE\xF1\xCD\xBC";       // 多股财务图
constexpr char kAskWrite[] = "\xC8\xB7\xB6\xA8\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE\xB5\xBD\xA3\xBA%s\xC2\xF0\xA3\xBF";  // 确定输出文件到：%s吗？
constexpr char kAskOverwrite[] =
    "\xCE\xC4\xBC\xFE\xA3\xBA%s\xD2\xD1\xB4\xE6\xD4\xDA\xA3\xAC\xC8\xB7\xB6\xA8\xD2\xAA\xB8\xB2\xB8\xC7\xC2\xF0\xA3\xBF";  // 文件：%s已存在，确定要覆盖吗？
constexpr char kConfirmCaption[] = "\xC8\xB7\xC8\xCF\xCC\xE1\xCA\xBE";  // 确认提示

// Finance field numbers in display order. They count from 1, which leaves 0 free as the "no field"
// result of GetFinanceViewField.
constexpr int kViewFields[FINANCE_VIEW_FIELDS] = {1, 22, 30, 23, 31, 32, 12, 19, 20, 35,
                                                  36, 37, 21, 26, 38, 39, 16, 17, 18};
constexpr COLORREF kViewColours[11] = {0x008000, 0xD46E3A, 0x00C0C0, 0xC00080, 0x808000, 0xFF00FF,
                                       0x008080, 0x808000, 0x4080FF, 0x090980, 0xFFFF00};

// ceil(19 / 3): the pages of fields.
constexpr int kFieldPages = (FINANCE_VIEW_FIELDS + 2) / 3;

int ClampField(int n) { return std::min(std::max(n, 0), kLastFirstField); }

}  // namespace

int GetFinanceViewField(int nPosition) {
  return nPosition >= 0 && nPosition < FINANCE_VIEW_FIELDS ? kViewFields[nPosition] : 0;
}

// Colours repeat after 11 positions, so position 18 takes entry 7. Adding 11 before the second
// remainder keeps negative positions in range: -1 gives entry 10.
COLORREF GetFinanceViewColour(int nPosition) { return kViewColours[((nPosition % 11) + 11) % 11]; }

// Keeps the last report of each year and expects the records in ascending date order. Dates
// 20220331, 20221231 and 20230331 leave 20221231 and 20230331. A record of an earlier year that
// follows a later one is counted into the later year's run. Empty input comes back empty.
std::vector<FinanceReportRecord> KeepOneReportPerYear(const std::vector<FinanceReportRecord>& records) {
  std::vector<FinanceReportRecord> kept;
  for (size_t i = 0; i < records.size();) {
    const int nYear = records[i].date / 10000;
    size_t last = i;
    while (last + 1 < records.size() && records[last + 1].date / 10000 <= nYear) ++last;
    kept.push_back(records[last]);
    i = last + 1;
  }
  return kept.empty() ? records : kept;
}

// Lays out 28 bytes: the header at the front and, from offset 20, the one key that the count of 1
// announces. The key has the last 8 bytes to itself. The sequence number is what TakeAnswer later
// compares; it does not look at the requester.
std::vector<BYTE> BuildFinanceRequest(const StockKey& key, BYTE cSequence, INT32 lRequester) {
  std::vector<BYTE> request(28, 0);
  RequestHeader h{};
  h.m_wType = kFinanceRequest;
  h.m_cSequence = cSequence;
  h.m_lRequester = lRequester;
  h.m_Key = key;
  h.m_nCount = 1;
  WriteRequestHeader(h, request.data(), sizeof h);
  std::memcpy(request.data() + 20, &key, sizeof key);
  return request;
}

// ---- Construction ----

CKPGraphicFinanceView::CKPGraphicFinanceView() {
  // The fonts are made here, before there is a window, since GetTitleHeight measures with them.
  m_NameFont.CreatePointFont(120, "FixedSys");
  m_CodeFont.CreatePointFont(120, "Arial");
  m_PageParams.type = 117;
}

CKPGraphicFinanceView::~CKPGraphicFinanceView() { DeleteFigures(); }

// The view owns its figures through plain pointers, so they are deleted before the list is
// cleared.
void CKPGraphicFinanceView::DeleteFigures() {
  for (CKPGraphicFinanceFigure* p : m_Figures) delete p;
  m_Figures.clear();
}

CKPGraphicFinanceFigure* CKPGraphicFinanceView::CreateFigure() {
  auto* pFigure = new CKPGraphicFinanceFigure;
  pFigure->SetOwnerWindow(this);
  pFigure->SetOwnerView(this);
  return pFigure;
}

int CKPGraphicFinanceView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CViewCutPage::OnCreate(lpCreateStruct) == -1) return -1;
  m_ScrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, kScrollWidth, 100), this, kFinanceScrollId);
  const int nScreen = ::GetSystemMetrics(SM_CYSCREEN);
  SetScrollSizes(MM_TEXT, CSize(0, nScreen * kFieldPages), CSize(0, nScreen), CSize(0, nScreen * 7 / 17));
  // The view's own bar gives way to the field bar.
  ShowScrollBar(SB_VERT, FALSE);
  UpdateScrollBar();
  // The number of figures is fixed here from rows times columns; later layouts only reuse these
  // objects.
  for (int i = 0; i < m_nRows * m_nColumns; ++i) m_Figures.push_back(CreateFigure());
  return 0;
}

// The base class is not called: figures are placed in client pixels, and scrolling changes the
// first field instead of the drawing origin.
void CKPGraphicFinanceView::OnPrepareDC(CDC* pDC, CPrintInfo*) {
  if (pDC) pDC->SetMapMode(MM_TEXT);
}

// Reports the background as erased to avoid flicker; PaintView fills it in its memory bitmap.
BOOL CKPGraphicFinanceView::OnEraseBkgnd(CDC*) { return TRUE; }

// Gives the client area without the 16 pixels of the field bar. Before the window exists the width
// is therefore negative and the height zero, from which ComputeFinanceLayout makes no cells.
BOOL CKPGraphicFinanceView::GetClientArea(LPRECT pRect) {
  if (!pRect) return FALSE;
  CRect rc;
  if (GetSafeHwnd()) GetClientRect(&rc);
  rc.right -= kScrollWidth;
  *pRect = rc;
  return TRUE;
}

CRect CKPGraphicFinanceView::ClientRect() {
  CRect rc;
  GetClientArea(&rc);
  return rc;
}

// Takes the tallest of the name, code and window fonts plus 30 pixels. A font without a handle is
// skipped in the selection, and the text is then measured with whatever font the DC holds.
int CKPGraphicFinanceView::GetTitleHeight() {
  int nHeight = 0;
  CClientDC dc(GetSafeHwnd() ? this : nullptr);
  CFont* fonts[3] = {&m_NameFont, &m_CodeFont, GetFont()};
  for (CFont* pFont : fonts) {
    CFont* pOld = pFont && pFont->GetSafeHandle() ? dc.SelectObject(pFont) : nullptr;
    nHeight = std::max<int>(nHeight, dc.GetTextExtent("ABCDEFGH  01234567").cy);
    if (pOld) dc.SelectObject(pOld);
  }
  return nHeight + 30;
}

// Measures the client area itself instead of using cx and cy, because TakeAnswer calls this with
// zeros to force a new layout. A window lower than the title strip keeps its old scroll sizes.
void CKPGraphicFinanceView::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  CRect rcClient;
  if (GetSafeHwnd()) GetClientRect(&rcClient);
  const int nStrip = GetTitleHeight();
  if (rcClient.Height() >= nStrip) {
    const int h = rcClient.Height() - nStrip;
    SetScrollSizes(MM_TEXT, CSize(0, h * kFieldPages), CSize(0, std::max(h, 1)), CSize(0, std::max(h / m_nRows, 1)));
    // Setting the scroll sizes can bring the view's own bar back, so it is hidden again each time.
    ShowScrollBar(SB_VERT, FALSE);
    UpdateScrollBar();
    if (m_ScrollBar.GetSafeHwnd()) {
      m_ScrollBar.MoveWindow(rcClient.right - kScrollWidth, 0, kScrollWidth, rcClient.Height());
      if (!m_ScrollBar.IsWindowVisible()) m_ScrollBar.ShowWindow(SW_SHOW);
    }
  }
  LayoutFigures();
}

void CKPGraphicFinanceView::UpdateScrollBar() {
  if (!m_ScrollBar.GetSafeHwnd()) return;
  SCROLLINFO info{};
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // With a page of 1 the thumb can reach position 19, one past the last field; ScrollFields brings
  // that back to 18.
  info.nMax = FINANCE_VIEW_FIELDS;
  info.nPage = 1;
  info.nPos = m_nFirstField;
  m_ScrollBar.SetScrollInfo(&info, TRUE);
}

// ---- Layout and painting ----

std::vector<FinanceCell> ComputeFinanceLayout(const CRect& rcClient, int nStrip, int nRows, int nColumns, int nFirst,
                                              int nShown) {
  // Divides the area below the strip into equal cells, row by row, until nShown positions are
  // used. Each row starts at the bottom edge of the row above. For a height of 650, a strip of 50
  // and three rows, the cell height is 200 and the rows span 50 to 249, 249 to 448 and 448 to 647.
  // No rows or columns gives an empty list.
  std::vector<FinanceCell> cells;
  if (nRows < 1 || nColumns < 1) return cells;
  CRect R = rcClient;
  R.top += nStrip;
  const int nCellWidth = R.Width() / nColumns, nCellHeight = R.Height() / nRows;
  int f = 0;
  for (int y = R.top, row = 0; row < nRows && f < nShown; ++row) {
    const int nBottom = y + nCellHeight - 1;
    // Too little height for a row ends the layout, so no inverted rectangle is returned.
    if (nBottom < y) break;
    for (int c = 0, x = 0; c < nColumns && f < nShown; ++c, x += nCellWidth, ++f) {
      const int p = nFirst + f;
      cells.push_back({CRect(x, y, x + nCellWidth, nBottom), p});
      // Past the last field the figure is emptied and the rest of its row left alone.
      if (p >= FINANCE_VIEW_FIELDS) {
        // Advances f to the start of the next row; the break skips the loop's own increment. With
        // three columns and c at 1, f goes from 1 to 3.
        f += nColumns - c;
        break;
      }
    }
    y = nBottom;
  }
  return cells;
}

void CKPGraphicFinanceView::LayoutFigures() {
  if (!m_pSecurity) return;
  // These pointers lead into m_Records and are good only until it changes, so every change there
  // must be followed by a new SetData.
  std::vector<const FinanceReportRecord*> records;
  for (const FinanceReportRecord& r : m_Records) records.push_back(&r);
  const std::vector<FinanceCell> cells = ComputeFinanceLayout(ClientRect(), GetTitleHeight(), m_nRows, m_nColumns,
                                                              m_nFirstField, std::min<int>(m_nShown, (int)m_Figures.size()));
  for (size_t f = 0; f < cells.size() && f < m_Figures.size(); ++f) {
    CKPGraphicFinanceFigure* pFigure = m_Figures[f];
    const int p = cells[f].position;
    pFigure->SetRect(&cells[f].rect, nullptr);
    pFigure->SetStock(m_pSecurity.get());
    if (p < FINANCE_VIEW_FIELDS) {
      const int n = GetFinanceViewField(p);
      // Field numbers count from 1 and value indexes from 0: position 1 is field 22, index 21. The
      // colour follows the position, not the field number, so a field keeps its colour while
      // scrolling.
      pFigure->SetValueIndex(n - 1);
      pFigure->SetFieldBlock(GetFinanceFieldBlock(n));
      pFigure->SetData(records.data(), (int)records.size());
      pFigure->SetTitle(GetFinanceFieldName(n));
      pFigure->SetBarColour(-1, GetFinanceViewColour(p), FALSE);
    } else {
      // A figure past the last field must lose its title, block and contents, or it would still
      // show the field it held before scrolling.
      pFigure->SetTitle("");
      pFigure->SetFieldBlock(nullptr);
      pFigure->DeleteContents();
    }
    pFigure->InvalidateIn(this);
  }
}

void CKPGraphicFinanceView::OnDraw(CDC* pDC) {
  if (pDC) PaintView(pDC);
}

void CKPGraphicFinanceView::PaintView(CDC* pDC) {
  CRect rcClient = ClientRect();
  CDC dcMemory;
  CBitmap bitmap;
  CDC* pDraw = pDC;
  CBitmap* pOld = nullptr;
  // Printing, an empty area or a failed memory DC or bitmap falls back to drawing straight on the
  // given DC.
  if (m_bDoubleBuffer && !pDC->IsPrinting() && rcClient.Width() > 0 && rcClient.Height() > 0 &&
      dcMemory.CreateCompatibleDC(pDC) && bitmap.CreateCompatibleBitmap(pDC, rcClient.Width(), rcClient.Height())) {
    pOld = dcMemory.SelectObject(&bitmap);
    dcMemory.FillSolidRect(&rcClient, RGB(0, 0, 0));
    pDraw = &dcMemory;
  }
  // The title strip: the name right-aligned left of the middle, the code left-aligned right of it.
  m_rcTitleStrip.SetRect(rcClient.left, 0, rcClient.right, GetTitleHeight());
  if (m_pSecurity) {
    pDraw->FillSolidRect(&m_rcTitleStrip, m_crStripBack & 0x00FFFFFF);
    const int nMode = pDraw->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDraw->GetTextColor();
    const int nMiddle = (m_rcTitleStrip.left + m_rcTitleStrip.right) / 2;
    // The two texts leave a gap of 4 pixels around the middle: in a strip 984 wide the name ends
    // at 490 and the code starts at 494.
    CRect rcName(m_rcTitleStrip.left, m_rcTitleStrip.top, nMiddle - 2, m_rcTitleStrip.bottom);
    CRect rcCode(nMiddle + 2, m_rcTitleStrip.top, m_rcTitleStrip.right, m_rcTitleStrip.bottom);
    CFont* pFontOld = pDraw->SelectObject(&m_NameFont);
    pDraw->SetTextColor(m_crName);
    pDraw->DrawText(m_pSecurity->GetName(), -1, &rcName, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    pDraw->SelectObject(&m_CodeFont);
    pDraw->SetTextColor(m_crCode);
    pDraw->DrawText(m_pSecurity->m_Key.GetCode(), -1, &rcCode, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    pDraw->SelectObject(pFontOld);
    pDraw->SetTextColor(crOld);
    pDraw->SetBkMode(nMode);
  }
  for (CKPGraphicFinanceFigure* pFigure : m_Figures) {
    if (!pFigure->IsVisible()) continue;
    pFigure->SetOwnerView(this);
    if (m_pSecurity) pFigure->SetStock(m_pSecurity.get());
    pFigure->Draw(pDraw, 0);
  }
  if (pDraw != pDC) {
    pDC->BitBlt(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), &dcMemory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, so it has to be selected out first.
    dcMemory.SelectObject(pOld);
  }
}

// ---- Security and request ----

void CKPGraphicFinanceView::SetStock(const StockRecord* pStock) {
  if (!pStock) return;
  SetCurrentStock(pStock);
  // The view keeps its own copy of the record. It must be filled before RequestData, which reads
  // the key from it.
  if (!m_pSecurity) m_pSecurity = std::make_unique<StockRecord>();
  m_pSecurity->CopyFrom(pStock);
  CString name = pStock->GetName(), code = pStock->m_Key.GetCode();
  name.Trim();
  code.Trim();
  CString title = name;
  // Name "ABC" and code "600000" give "ABC 600000 - " before the suffix; with both empty only the
  // suffix is left.
  if (!code.IsEmpty()) title += (title.IsEmpty() ? "" : " ") + code;
  if (!title.IsEmpty()) title += " - ";
  m_strTitle = title + kViewSuffix;
  RequestData();
  if (CWnd* pFrame = GetParentFrame()) pFrame->SetWindowText(m_strTitle);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

int CKPGraphicFinanceView::ChangeStock(StockRecord* pRecord, DWORD, int, CPtrArray*) {
  if (!pRecord) return 0;
  m_Records.clear();
  SetStock(pRecord);
  return 1;
}

void CKPGraphicFinanceView::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  // If the page parameters name a listed security other than the one already set, the view changes
  // to it. The exact key is tried first, then the code alone.
  if (m_pSecurity && GetMainFrame()) {
    StockRecord* pFound = FindStockByCode(&m_PageParams.stock, FALSE);
    if (!pFound) pFound = FindStock(m_PageParams.stock.GetCode(), 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (pFound && !(pFound->m_Key == m_pSecurity->m_Key)) SetStock(pFound);
  }
  if (GetPageFrame() && m_pSecurity) RequestData();
}

int CKPGraphicFinanceView::RequestData() {
  // Old reports go first, so that they never stand under the new security while its answer is
  // awaited. The first layout passes the empty list on; the second starts again from field 0.
  m_Records.clear();
  LayoutFigures();
  m_nFirstField = 0;
  LayoutFigures();
  if (GetSafeHwnd()) InvalidateRect(&m_rcTitleStrip, FALSE);
  UpdateScrollBar();
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) return 0;
  StockKey key{};
  if (m_pSecurity)
    key = m_pSecurity->m_Key;
  else
    key = m_PageParams.stock;
  // Nothing is sent without an active child frame or with an empty key, yet the figures have been
  // emptied by then.
  if (key.IsEmpty()) return 0;
  const std::vector<BYTE> request = BuildFinanceRequest(key, NextPacketSequence(1), (INT32)(intptr_t)this);
  // Connection 0: the one the record names.
  pFrame->SendRequestRouted(request.data(), (int)request.size(), 1, 0);
  return 1;
}

LRESULT CKPGraphicFinanceView::OnCommData(WPARAM wParam, LPARAM lParam) {
  if (TakeAnswer(reinterpret_cast<const CommNotify*>(lParam))) return 1;
  return CViewCutPage::OnCommData(wParam, lParam);
}

// Returns 1 when the packet is taken and 0 when it is left to the base class. A packet counts as
// this view's only if it is complete, has at least the 20 header bytes and matches in type and
// sequence number.
int CKPGraphicFinanceView::TakeAnswer(const CommNotify* pNotice) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data || pNotice->done < 20) return 0;
  const BYTE* p = pNotice->data;
  WORD wType = 0;
  std::memcpy(&wType, p, 2);
  if (wType != kFinanceRequest || p[2] != NextPacketSequence(0)) return 0;
  SHORT nCount = 0;
  std::memcpy(&nCount, p + 16, 2);
  // An answer without reports is still taken; the figures stay empty from RequestData.
  if (nCount < 1) return 1;
  // The announced count is checked against the bytes received, so the copy below cannot read
  // beyond the packet. If 8 reports are announced and 5 fit, 5 are used.
  const int nHeld = (int)((pNotice->done - 20) / sizeof(FinanceReportRecord));
  if (nHeld < nCount) {
    CString text;
    text.Format("finance answer of %u bytes announces %d reports and holds %d; the held ones are shown",
                (unsigned)pNotice->done, nCount, nHeld);
    WriteChartLibError("GraphicFinanceView", __LINE__, text);
    nCount = (SHORT)nHeld;
    if (nCount < 1) return 1;
  }
  std::vector<FinanceReportRecord> records((size_t)nCount);
  std::memcpy(records.data(), p + 20, records.size() * sizeof(FinanceReportRecord));
  m_Records = KeepOneReportPerYear(records);
  std::vector<const FinanceReportRecord*> pointers;
  for (const FinanceReportRecord& r : m_Records) pointers.push_back(&r);
  // Assigning m_Records made the earlier pointers invalid, so every figure gets the new ones at
  // once, including those the layout may not reach.
  for (CKPGraphicFinanceFigure* pFigure : m_Figures) pFigure->SetData(pointers.data(), (int)pointers.size());
  if (GetSafeHwnd()) {
    OnSize(0, 0, 0);
    Invalidate(FALSE);
  } else {
    LayoutFigures();
  }
  return 1;
}

void CKPGraphicFinanceView::OnFinanceChartCommand() {
  if (StockRecord* pStock = GetCurrentStock()) {
    m_Records.clear();
    SetStock(pStock);
  } else {
    RequestData();
  }
}

// ---- Scrolling and keys ----

void CKPGraphicFinanceView::AfterFieldChange() {
  LayoutFigures();
  if (GetSafeHwnd()) {
    InvalidateRect(&m_rcTitleStrip, FALSE);
    Invalidate(FALSE);
  }
  UpdateScrollBar();
}

// A line step moves by one row of figures, a page step by the number shown. Codes not listed, such
// as the end of a scroll, return without a redraw. A result out of range is clamped: 18 plus 9
// stays at 18.
void CKPGraphicFinanceView::ScrollFields(UINT nCode, int nPosition) {
  int n = m_nFirstField;
  switch (nCode) {
    case SB_LINEUP: n -= m_nColumns; break;
    case SB_LINEDOWN: n += m_nColumns; break;
    case SB_PAGEUP: n -= m_nShown; break;
    case SB_PAGEDOWN: n += m_nShown; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: n = nPosition; break;
    case SB_TOP: n = 0; break;
    case SB_BOTTOM: n = kLastFirstField; break;
    default: return;
  }
  m_nFirstField = ClampField(n);
  AfterFieldChange();
}

void CKPGraphicFinanceView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { ScrollFields(nSBCode, (int)nPos); }

BOOL CKPGraphicFinanceView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // One page per full notch: a delta of 240 posts two page-ups, and one of 60 posts none.
  const int n = zDelta / 120;
  for (int i = 0; i < std::abs(n); ++i) PostMessage(WM_VSCROLL, n > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
  return CViewCutPage::OnMouseWheel(nFlags, zDelta, pt);
}

void CKPGraphicFinanceView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // This flag value marks text from the keyboard wizard; nChar is then not handled as a scroll
  // key.
  if (nFlags == 0x1000) {
    if (HandleWizardText(nChar)) return;
    CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  switch (nChar) {
    case VK_PRIOR: ScrollFields(SB_PAGEUP, 0); break;
    case VK_NEXT: ScrollFields(SB_PAGEDOWN, 0); break;
    case VK_END: ScrollFields(SB_BOTTOM, 0); break;
    case VK_HOME: ScrollFields(SB_TOP, 0); break;
    case VK_UP: ScrollFields(SB_LINEUP, 0); break;
    case VK_DOWN: ScrollFields(SB_LINEDOWN, 0); break;
    case VK_F2:
    case VK_F3:
    case VK_F4:
    // These keys belong to the page that PassKeyOn opens, so they do not reach the base class
    // here.
    case VK_F5: PassKeyOn(nChar); return;
    default: break;
  }
  CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
}

// The keyboard wizard's text: a security code, or "03" to "05" for F3 to F5.
BOOL CKPGraphicFinanceView::HandleWizardText(UINT nChar) {
  CKPChildFrame* pFrame = GetPageFrame();
  CViewCutPage* pCurrent = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (!pCurrent || !pCurrent->GetPageParams()) return TRUE;
  const DragData* pDrag = GetSharedDragData();
  const CString text = pDrag ? CString(pDrag->text) : CString();
  const int nLength = text.GetLength();
  // Text that is not one or two characters long is looked up as a security code unless F10 came
  // with it. It counts as handled even when no security is found.
  if (nLength != 1 && nLength != 2 && nChar != VK_F10) {
    StockRecord* pStock = FindStock(text, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (!pStock) pStock = FindStock(text, 4, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (!pStock) pStock = FindStock(text, 2, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (pStock) SetStock(pStock);
    return TRUE;
  }
  const int n = atoi(text);
  UINT nKey = 0;
  if (n == 3) nKey = VK_F3;
  else if (n == 4 && nLength == 2) nKey = VK_F4;
  else if (n == 5) nKey = VK_F5;
  // A single digit is refused although it parses: "3" returns FALSE and goes on to the base class,
  // while "03" is passed on as F3.
  if (nKey == 0 || nLength == 1) return FALSE;
  PassKeyOn(nKey);
  return TRUE;
}

void CKPGraphicFinanceView::PassKeyOn(UINT nChar) {
  CKPChildFrame* pFrame = OpenPageByTemplate(-1, TRUE);
  CWnd* pView = pFrame ? pFrame->GetCurrentView() : nullptr;
  auto* pPage = dynamic_cast<CViewCutPage*>(pView);
  if (!pPage || !m_pSecurity) return;
  StockRecord* pListed = FindStockByCode(&m_pSecurity->m_Key, FALSE);
  // The security is set before the key is sent, so the key acts on the right one. The listed
  // record is preferred; the view's own copy serves when the list has none.
  pPage->ChangeStock(pListed ? pListed : m_pSecurity.get(), 1, 0, nullptr);
  pPage->SendMessage(WM_KEYDOWN, nChar, 0);
}

// ---- Mouse, help, menu, export ----

void CKPGraphicFinanceView::OnMouseMove(UINT nFlags, CPoint point) {
  // Only the shown figures are tested, in client coordinates; the tip dialog needs the point in
  // screen coordinates. Over a figure the base class does not see the move.
  for (int i = 0; i < (int)m_Figures.size() && i < m_nShown; ++i) {
    CKPGraphicFinanceFigure* pFigure = m_Figures[(size_t)i];
    if (!pFigure->GetFigureRect().PtInRect(point)) continue;
    CString tip;
    pFigure->GetTipText(&tip, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowTipDialog(screen.x, screen.y, kTipKey, tip, 0x20000, FALSE);
    return;
  }
  CViewCutPage::OnMouseMove(nFlags, point);
}

void CKPGraphicFinanceView::OnLButtonUp(UINT, CPoint point) {
  CPublicData* pData = GetPublicData();
  // Acts only in help mode and only when figures exist. The first figure's name supplies the topic
  // wherever the click falls, and the click ends help mode even if no topic is found.
  if (!pData || !pData->TestOptionBits(kHelpModeFlag) || m_Figures.empty()) return;
  CString topic;
  CPublicData::GetHelpTopic(topic, m_Figures[0]->GetName());
  if (!topic.IsEmpty()) {
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowTipDialog(screen.x, screen.y, m_Figures[0]->GetName(), topic, 0x1000000, FALSE);
  }
  pData->ClearOptionBits(kHelpModeFlag, 0);
}

void CKPGraphicFinanceView::OnContextMenu(CWnd*, CPoint point) { ScreenToClient(&point); }

void CKPGraphicFinanceView::ExportToFile() {
  CDataOutput dialog(this, OUTPUT_KIND_PICTURE);
  if (dialog.DoModal() != IDOK || dialog.GetFileName().IsEmpty()) return;
  const CString name = dialog.GetFileName();
  CString question;
  // The file is only tested for existence here, to choose between the write and the overwrite
  // question. Both texts take the name as their one %s, and anything but Yes leaves without
  // saving.
  question.Format(::GetFileAttributes(name) == INVALID_FILE_ATTRIBUTES ? kAskWrite : kAskOverwrite, (LPCSTR)name);
  if (::MessageBox(GetSafeHwnd(), question, kConfirmCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  SaveAsBitmap(name, 2);
}
