/*
 * Draws a report list and its header by hand, cell by cell. The list subclasses its own header
 * window when it is attached or created and lets it go when destroyed. Each row inserted through
 * the class gets a heap block of cell records, reached through the item data, which custom drawing
 * reads back for colours, weight and image. Columns must therefore exist before rows are inserted,
 * and rows must be cleared through this class so that their blocks are released first. Both
 * controls cache system colours and read them again when Windows reports a change.
 */
#include "tools/analysis/SifListCtrl.h"

#include <cstdio>
#include <vector>

namespace {

constexpr COLORREF kTitleBlue = RGB(0, 0, 255);
constexpr COLORREF kRowLine = RGB(10, 0, 255);
// Positions in m_crSystem, tied to the order of kIndexes in CSifListCtrl::ReadSystemColours: 6 is
// COLOR_GRAYTEXT, 9 COLOR_WINDOW and 10 COLOR_WINDOWTEXT. Reordering that table means changing
// these too.
constexpr int kSysGrayText = 6, kSysWindow = 9, kSysWindowText = 10;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The header

IMPLEMENT_DYNAMIC(CSifHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CSifHeaderCtrl, CHeaderCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_SYSCOLORCHANGE()
  ON_MESSAGE(HDM_SETIMAGELIST, OnSetImageList)
  ON_MESSAGE(HDM_LAYOUT, OnLayout)
  ON_NOTIFY_REFLECT_EX(HDN_BEGINTRACKA, OnBeginTrack)
  ON_NOTIFY_REFLECT_EX(HDN_BEGINTRACKW, OnBeginTrack)
END_MESSAGE_MAP()

CSifHeaderCtrl::CSifHeaderCtrl() { ReadSystemColours(); }

void CSifHeaderCtrl::ReadSystemColours() {
  m_crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_crFace = ::GetSysColor(COLOR_BTNFACE);
  m_crText = ::GetSysColor(COLOR_BTNTEXT);
}

void CSifHeaderCtrl::OnSysColorChange() {
  CHeaderCtrl::OnSysColorChange();
  ReadSystemColours();
}

BOOL CSifHeaderCtrl::OnBeginTrack(NMHDR*, LRESULT* pResult) {
  // The columns of an option chain are laid out as pairs; resizing one would break the pairs.
  *pResult = TRUE;
  // The TRUE in pResult is what makes the header refuse the drag; this one ends the reflected
  // notification here, so the parent does not see it. m_bLocked plays no part in the refusal.
  return TRUE;
}

BOOL CSifHeaderCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_bLocked) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  return CHeaderCtrl::OnSetCursor(pWnd, nHitTest, message);
}

LRESULT CSifHeaderCtrl::OnSetImageList(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  auto hList = reinterpret_cast<HIMAGELIST>(lParam);
  m_nImageWidth = m_nImageHeight = 0;
  if (hList) ::ImageList_GetIconSize(hList, &m_nImageWidth, &m_nImageHeight);
  return result;
}

LRESULT CSifHeaderCtrl::OnLayout(WPARAM, LPARAM lParam) {
  // Default fills in the window position, so widening it any earlier would be overwritten. With a
  // border of 1 pixel, a width of 300 becomes 302.
  const LRESULT result = Default();
  auto* pLayout = reinterpret_cast<HDLAYOUT*>(lParam);
  if (m_bExtraWidth && pLayout && pLayout->pwpos) pLayout->pwpos->cx += 2 * ::GetSystemMetrics(SM_CXBORDER);
  return result;
}

// Claiming the background as erased avoids flicker, since PaintHeader fills the whole clip
// rectangle itself.
BOOL CSifHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CSifHeaderCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect rcClip(dc.m_ps.rcPaint);
  if (!m_bBuffered) {
    PaintHeader(&dc, rcClip);
    return;
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(&dc, rcClient.Width(), rcClient.Height());
  CBitmap* pOld = memory.SelectObject(&buffer);
  PaintHeader(&memory, rcClip);
  dc.BitBlt(rcClip.left, rcClip.top, rcClip.Width(), rcClip.Height(), &memory, rcClip.left, rcClip.top, SRCCOPY);
  memory.SelectObject(pOld);
}

void CSifHeaderCtrl::PaintHeader(CDC* pDC, const CRect& rcClip) {
  pDC->FillSolidRect(&rcClip, m_crFace);
  CFont* pFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  if (CWnd* pParent = GetParent())
    if (CFont* pParentFont = pParent->GetFont()) pFont = pParentFont;
  CFont* pOldFont = pDC->SelectObject(pFont);
  pDC->SetBkColor(m_crFace);
  const int nCount = GetItemCount();
  // Maps a position on screen to an item index, so the items are visited from left to right even
  // after columns were rearranged.
  std::vector<int> order(size_t(nCount > 0 ? nCount : 0));
  if (nCount > 0) GetOrderArray(order.data(), nCount);
  CImageList* pImages = GetImageList();
  int nRight = 0, nBottom = 0;
  for (int k = 0; k < nCount; ++k) {
    const int nItem = order[size_t(k)];
    CRect rcItem;
    GetItemRect(nItem, &rcItem);
    // Measured before the clip test, so the edge lines below get their place and length even when
    // only part of the header is repainted.
    nRight = rcItem.right > nRight ? rcItem.right : nRight;
    nBottom = rcItem.bottom;
    CRect rcMeet;
    if (!rcMeet.IntersectRect(&rcItem, &rcClip)) continue;
    char szText[256] = "";
    HDITEM hdi{};
    hdi.mask = HDI_FORMAT | HDI_TEXT | HDI_IMAGE | HDI_BITMAP;
    hdi.pszText = szText;
    hdi.cchTextMax = sizeof szText;
    GetItem(nItem, &hdi);
    if (hdi.fmt & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_HEADER;
      dis.CtlID = UINT(GetDlgCtrlID());
      dis.itemID = UINT(nItem);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.hwndItem = GetSafeHwnd();
      dis.hDC = pDC->GetSafeHdc();
      dis.rcItem = rcItem;
      // The bottom 3 pixels stay out of the item's room: with a bottom of 20, drawing ends above
      // 17, and the two edge lines lie on 18 and 19.
      dis.rcItem.bottom -= 3;
      DrawItem(&dis);
    } else {
      CRect rcRoom(rcItem.left + m_nMargin, rcItem.top, rcItem.right, rcItem.bottom - 3);
      if ((hdi.fmt & HDF_IMAGE) && pImages && hdi.iImage >= 0 && m_nImageWidth > 0) {
        pImages->Draw(pDC, hdi.iImage, CPoint(rcRoom.left, rcRoom.top + (rcRoom.Height() - m_nImageHeight) / 2),
                      ILD_TRANSPARENT);
        rcRoom.left += m_nImageWidth + m_nMargin;
      }
      if ((hdi.fmt & HDF_BITMAP) && hdi.hbm) {
        BITMAP bm{};
        ::GetObject(hdi.hbm, sizeof bm, &bm);
        CDC memory;
        memory.CreateCompatibleDC(pDC);
        HGDIOBJ hOld = ::SelectObject(memory.GetSafeHdc(), hdi.hbm);
        // For a right edge of 100, a bitmap 10 wide and a margin of 2, the bitmap starts at 88 and
        // the title's room ends at 86.
        const int x = rcRoom.right - bm.bmWidth - m_nMargin;
        pDC->BitBlt(x, rcRoom.top + (rcRoom.Height() - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, &memory, 0, 0,
                    SRCCOPY);
        ::SelectObject(memory.GetSafeHdc(), hOld);
        rcRoom.right = x - m_nMargin;
      }
      pDC->SetTextColor(kTitleBlue);
      pDC->SetBkMode(TRANSPARENT);
      pDC->DrawText(szText, -1, &rcRoom, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // No separator follows the last item on screen. The highlight falls on the first pixel of the
    // next item.
    if (!m_bLocked && k < nCount - 1) {
      pDC->FillSolidRect(rcItem.right - 1, rcItem.top + 2, 1, rcItem.Height() - 4, m_crShadow);
      pDC->FillSolidRect(rcItem.right, rcItem.top + 2, 1, rcItem.Height() - 4, m_crHighlight);
    }
  }
  if (nRight > 0) {
    CRect rcParent;
    if (CWnd* pParent = GetParent()) pParent->GetClientRect(&rcParent);
    const int nWidth = rcParent.Width() > nRight ? rcParent.Width() : nRight;
    pDC->FillSolidRect(0, nBottom - 2, nWidth, 1, m_crShadow);
    pDC->FillSolidRect(0, nBottom - 1, nWidth, 1, m_crHighlight);
  }
  pDC->SelectObject(pOldFont);
}

// ---------------------------------------------------------------------------------------------
// The list

IMPLEMENT_DYNAMIC(CSifListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CSifListCtrl, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_HSCROLL()
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

CSifListCtrl::CSifListCtrl() { ReadSystemColours(); }

CSifListCtrl::~CSifListCtrl() = default;

void CSifListCtrl::ReadSystemColours() {
  const int kIndexes[11] = {COLOR_BTNFACE, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_BTNFACE,
                            COLOR_BTNSHADOW, COLOR_BTNTEXT,    COLOR_GRAYTEXT,  COLOR_HIGHLIGHT,
                            COLOR_HIGHLIGHTTEXT, COLOR_WINDOW, COLOR_WINDOWTEXT};
  for (int i = 0; i < 11; ++i) m_crSystem[i] = ::GetSysColor(kIndexes[i]);
}

void CSifListCtrl::OnSysColorChange() {
  CListCtrl::OnSysColorChange();
  ReadSystemColours();
}

// Subclasses the list's header window with m_header. PreSubclassWindow serves a control that
// already exists, OnCreate one whose header appears only during creation; the flag stays 0 until
// one attempt succeeds and turns later calls into no-ops.
void CSifListCtrl::AttachHeader() {
  if (m_bHeaderAttached) return;
  HWND hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  if (hHeader && m_header.SubclassWindow(hHeader)) m_bHeaderAttached = 1;
}

void CSifListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  AttachHeader();
}

int CSifListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CListCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  AttachHeader();
  return 0;
}

// A row's records sit behind one hidden record whose reserved field holds their count, so that
// a column added after the row is never read past the row's records.
void CSifListCtrl::FreeCellStyles() {
  const int n = GetItemCount();
  for (int i = 0; i < n; ++i) {
    // The item data points at the second record of the block, but delete[] needs the address that
    // new[] returned, one record earlier. Clearing the item data afterwards keeps a second run
    // from deleting the block again.
    if (ListCellStyle* pStyles = GetCellStyles(i)) delete[] (pStyles - 1);
    CListCtrl::SetItemData(i, 0);
  }
}

int CSifListCtrl::GetCellStyleCount(int nRow) const {
  const ListCellStyle* pStyles = GetCellStyles(nRow);
  return pStyles ? pStyles[-1].reserved : 0;
}

void CSifListCtrl::OnDestroy() {
  FreeCellStyles();
  if (m_bHeaderAttached) {
    m_header.UnsubclassWindow();
    m_bHeaderAttached = 0;
  }
  CListCtrl::OnDestroy();
}

ListCellStyle* CSifListCtrl::GetCellStyles(int nRow) const {
  return reinterpret_cast<ListCellStyle*>(CListCtrl::GetItemData(nRow));
}

int CSifListCtrl::GetColumnCount() {
  return m_header.GetSafeHwnd() ? m_header.GetItemCount() : (GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0);
}

int CSifListCtrl::InsertItem(int nRow, LPCSTR pszText) {
  return InsertItemColored(nRow, pszText, m_crSystem[kSysWindowText], m_crSystem[kSysWindow]);
}

int CSifListCtrl::InsertItemColored(int nRow, LPCSTR pszText, COLORREF crText, COLORREF crBack) {
  if (nRow < 0) return -1;
  // The control answers with the index it really used, which differs from nRow when that lies past
  // the end, so the records go to nAt.
  const int nAt = CListCtrl::InsertItem(nRow, pszText);
  if (nAt < 0) return -1;
  // One record per column plus the hidden one: 15 columns allocate 16 records, the count 15 goes
  // into record 0, and the cells are records 1 to 15. Without columns one cell record is still
  // made, so that pStyles[0] exists for DrawCell.
  const int nColumns = GetColumnCount() > 0 ? GetColumnCount() : 1;
  auto* pBlock = new ListCellStyle[size_t(nColumns) + 1];
  pBlock[0].reserved = nColumns;
  for (int i = 1; i <= nColumns; ++i) {
    pBlock[i].text = crText;
    pBlock[i].background = crBack;
  }
  CListCtrl::SetItemData(nAt, reinterpret_cast<DWORD_PTR>(pBlock + 1));
  return nAt;
}

BOOL CSifListCtrl::SetItemText(int nRow, int nColumn, LPCSTR pszText) {
  if (nRow < 0 || nRow >= GetItemCount() || nColumn < 0 || nColumn >= GetColumnCount()) return FALSE;
  const BOOL bDone = CListCtrl::SetItemText(nRow, nColumn, pszText);
  InvalidateCell(nRow, nColumn);
  return bDone;
}

BOOL CSifListCtrl::SetItemFloat(int nRow, int nColumn, double dValue, int nDecimals) {
  char szFormat[16] = "%.f";
  // Builds the format first: 2 decimals give %.2f, so 3.14159 is shown as 3.14; 0 or fewer keep
  // %.f, which rounds to a whole number, 3.7 to 4.
  if (nDecimals > 0) std::snprintf(szFormat, sizeof szFormat, "%%.%df", nDecimals);
  char szText[64];
  std::snprintf(szText, sizeof szText, szFormat, dValue);
  return SetItemText(nRow, nColumn, szText);
}

BOOL CSifListCtrl::DeleteAllItems() {
  // Must come before the base call, which drops the item data and with it the only pointers to the
  // blocks.
  FreeCellStyles();
  return CListCtrl::DeleteAllItems();
}

BOOL CSifListCtrl::GetCellRect(int nRow, int nColumn, int nArea, CRect& rect) {
  const int nColumns = GetColumnCount();
  if (nRow < 0 || nRow >= GetItemCount() || nColumn < 0 || nColumn >= nColumns) return FALSE;
  if (!GetSubItemRect(nRow, nColumn, nArea, rect)) return FALSE;
  // The first sub-item's rectangle spans the whole row; its cell ends where the second begins.
  if (nColumn == 0 && nColumns >= 2) {
    CRect rcNext;
    if (GetSubItemRect(nRow, 1, nArea, rcNext)) rect.right = rcNext.left;
  }
  return TRUE;
}

// Paints at once through UpdateWindow, so each SetItemText on a visible cell costs a repaint of
// its own. A cell out of range is ignored.
void CSifListCtrl::InvalidateCell(int nRow, int nColumn) {
  CRect rc;
  if (!GetCellRect(nRow, nColumn, LVIR_BOUNDS, rc)) return;
  InvalidateRect(&rc);
  UpdateWindow();
}

void CSifListCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // The base class scrolls first, and SendMessage waits for the parent, so a handler that asks for
  // the scroll position gets the new one.
  CListCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
  CWnd* pTarget = GetParent() ? GetParent() : GetOwner();
  if (!pTarget) return;
  NMHDR nm{GetSafeHwnd(), UINT_PTR(GetDlgCtrlID()), UINT(kScrolledCode)};
  pTarget->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

void CSifListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  switch (pDraw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    // One answer serves both stages because CDRF_NOTIFYITEMDRAW and CDRF_NOTIFYSUBITEMDRAW share
    // one value: it asks first for the item stages and then for a call per cell.
    case CDDS_ITEMPREPAINT: *pResult = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      CDC* pDC = CDC::FromHandle(pDraw->nmcd.hdc);
      const int nRow = int(pDraw->nmcd.dwItemSpec), nColumn = pDraw->iSubItem;
      DrawCell(pDC, nRow, nColumn);
      // Rows count from 0, so the line falls on rows 1, 3, 5 and so on. It waits for the last
      // column, whose fill would otherwise cover part of it.
      if (nColumn == GetColumnCount() - 1 && nRow % 2 == 1) {
        // The dotted line that guides the eye along every second row, on the row's last pixel
        // line: the next row's cells would paint over a line below it.
        CRect rcRow, rcClient;
        GetItemRect(nRow, &rcRow, LVIR_BOUNDS);
        GetClientRect(&rcClient);
        for (int x = rcClient.left; x < rcClient.right; x += 2) pDC->SetPixel(x, rcRow.bottom - 1, kRowLine);
      }
      *pResult = CDRF_SKIPDEFAULT;
      return;
    }
    default: return;
  }
}

void CSifListCtrl::DrawCell(CDC* pDC, int nRow, int nColumn) {
  COLORREF crText = m_crSystem[kSysWindowText], crBack = m_crSystem[kSysWindow];
  const ListCellStyle* pStyles = GetCellStyles(nRow);
  // A column added after the row has an index at or past the row's count; it gets no record and
  // falls back to the window colours, without image or bold text.
  const ListCellStyle* pCell = pStyles && nColumn < GetCellStyleCount(nRow) ? &pStyles[nColumn] : nullptr;
  if (pCell) {
    crText = pStyles[0].enabled ? pCell->text : m_crSystem[kSysGrayText];
    crBack = pCell->background;
  }
  CRect rcCell;
  if (!GetCellRect(nRow, nColumn, LVIR_BOUNDS, rcCell)) return;
  pDC->FillSolidRect(&rcCell, crBack);
  CRect rcText = rcCell;
  CImageList* pImages = GetImageList(LVSIL_SMALL);
  if (pCell && pCell->image >= 0 && pImages) {
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(pImages->GetSafeHandle(), &cx, &cy);
    // The clip keeps an image wider than the cell from spilling into its neighbour; RestoreDC
    // lifts it again before the text is drawn.
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rcCell);
    pImages->Draw(pDC, pCell->image, CPoint(rcCell.right - cx, rcCell.top + (rcCell.Height() - cy) / 2),
                  ILD_TRANSPARENT);
    pDC->RestoreDC(nSaved);
    // With a right edge of 100, an 8-pixel image and a margin of 2, the image fills 92 to 99 and
    // the text ends at 88, after the 2 pixels taken below.
    rcText.right -= cx + m_header.m_nMargin;
  }
  rcText.right -= 2;
  pDC->FillSolidRect(&rcText, crBack);
  const CString strText = GetItemText(nRow, nColumn);
  if (strText.IsEmpty()) return;
  LVCOLUMN column{};
  column.mask = LVCF_FMT;
  GetColumn(nColumn, &column);
  UINT nAlign = DT_LEFT;
  if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) nAlign = DT_CENTER;
  if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) nAlign = DT_RIGHT;
  // Declared outside the if because the font must live until the text is drawn; pOldFont is put
  // back at the end so that the font is no longer selected when it is destroyed.
  CFont bold;
  CFont* pOldFont = nullptr;
  if (pCell && pCell->bold) {
    LOGFONT lf{};
    if (CFont* pFont = pDC->GetCurrentFont()) pFont->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
    pOldFont = pDC->SelectObject(&bold);
  }
  pDC->SetTextColor(crText);
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(strText, &rcText, nAlign | DT_VCENTER | DT_SINGLELINE);
  if (pOldFont) pDC->SelectObject(pOldFont);
}

void CSifListCtrl::OnPaint() {
  // The control paints first and validates the window, so the prompt needs a client context; a
  // CPaintDC would now have an empty update region.
  Default();
  if (GetItemCount() > 0) return;
  // An empty table says what it waits for.
  CClientDC dc(this);
  CRect rc, rcHeader;
  GetClientRect(&rc);
  if (m_header.GetSafeHwnd()) m_header.GetWindowRect(&rcHeader);
  rc.top += rcHeader.Height() + 10;
  if (rc.IsRectEmpty()) return;
  dc.FillSolidRect(&rc, m_crSystem[kSysWindow]);
  CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT))));
  dc.SetTextColor(m_crSystem[kSysWindowText]);
  dc.SetBkColor(m_crSystem[kSysWindow]);
  dc.DrawText("\xC7\xEB\xD1\xA1\xD4\xF1\xCF\xD4\xCA\xBE\xBC\xC7\xC2\xBC.", -1, &rc, DT_CENTER | DT_WORDBREAK);  // 请选择显示记录.
  dc.SelectObject(pOld);
}
