/*
 * Shows a stack of folder headers of which one folder is open, with either a child window or a
 * scrolling list of icons in the space left. The rectangles of headers, items and labels are
 * worked out afresh from the open folder, the header mode and the first visible item, so painting
 * and hit testing agree. PaintBar is the exception: it stores the arrow rectangles and flags that
 * HitTestEx and ScrollOne read later. A mouse press goes from OnLButtonDown through HitTestEx to a
 * tracking method, which stays in CaptureLoop until the button is released. Folder changes, item
 * clicks and renames are then sent to the owner as WM_USER + 1.
 */
#include "controls/lists/RulCoolOutBarCtrl.h"

#include <algorithm>
#include <functional>

#include "controls/res/OutBarIds.h"

IMPLEMENT_DYNCREATE(CRulCoolOutBarCtrl, CWnd)

BEGIN_MESSAGE_MAP(CRulCoolOutBarCtrl, CWnd)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
  ON_WM_RBUTTONDOWN()
  ON_MESSAGE(WM_USER + 1, OnRenameRequest)
  ON_COMMAND_RANGE(0xFF10, 0xFF1A, OnBarCommand)
END_MESSAGE_MAP()

namespace {

// While an arrow is held, CaptureLoop takes the arrow timer's messages itself and does not pass
// them on to OnTimer.
constexpr UINT kHoverTimer = 1, kArrowTimer = 2, kWobbleTimer = 3;
constexpr int kGlyphWidth = 21, kGlyphHeight = 22;
// Glyph pixels of exactly this colour are left out by DrawGlyph.
constexpr COLORREF kGlyphTransparent = RGB(214, 211, 206);

// A stock font is never deleted, and the wrapper from FromHandle is temporary, so fetch it anew
// for each use instead of keeping it.
CFont* GuiFont() { return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))); }

}  // namespace

CRulCoolOutBarCtrl::CRulCoolOutBarCtrl()
    : m_crTextColor(::GetSysColor(COLOR_WINDOW)),
      m_cr3dFace(::GetSysColor(COLOR_BTNFACE)),
      m_crLightBorder(::GetSysColor(COLOR_3DLIGHT)),
      m_crHilightBorder(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_crShadowBorder(::GetSysColor(COLOR_BTNSHADOW)),
      m_crDkShadowBorder(::GetSysColor(COLOR_3DDKSHADOW)),
      m_pBlackPen(new CPen(PS_SOLID, 1, RGB(0, 0, 0))) {}

// The pen belongs to the bar; the image lists handed to SetImageList are not deleted here.
CRulCoolOutBarCtrl::~CRulCoolOutBarCtrl() {
  m_folders.clear();
  delete m_pBlackPen;
}

// The flags are stored first so that handlers running during creation already see them. The window
// class has no background brush, since OnPaint covers the client area.
BOOL CRulCoolOutBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwFlag) {
  m_dwFlags = dwFlag;
  return CWnd::CreateEx(WS_EX_STATICEDGE, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), nullptr,
                        dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CRulCoolOutBarCtrl::AddFolder(const char* cFolderName, DWORD dwData) {
  m_folders.push_back(std::make_unique<CBarFolder>(cFolderName, dwData));
  return GetFolderCount() - 1;
}

// The child is moved to another parent only when both windows are given. It is neither placed nor
// shown here; that happens in FitChild once its folder is open.
int CRulCoolOutBarCtrl::AddFolderBar(const char* pFolder, CWnd* pSon, DWORD dwData, CWnd* pNewParent) {
  if (pSon && pNewParent) pSon->SetParent(pNewParent);
  int index = AddFolder(pFolder, dwData);
  m_folders[index]->m_pChild = pSon;
  return index;
}

// Type 1 is the small list and 2 the large one; any other type changes nothing and gives null. The
// previous list goes back to the caller, who can restore or free it.
CImageList* CRulCoolOutBarCtrl::SetImageList(CImageList* pImageList, int nImageType) {
  CImageList* previous = nullptr;
  if (nImageType == 1) previous = m_pSmallImageList, m_pSmallImageList = pImageList;
  else if (nImageType == 2) previous = m_pLargeImageList, m_pLargeImageList = pImageList;
  return previous;
}

// The list scrolls back to its first item even if the view stays the same.
void CRulCoolOutBarCtrl::SetSmallIconView(BOOL bSet) {
  m_nFirstItem = 0;
  // The negations reduce any non-zero value to one truth value, so 5 and TRUE count as the same
  // setting.
  if (!bSet == !IsSmallIconView()) return;
  if (bSet) m_dwFlags |= fSmallIcon;
  else m_dwFlags &= ~static_cast<DWORD>(fSmallIcon);
  if (::IsWindow(m_hWnd)) {
    CRect inside;
    GetInsideRect(inside);
    InvalidateRect(&inside, FALSE);
  }
}

// A negative index means the open folder; an index past the end gives null.
CWnd* CRulCoolOutBarCtrl::GetFolderChild(int nFolder) const {
  if (nFolder < 0) nFolder = m_nSelFolder;
  return nFolder < GetFolderCount() ? m_folders[nFolder]->m_pChild : nullptr;
}

DWORD CRulCoolOutBarCtrl::GetFolderData(int nFolder) const {
  if (nFolder < 0) nFolder = m_nSelFolder;
  return nFolder < GetFolderCount() ? m_folders[nFolder]->m_dwData : 0;
}

// Without an open folder the count is -1, which makes IsValidItem refuse every index.
int CRulCoolOutBarCtrl::GetItemCount() const {
  return m_nSelFolder >= 0 && m_nSelFolder < GetFolderCount() ? m_folders[m_nSelFolder]->GetItemCount() : -1;
}

BOOL CRulCoolOutBarCtrl::IsValidItem(int nIndex) const { return nIndex >= 0 && nIndex < GetItemCount(); }

void CRulCoolOutBarCtrl::SetFolderText(int nIndex, const char* cText) {
  if (nIndex >= 0 && nIndex < GetFolderCount()) m_folders[nIndex]->m_strName = cText ? cText : "";
}

// The index refers to the open folder. Null text becomes empty, and nothing is repainted here.
void CRulCoolOutBarCtrl::SetItemText(int nIndex, const char* cText) {
  if (IsValidItem(nIndex)) m_folders[m_nSelFolder]->m_items[nIndex]->strText = cText ? cText : "";
}

int CRulCoolOutBarCtrl::InsertItem(int nFolder, int nIndex, const char* cText, int nImage, DWORD dwData) {
  if (nFolder < 0 || nFolder >= GetFolderCount()) return -1;
  return m_folders[nFolder]->InsertItem(nIndex, cText, nImage, dwData);
}

// ---- geometry ----

void CRulCoolOutBarCtrl::GetFolderRect(int nFolder, CRect& rect) const {
  // Headers up to the open folder stack from the top, shifted up one pixel; the others stack from
  // the bottom. With 4 folders, height 22, folder 1 open and a client height of 400, header 1
  // spans 21 to 43, header 2 spans 356 to 378 and header 3 spans 378 to 400.
  CRect client;
  GetClientRect(&client);
  const int n = GetFolderCount(), H = m_nFolderHeight;
  int sel = m_nSelFolder;
  // With a single header the open folder is placed as if it were folder 0.
  if (!m_bAllHeaders) nFolder = sel = 0;
  rect = client;
  if (nFolder <= sel) {
    rect.top = client.top + nFolder * H - 1;
    rect.bottom = client.top + (nFolder + 1) * H - 1;
  } else {
    rect.top = client.bottom - (n - nFolder) * H;
    rect.bottom = client.bottom - (n - nFolder - 1) * H;
  }
}

// The space between the two stacks of headers. In the case of 4 folders of height 22 with folder 1
// open in 400 pixels, it runs from 43 to 356, meeting headers 1 and 2 exactly. A bar without
// folders uses its whole client area.
void CRulCoolOutBarCtrl::GetInsideRect(CRect& rect) const {
  GetClientRect(&rect);
  const int n = GetFolderCount(), H = m_nFolderHeight;
  if (n == 0) return;
  if (!m_bAllHeaders) {
    rect.top += H;
    return;
  }
  CRect client = rect;
  rect.top = client.top + (m_nSelFolder + 1) * H - 1;
  rect.bottom = client.bottom - (n - m_nSelFolder - 1) * H;
}

// A folder's own list goes before the bar's. The result can be null, which callers must allow for.
CImageList* CRulCoolOutBarCtrl::ImageListOf(int nFolder) const {
  const CBarFolder& f = *m_folders[nFolder];
  if (IsSmallIconView()) return f.m_pSmallImageList ? f.m_pSmallImageList : m_pSmallImageList;
  return f.m_pLargeImageList ? f.m_pLargeImageList : m_pLargeImageList;
}

namespace {

// A missing list or a negative image gives size zero, so the layout falls back to the text alone.
CSize IconSize(CImageList* list, int image) {
  int cx = 0, cy = 0;
  if (list && image >= 0) ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
  return CSize(cx, cy);
}

}  // namespace

// Measures with the same font and line breaking that DrawItems uses; change both together or
// labels will not fit their rectangles.
CSize CRulCoolOutBarCtrl::ItemSize(CDC* pDC, int nFolder, int nIndex) {
  const CBarFolder::CBarItem& item = *m_folders[nFolder]->m_items[nIndex];
  CSize icon = IconSize(ImageListOf(nFolder), item.iImageIndex);
  CFont* old = pDC->SelectObject(GuiFont());
  CSize size;
  if (IsSmallIconView()) {
    CRect text(0, 0, 0, 0);
    pDC->DrawText(item.strText, &text, DT_CALCRECT | DT_SINGLELINE);
    size.cx = text.Width() + m_nSmallIconLabelOffsetX + icon.cx;
    size.cy = std::max<int>(text.Height(), icon.cy);
  } else {
    CRect inside;
    GetInsideRect(inside);
    CRect text(0, 0, inside.Width(), 0);
    pDC->DrawText(item.strText, &text, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
    size.cx = std::max<int>(text.Width(), icon.cx);
    // In the large view the text wraps at the bar's width: an icon of 32, an offset of 3 and two
    // lines totalling 26 give 8 + 3 + 26 + 32 = 69.
    size.cy = 8 + m_nLargeIconLabelOffsetY + text.Height() + icon.cy;
  }
  pDC->SelectObject(old);
  return size;
}

// Adds the heights of all items before this one and takes away those scrolled off the top. With
// m_nFirstItem 2, item 2 lands at the top margin and item 1 gets a position above it. Each call
// measures the text of all these items again.
void CRulCoolOutBarCtrl::GetItemRect(int nFolder, int nIndex, CRect& rect) {
  CRect inside;
  GetInsideRect(inside);
  CClientDC dc(this);
  const int spacing = IsSmallIconView() ? m_nSmallIconSpacingY : m_nLargeIconSpacingY;
  int top = inside.top + m_nTopMargin;
  for (int i = 0; i < nIndex; ++i) top += ItemSize(&dc, nFolder, i).cy + spacing;
  for (int i = 0; i < m_nFirstItem; ++i) top -= ItemSize(&dc, nFolder, i).cy + spacing;
  CSize size = ItemSize(&dc, nFolder, nIndex);
  if (IsSmallIconView()) rect.SetRect(inside.left + m_nLeftMargin, top, inside.left + m_nLeftMargin + size.cx, top + size.cy);
  else rect.SetRect(inside.left, top, inside.right, top + size.cy);
}

void CRulCoolOutBarCtrl::GetIconRect(int nFolder, int nIndex, CRect& rect) {
  CRect item;
  GetItemRect(nFolder, nIndex, item);
  CSize icon = IconSize(ImageListOf(nFolder), m_folders[nFolder]->m_items[nIndex]->iImageIndex);
  // The right edge is the left edge plus the icon's width, so rounding at the centre cannot change
  // the size.
  if (IsSmallIconView()) rect.SetRect(item.left + 2, item.top, item.left + 2 + icon.cx, item.top + icon.cy);
  else rect.SetRect(item.CenterPoint().x - icon.cx / 2, item.top, item.CenterPoint().x - icon.cx / 2 + icon.cx, item.top + icon.cy);
}

// The large view wraps the text at the item's width, which equals the width ItemSize used, so both
// find the same height.
void CRulCoolOutBarCtrl::GetLabelRect(int nFolder, int nIndex, CRect& rect) {
  CRect item;
  GetItemRect(nFolder, nIndex, item);
  CSize icon = IconSize(ImageListOf(nFolder), m_folders[nFolder]->m_items[nIndex]->iImageIndex);
  if (IsSmallIconView()) {
    rect.SetRect(item.left + icon.cx + m_nSmallIconLabelOffsetX, item.top, item.right, item.bottom);
  } else {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GuiFont());
    CRect text(0, 0, item.Width(), 0);
    dc.DrawText(m_folders[nFolder]->m_items[nIndex]->strText, &text, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
    dc.SelectObject(old);
    int left = item.CenterPoint().x - text.Width() / 2;
    int top = item.top + icon.cy + m_nLargeIconLabelOffsetY;
    rect.SetRect(left, top, left + text.Width(), top + text.Height());
  }
}

// The order matters: arrows lie over the items and the glyph lies within its header, so the upper
// thing is tested first. nIndex is a folder for headers and glyphs, an item for items and -1
// otherwise.
int CRulCoolOutBarCtrl::HitTestEx(const CPoint& point, int& nIndex) {
  nIndex = -1;
  if (m_bUpArrow && m_rcUpArrow.PtInRect(point)) return htUpScroll;
  if (m_bDownArrow && m_rcDownArrow.PtInRect(point)) return htDownScroll;
  for (int i = 0; i < GetFolderCount(); ++i) {
    if (!m_bAllHeaders && i != m_nSelFolder) continue;
    CRect header;
    GetFolderRect(i, header);
    // A header with right edge 200 and top 21 has its 14 by 14 glyph area at 179 to 193 across and
    // 26 to 40 down.
    CRect glyph(header.right - 21, header.top + 5, header.right - 7, header.top + 19);
    if (glyph.PtInRect(point)) {
      nIndex = i;
      return htGlyph;
    }
    if (header.PtInRect(point)) {
      nIndex = i;
      return htFolder;
    }
  }
  // An open folder with a child window has no items to hit.
  if (GetFolderCount() == 0 || m_folders[m_nSelFolder]->m_pChild) return htNothing;
  CRect inside;
  GetInsideRect(inside);
  for (int i = m_nFirstItem; i < GetItemCount(); ++i) {
    CRect item;
    GetItemRect(m_nSelFolder, i, item);
    if (item.top > inside.bottom) break;
    bool hit;
    if (IsSmallIconView()) {
      hit = item.PtInRect(point) != FALSE;
    } else {
      CRect icon, label;
      GetIconRect(m_nSelFolder, i, icon);
      GetLabelRect(m_nSelFolder, i, label);
      // In the large view the empty space beside icon and label does not count as the item.
      hit = icon.PtInRect(point) || label.PtInRect(point);
    }
    // The part of an item that sticks out of the open area must not react, since headers may lie
    // there.
    if (hit && inside.PtInRect(point)) {
      nIndex = i;
      return htItem;
    }
  }
  return htNothing;
}

// ---- painting ----

BOOL CRulCoolOutBarCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// Everything is drawn into a bitmap and copied in one step, which avoids flicker. The bitmap is at
// least 1 by 1 so that a collapsed bar still has a usable one.
void CRulCoolOutBarCtrl::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
  CBitmap* old = mem.SelectObject(&bitmap);
  PaintBar(&mem);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  // Outlines that were showing are drawn again over the fresh image.
  int folder = m_nLastFolderHighlighted, item = m_nLastItemHighlighted;
  // Forgetting the old indices first keeps the highlight methods from erasing outlines that the
  // fresh image no longer contains.
  m_nLastFolderHighlighted = m_nLastItemHighlighted = -1;
  if (folder >= 0) HighlightFolder(folder);
  if (item >= 0) HighlightItem(item, m_bPressedHighlight);
}

void CRulCoolOutBarCtrl::PaintBar(CDC* pDC) {
  CRect inside;
  GetInsideRect(inside);
  const int n = GetFolderCount();
  // A child window covers the open area, so it is filled only when there is none.
  if (n == 0 || !m_folders[m_nSelFolder]->m_pChild) pDC->FillSolidRect(&inside, m_crBackGroundColor);
  for (int i = 0; i < n; ++i) {
    if (!m_bAllHeaders && i != m_nSelFolder) continue;
    CRect header;
    GetFolderRect(i, header);
    DrawFolder(pDC, i, header, FALSE);
  }
  // Cleared before the early return, so a folder with a child window keeps no arrows from the
  // folder shown before.
  m_bUpArrow = m_bDownArrow = false;
  if (n == 0 || m_folders[m_nSelFolder]->m_pChild) return;
  DrawItems(pDC, m_nSelFolder, inside);
  const int side = ::GetSystemMetrics(SM_CXVSCROLL);
  // The arrows keep 5 pixels from the edges: with a right edge of 200 and a side of 17 they span
  // 178 to 195.
  m_rcUpArrow.SetRect(inside.right - 5 - side, inside.top + 5, inside.right - 5, inside.top + 5 + side);
  m_rcDownArrow.SetRect(inside.right - 5 - side, inside.bottom - 5 - side, inside.right - 5, inside.bottom - 5);
  m_bUpArrow = m_nFirstItem > 0;
  if (GetItemCount() > 0) {
    CRect last;
    GetItemRect(m_nSelFolder, GetItemCount() - 1, last);
    // The down arrow shows only while the last item ends below the open area; ScrollOne relies on
    // this flag to stop.
    m_bDownArrow = last.bottom > inside.bottom;
  }
  if (m_bUpArrow)
    pDC->DrawFrameControl(&m_rcUpArrow, DFC_SCROLL, DFCS_SCROLLUP | (m_bUpPressed ? DFCS_PUSHED : 0));
  if (m_bDownArrow)
    pDC->DrawFrameControl(&m_rcDownArrow, DFC_SCROLL, DFCS_SCROLLDOWN | (m_bDownPressed ? DFCS_PUSHED : 0));
}

// The clip, font and colours set here are undone together by RestoreDC. Items start at the first
// visible one and stop at the first that begins below the area.
void CRulCoolOutBarCtrl::DrawItems(CDC* pDC, int nFolder, const CRect& inside) {
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&inside);
  pDC->SelectObject(GuiFont());
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crTextColor);
  CImageList* list = ImageListOf(nFolder);
  const CBarFolder& f = *m_folders[nFolder];
  for (int i = m_nFirstItem; i < f.GetItemCount(); ++i) {
    CRect item, icon, label;
    GetItemRect(nFolder, i, item);
    if (item.top > inside.bottom) break;
    GetIconRect(nFolder, i, icon);
    GetLabelRect(nFolder, i, label);
    if (list && f.m_items[i]->iImageIndex >= 0) list->Draw(pDC, f.m_items[i]->iImageIndex, icon.TopLeft(), ILD_NORMAL);
    UINT format = IsSmallIconView() ? (DT_SINGLELINE | DT_VCENTER | DT_LEFT) : (DT_CENTER | DT_WORDBREAK);
    pDC->DrawText(f.m_items[i]->strText, &label, format);
  }
  pDC->RestoreDC(saved);
}

void CRulCoolOutBarCtrl::DrawFolder(CDC* pDC, int nFolder, CRect rect, BOOL bPressed) {
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_SCROLLBAR));
  CPen line(PS_SOLID, 1, m_crBackGroundColor1);
  CPen* oldPen = pDC->SelectObject(&line);
  pDC->MoveTo(rect.left, rect.top);
  pDC->LineTo(rect.right, rect.top);
  pDC->SelectObject(oldPen);
  if (!bPressed) {
    pDC->Draw3dRect(&rect, m_crHilightBorder, m_crLightBorder);
  } else {
    pDC->Draw3dRect(&rect, m_crDkShadowBorder, m_crLightBorder);
    // A pressed header gets a second, inner frame so that it looks sunken.
    CRect in = rect;
    in.DeflateRect(1, 1);
    pDC->Draw3dRect(&in, m_crHilightBorder, m_cr3dFace);
  }
  CFont* oldFont = pDC->SelectObject(GuiFont());
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  pDC->DrawText(m_folders[nFolder]->m_strName, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  pDC->SetBkMode(oldMode);
  pDC->SelectObject(oldFont);
  // Drawn last so that a long folder name cannot cover the glyph.
  DrawGlyph(pDC, rect);
}

// Draws a bitmap with holes by way of a one-bit mask; if the bitmap does not load, the header
// simply has no glyph.
void CRulCoolOutBarCtrl::DrawGlyph(CDC* pDC, const CRect& header) {
  CBitmap glyph;
  if (!glyph.LoadBitmap(m_bAllHeaders ? IDB_OUTBAR_ALL_HEADERS : IDB_OUTBAR_ONE_HEADER)) return;
  const int x = header.right - kGlyphWidth, y = header.top;
  CDC image, mask;
  image.CreateCompatibleDC(pDC);
  mask.CreateCompatibleDC(pDC);
  CBitmap maskBitmap;
  maskBitmap.CreateBitmap(kGlyphWidth, kGlyphHeight, 1, 1, nullptr);
  CBitmap* oldImage = image.SelectObject(&glyph);
  CBitmap* oldMask = mask.SelectObject(&maskBitmap);
  // The mask is white where the glyph is transparent; the image is black there.
  image.SetBkColor(kGlyphTransparent);
  // Copying colour to one bit turns pixels equal to the source's background colour white and all
  // others black.
  mask.BitBlt(0, 0, kGlyphWidth, kGlyphHeight, &image, 0, 0, SRCCOPY);
  image.SetBkColor(RGB(0, 0, 0));
  image.SetTextColor(RGB(255, 255, 255));
  // With these colours the mask's white becomes black and its black becomes white, so the AND
  // blackens the transparent pixels and keeps the rest.
  image.BitBlt(0, 0, kGlyphWidth, kGlyphHeight, &mask, 0, 0, SRCAND);
  COLORREF oldBk = pDC->SetBkColor(RGB(255, 255, 255));
  COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
  // The AND cuts a black hole in the header where the glyph goes, then the OR fills it; black
  // pixels around the glyph leave the header unchanged.
  pDC->BitBlt(x, y, kGlyphWidth, kGlyphHeight, &mask, 0, 0, SRCAND);
  pDC->BitBlt(x, y, kGlyphWidth, kGlyphHeight, &image, 0, 0, SRCPAINT);
  pDC->SetBkColor(oldBk);
  pDC->SetTextColor(oldText);
  image.SelectObject(oldImage);
  mask.SelectObject(oldMask);
}

// Draws straight to the window. The erased box is one pixel larger on each side than the icon,
// enough for the offsets of at most one pixel that OnTimer passes.
void CRulCoolOutBarCtrl::DrawAnimItem(int xOffset, int yOffset, int nIndex) {
  if (!IsValidItem(nIndex)) return;
  CImageList* list = ImageListOf(m_nSelFolder);
  int image = m_folders[m_nSelFolder]->m_items[nIndex]->iImageIndex;
  if (!list || image < 0) return;
  CRect icon, inside;
  GetIconRect(m_nSelFolder, nIndex, icon);
  GetInsideRect(inside);
  if (icon.top > inside.bottom || icon.bottom < inside.top) return;
  CClientDC dc(this);
  dc.IntersectClipRect(&inside);
  CRect box = icon;
  box.InflateRect(1, 1);
  dc.FillSolidRect(&box, m_crBackGroundColor);
  list->Draw(&dc, image, CPoint(icon.left + xOffset, icon.top + yOffset), ILD_NORMAL);
}

// ---- outlines ----

void CRulCoolOutBarCtrl::HighlightFolder(int nFolder) {
  // While a child window has the focus, outlines are neither drawn nor removed and the remembered
  // index stays as it is.
  CWnd* focus = GetFocus();
  if (focus && IsChild(focus)) return;
  CClientDC dc(this);
  if (m_nLastFolderHighlighted >= 0 && m_nLastFolderHighlighted < GetFolderCount()) {
    CRect old;
    GetFolderRect(m_nLastFolderHighlighted, old);
    dc.Draw3dRect(&old, m_crHilightBorder, m_cr3dFace);
  }
  m_nLastFolderHighlighted = nFolder;
  if (nFolder >= 0 && nFolder < GetFolderCount()) {
    CRect rc;
    GetFolderRect(nFolder, rc);
    dc.Draw3dRect(&rc, m_crHilightBorder, m_crShadowBorder);
  }
}

// An index of -1 only removes the present outline. The frame runs one pixel outside the icon, so
// it can be erased with the background colour without touching the image.
void CRulCoolOutBarCtrl::HighlightItem(int nIndex, bool bPressed) {
  CWnd* focus = GetFocus();
  if (focus && IsChild(focus)) return;
  CClientDC dc(this);
  CRect inside;
  GetInsideRect(inside);
  dc.IntersectClipRect(&inside);
  if (IsValidItem(m_nLastItemHighlighted)) {
    CRect old;
    GetIconRect(m_nSelFolder, m_nLastItemHighlighted, old);
    old.InflateRect(1, 1);
    dc.Draw3dRect(&old, m_crBackGroundColor, m_crBackGroundColor);
  }
  m_nLastItemHighlighted = nIndex;
  m_bPressedHighlight = bPressed;
  if (!IsValidItem(nIndex)) return;
  // The index has been recorded by now even though this item gets no outline.
  if ((m_dwFlags & fSelHighlight) && nIndex == m_nAnimatedItem && m_nSelAnimCount > 0) return;
  CRect icon;
  GetIconRect(m_nSelFolder, nIndex, icon);
  icon.InflateRect(1, 1);
  // Swapping the dark and light edges makes the icon look pressed.
  if (bPressed) dc.Draw3dRect(&icon, m_crDkShadowBorder, m_cr3dFace);
  else dc.Draw3dRect(&icon, m_cr3dFace, m_crDkShadowBorder);
}

// Outlines are redrawn only when the folder or item under the pointer changes, which avoids
// flicker while it moves within one.
void CRulCoolOutBarCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  int index;
  int hit = HitTestEx(point, index);
  if (hit != htFolder && m_nLastFolderHighlighted >= 0) HighlightFolder(-1);
  if (hit != htItem && m_nLastItemHighlighted >= 0) HighlightItem(-1);
  if (hit == htFolder && index != m_nLastFolderHighlighted) {
    HighlightFolder(index);
    // No mouse move arrives once the pointer has left the window, so a timer checks every 100 ms
    // and removes the outline.
    SetTimer(kHoverTimer, 100, nullptr);
  } else if (hit == htItem && index != m_nLastItemHighlighted) {
    HighlightItem(index);
    SetTimer(kHoverTimer, 100, nullptr);
  }
  CWnd::OnMouseMove(nFlags, point);
}

void CRulCoolOutBarCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kHoverTimer) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(pt)) {
      HighlightFolder(-1);
      HighlightItem(-1);
      KillTimer(kHoverTimer);
    }
  } else if (nIDEvent == kWobbleTimer && m_nAnimatedItem >= 0) {
    // The counter runs from 0 to 10 and then to -1, a cycle of 12 ticks. Ticks 0 to 3 draw the
    // icon at the four offsets, the last being its resting place, and it stands still for the
    // other 8.
    if (++m_nSelAnimTiming > 10) m_nSelAnimTiming = -1;
    static const POINT offsets[] = {{-1, 1}, {0, 0}, {1, 1}, {0, 0}};
    if (m_nSelAnimTiming >= 0 && m_nSelAnimTiming < 4)
      DrawAnimItem(offsets[m_nSelAnimTiming].x, offsets[m_nSelAnimTiming].y, m_nAnimatedItem);
  }
  CWnd::OnTimer(nIDEvent);
}

// ---- folders ----

void CRulCoolOutBarCtrl::FitChild() {
  // Must follow each change of the open folder, the header mode or the window size, since nothing
  // else keeps the child in the open area.
  if (GetFolderCount() == 0) return;
  if (CWnd* child = m_folders[m_nSelFolder]->m_pChild) {
    CRect inside;
    GetInsideRect(inside);
    child->MoveWindow(&inside);
    child->ShowWindow(SW_SHOW);
  }
}

// The message is sent, so the owner's handler has finished when this returns and may already have
// changed the bar.
void CRulCoolOutBarCtrl::NotifyOwner(WPARAM wParam, LPARAM lParam) {
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  if (owner) owner->SendMessage(WM_USER + 1, wParam, lParam);
}

// Makes nFolder the open folder for the moment so that the geometry and painting methods work for
// it, and hands its open area back in inside. The former folder must be put back at the end, so do
// not add a return in between.
void CRulCoolOutBarCtrl::PaintFolderArea(CDC* pDC, int nFolder, CRect& inside) {
  const int sel = m_nSelFolder;
  m_nSelFolder = nFolder;
  GetInsideRect(inside);
  CWnd* child = m_folders[nFolder]->m_pChild;
  if (child && ::IsWindow(child->m_hWnd)) {
    // The child paints itself into an off-screen copy, shown for the moment if it was hidden.
    const bool hidden = !child->IsWindowVisible();
    // A child that was not open may still have the size of an earlier layout.
    child->MoveWindow(&inside, FALSE);
    if (hidden) child->ShowWindow(SW_SHOWNA);
    CDC childDC;
    childDC.CreateCompatibleDC(pDC);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pDC, std::max(1, inside.Width()), std::max(1, inside.Height()));
    CBitmap* old = childDC.SelectObject(&bitmap);
    // This fill shows wherever the child paints nothing into the copy.
    childDC.FillSolidRect(0, 0, inside.Width(), inside.Height(), m_crBackGroundColor);
    child->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(childDC.m_hDC));
    child->SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(childDC.m_hDC));
    pDC->BitBlt(inside.left, inside.top, inside.Width(), inside.Height(), &childDC, 0, 0, SRCCOPY);
    childDC.SelectObject(old);
    if (hidden) child->ShowWindow(SW_HIDE);
  } else {
    PaintBar(pDC);
  }
  m_nSelFolder = sel;
}

void CRulCoolOutBarCtrl::AnimateFolderChange(int nFrom, int nTo) {
  // The headers between the two folders slide as one group, one header height per frame: the
  // lower-numbered folder's area stays in place above the group, the other one's moves with it.
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  const int cx = std::max(1, client.Width()), cy = std::max(1, client.Height());
  const int lower = std::min(nFrom, nTo), upper = std::max(nFrom, nTo);
  CDC lowerDC, upperDC, mem;
  CBitmap lowerBitmap, upperBitmap, bitmap;
  lowerDC.CreateCompatibleDC(&dc);
  upperDC.CreateCompatibleDC(&dc);
  mem.CreateCompatibleDC(&dc);
  lowerBitmap.CreateCompatibleBitmap(&dc, cx, cy);
  upperBitmap.CreateCompatibleBitmap(&dc, cx, cy);
  bitmap.CreateCompatibleBitmap(&dc, cx, cy);
  CBitmap* oldLower = lowerDC.SelectObject(&lowerBitmap);
  CBitmap* oldUpper = upperDC.SelectObject(&upperBitmap);
  CBitmap* old = mem.SelectObject(&bitmap);
  CRect lowerInside, upperInside;
  // Both areas are rendered once before the loop; the frames then only copy parts of them.
  PaintFolderArea(&lowerDC, lower, lowerInside);
  PaintFolderArea(&upperDC, upper, upperInside);
  const int groupHeight = (upper - lower) * m_nFolderHeight;
  // With 4 folders of height 22 in 400 pixels, going from 0 to 2 gives a group height of 44, a top
  // position of 21 and a bottom position of 378 - 44 = 334. The group moves up from 334 towards
  // 21.
  const int topPos = lowerInside.top, bottomPos = upperInside.bottom - groupHeight;
  const int start = nTo > nFrom ? bottomPos : topPos, end = nTo > nFrom ? topPos : bottomPos;
  const int step = nTo > nFrom ? -m_nFolderHeight : m_nFolderHeight;
  // In that case the frames run from 312 down to 26, 14 in all. The end position is not drawn here
  // but by the repaint SetSelFolder asks for. The thread sleeps between frames, so no input is
  // handled meanwhile.
  for (int y = start + step; step < 0 ? y > end : y < end; y += step) {
    // Supplies the headers outside the moving group; the two areas and the group are laid over it.
    PaintBar(&mem);
    mem.BitBlt(client.left, topPos, client.Width(), y - topPos, &lowerDC, client.left, topPos, SRCCOPY);
    for (int k = lower + 1; k <= upper; ++k) {
      const int top = y + (k - lower - 1) * m_nFolderHeight;
      DrawFolder(&mem, k, CRect(client.left, top, client.right, top + m_nFolderHeight), FALSE);
    }
    // The upper folder's area follows directly below the group, showing its top part and cut off
    // at its lower edge.
    const int below = y + groupHeight;
    if (upperInside.bottom > below)
      mem.BitBlt(client.left, below, client.Width(), upperInside.bottom - below, &upperDC, client.left,
                 upperInside.top, SRCCOPY);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    ::Sleep(static_cast<DWORD>(m_nAnimationTickCount));
  }
  // The bitmaps are destroyed before the device contexts, and GDI does not delete a bitmap that is
  // still selected.
  lowerDC.SelectObject(oldLower);
  upperDC.SelectObject(oldUpper);
  mem.SelectObject(old);
}

void CRulCoolOutBarCtrl::SetSelFolder(int nFolder) {
  if (nFolder < 0 || nFolder >= GetFolderCount()) return;
  // Only the open folder's child shows: one that showed itself while another folder was open
  // (a component's window made visible) would stay over the folder opened now.
  for (int i = 0; i < GetFolderCount(); ++i) {
    CWnd* child = m_folders[size_t(i)]->m_pChild;
    // Choosing the open folder again hides its child too; FitChild then shows it anew.
    if (child && ::IsWindow(child->m_hWnd) && (i != nFolder || i == m_nSelFolder)) child->ShowWindow(SW_HIDE);
  }
  // Has to run before m_nSelFolder changes, because PaintBar draws the frames from the old state.
  if (nFolder != m_nSelFolder && (m_dwFlags & fAnimation) && m_nAnimationTickCount >= 0 && ::IsWindow(m_hWnd) &&
      m_bAllHeaders)
    AnimateFolderChange(m_nSelFolder, nFolder);
  m_nSelFolder = nFolder;
  // The scroll position and the item indices belong to the old folder and would point at wrong
  // items in the new one.
  m_nFirstItem = 0;
  m_nAnimatedItem = -1;
  m_nLastItemHighlighted = -1;
  FitChild();
  // The owner is told even if the same folder was chosen again, and by then the child is already
  // in place.
  NotifyOwner(NM_FOLDERCHANGE, nFolder);
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CRulCoolOutBarCtrl::ToggleAllFolders(int nFolder) {
  // The folder clicked is opened first, as only the open one stays visible with a single header.
  // In that mode nFolder is not used.
  if (m_bAllHeaders && nFolder != m_nSelFolder) SetSelFolder(nFolder);
  m_bAllHeaders = !m_bAllHeaders;
  FitChild();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

// ---- mouse ----

void CRulCoolOutBarCtrl::CaptureLoop(const std::function<bool(const MSG&)>& onMouse) {
  // Runs until the callback returns true, the left button is released or the capture is lost; in
  // the last case the callback gets no final call. Other messages are dispatched so that painting
  // goes on.
  SetCapture();
  MSG msg;
  while (GetCapture() == this && ::GetMessage(&msg, nullptr, 0, 0)) {
    const bool ownTimer = msg.message == WM_TIMER && msg.hwnd == m_hWnd && msg.wParam == kArrowTimer;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP || ownTimer) {
      // The capture is released before the callback, which may open another folder or call the
      // owner.
      if (msg.message == WM_LBUTTONUP) ReleaseCapture();
      if (onMouse(msg) || msg.message == WM_LBUTTONUP) break;
    } else if (msg.message == WM_KEYDOWN) {
      // Keys other than Escape are swallowed while the button is held.
      if (msg.wParam == VK_ESCAPE) ::DispatchMessage(&msg);
    } else {
      ::DispatchMessage(&msg);
    }
  }
  if (GetCapture() == this) ReleaseCapture();
}

namespace {

// The coordinates are signed: under capture the pointer may be left of or above the window, and a
// low word of 0xFFFB must be read as -5.
CPoint PointOf(const MSG& msg) { return CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)); }

}  // namespace

void CRulCoolOutBarCtrl::TrackHeader(int nFolder) {
  CRect header;
  GetFolderRect(nFolder, header);
  auto draw = [&](BOOL pressed) {
    CClientDC dc(this);
    DrawFolder(&dc, nFolder, header, pressed);
  };
  draw(TRUE);
  bool pressed = true;
  CaptureLoop([&](const MSG& msg) {
    CPoint pt = PointOf(msg);
    if (msg.message == WM_MOUSEMOVE) {
      bool inside = header.PtInRect(pt) != FALSE;
      // Redraws only when the pointer crosses the header's edge.
      if (inside != pressed) draw(pressed = inside);
      return false;
    }
    int index;
    int hit = HitTestEx(pt, index);
    draw(FALSE);
    // The header under the pointer at release counts, which need not be the one pressed.
    if (hit == htFolder && index != m_nSelFolder) SetSelFolder(index);
    return true;
  });
}

// The item counts as clicked only if the button is released over it; moving off and back again
// switches the pressed outline.
void CRulCoolOutBarCtrl::TrackItem(int nIndex) {
  HighlightItem(nIndex, true);
  CaptureLoop([&](const MSG& msg) {
    int index;
    bool on = HitTestEx(PointOf(msg), index) == htItem && index == nIndex;
    if (msg.message == WM_MOUSEMOVE) {
      HighlightItem(on ? nIndex : -1, on);
      return false;
    }
    if (!on) {
      HighlightItem(-1);
      return true;
    }
    // The item animated so far is drawn at its resting place before the index moves on, or it
    // could stay shifted by a pixel.
    if (m_nSelAnimCount > 0 && IsValidItem(m_nAnimatedItem)) DrawAnimItem(0, 0, m_nAnimatedItem);
    int previous = m_nAnimatedItem;
    m_nAnimatedItem = nIndex;
    if ((m_dwFlags & fSelHighlight) && previous != nIndex) Invalidate(FALSE);
    HighlightItem(nIndex, false);
    // Sent last, when the bar's own state is complete, because the owner may open another folder
    // in reply.
    NotifyOwner(NM_OB_ITEMCLICK, nIndex);
    return true;
  });
}

// Moves by one item and answers false at either end.
bool CRulCoolOutBarCtrl::ScrollOne(bool bUp) {
  if (bUp) {
    if (m_nFirstItem <= 0) return false;
    --m_nFirstItem;
  } else {
    if (!m_bDownArrow || m_nFirstItem >= GetItemCount() - 1) return false;
    ++m_nFirstItem;
  }
  CRect inside;
  GetInsideRect(inside);
  InvalidateRect(&inside, FALSE);
  // Paints at once, since PaintBar sets the down arrow flag that the next step tests.
  UpdateWindow();
  return true;
}

void CRulCoolOutBarCtrl::TrackArrow(int nCode) {
  const bool up = nCode == htUpScroll;
  // A copy, because each repaint during the loop sets the member rectangles again.
  const CRect arrow = up ? m_rcUpArrow : m_rcDownArrow;
  // PaintBar reads this flag to draw the arrow pushed in, so changing it needs a redraw.
  bool& pressed = up ? m_bUpPressed : m_bDownPressed;
  auto redrawArrow = [&] {
    InvalidateRect(&arrow, FALSE);
    UpdateWindow();
  };
  pressed = true;
  m_bLooping = true;
  redrawArrow();
  // Scrolls one item every 300 ms while the button is held on the arrow. Release over the arrow
  // adds one more step, so a click shorter than that moves exactly one item.
  SetTimer(kArrowTimer, 300, nullptr);
  CaptureLoop([&](const MSG& msg) {
    if (msg.message == WM_TIMER) {
      if (pressed) ScrollOne(up);
      return false;
    }
    bool on = arrow.PtInRect(PointOf(msg)) != FALSE;
    if (msg.message == WM_LBUTTONUP) {
      if (on) ScrollOne(up);
      return true;
    }
    if (on != pressed) {
      pressed = on;
      redrawArrow();
    }
    return false;
  });
  KillTimer(kArrowTimer);
  m_bLooping = false;
  m_bUpPressed = m_bDownPressed = false;
  // The arrows cannot be hit until the repaint requested below has worked out which of them are
  // needed.
  m_bUpArrow = m_bDownArrow = false;
  CRect inside;
  GetInsideRect(inside);
  InvalidateRect(&inside, FALSE);
}

void CRulCoolOutBarCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  // Taking the focus from a child window also lets the outlines appear again.
  if (GetFocus() != this) SetFocus();
  int index;
  switch (HitTestEx(point, index)) {
    case htGlyph: ToggleAllFolders(index); break;
    case htFolder: TrackHeader(index); break;
    case htItem: TrackItem(index); break;
    case htUpScroll:
    case htDownScroll: TrackArrow(HitTestEx(point, index)); break;
    default: CWnd::OnLButtonDown(nFlags, point);
  }
}

BOOL CRulCoolOutBarCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  int index;
  // TRUE ends the handling without setting a cursor, so the present shape stays over a header.
  if (HitTestEx(pt, index) == htFolder) return TRUE;
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CRulCoolOutBarCtrl::OnSize(UINT nType, int cx, int cy) {
  // The arrow rectangles belong to the old size and must not be hit before the next paint.
  m_bUpArrow = m_bDownArrow = false;
  CWnd::OnSize(nType, cx, cy);
  FitChild();
}

void CRulCoolOutBarCtrl::BuildContextMenu(CMenu& menu) const {
  menu.CreatePopupMenu();
  UINT open = MF_STRING;
  // Opening makes no sense for the folder already open or while only one header is shown.
  if (m_nLastRightIndex == m_nSelFolder || !m_bAllHeaders) open |= MF_GRAYED;
  menu.AppendMenu(open, kCmdOpen, "\xB4\xF2\xBF\xAA");  // 打开
  menu.AppendMenu(MF_STRING, kCmdToggle,
                  m_bAllHeaders ? "\xD7\xEE\xB4\xF3\xBB\xAF"  // 最大化
                                : "\xBB\xB9\xD4\xAD");        // 还原
}

void CRulCoolOutBarCtrl::OnRButtonDown(UINT, CPoint point) {
  // Kept in members because the chosen command arrives later, in OnBarCommand, without a position.
  m_nLastRightHit = HitTestEx(point, m_nLastRightIndex);
  CMenu menu;
  BuildContextMenu(menu);
  CPoint screen;
  ::GetCursorPos(&screen);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// An index of -1, from a click that hit nothing, is ignored by SetSelFolder, while toggling still
// changes the header mode. Other commands of the mapped range go on to the owner.
void CRulCoolOutBarCtrl::OnBarCommand(UINT nID) {
  if (nID == kCmdOpen) {
    SetSelFolder(m_nLastRightIndex);
  } else if (nID == kCmdToggle) {
    ToggleAllFolders(m_nLastRightIndex);
  } else {
    CWnd* owner = GetOwner();
    if (!owner) owner = GetParent();
    if (owner) owner->SendMessage(WM_COMMAND, nID);
  }
}

// Takes the edit window's text as the new name of a folder or of an item in the open folder. The
// editor's control id serves as the index, so whoever creates the editor must set it that way.
LRESULT CRulCoolOutBarCtrl::OnRenameRequest(WPARAM wParam, LPARAM lParam) {
  if (wParam != NM_OB_ONLABELENDEDIT && wParam != NM_OB_ONGROUPENDEDIT) return 0;
  CWnd* editor = reinterpret_cast<CWnd*>(lParam);
  if (!editor || !::IsWindow(editor->m_hWnd)) return 0;
  CString text;
  editor->GetWindowText(text);
  OUTBAR_INFO info{static_cast<int>(editor->GetDlgCtrlID()), text};
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  // The owner can refuse the new name by answering zero. The structure is valid only during this
  // call.
  if (!owner || !owner->SendMessage(WM_USER + 1, wParam, reinterpret_cast<LPARAM>(&info))) return 0;
  if (wParam == NM_OB_ONGROUPENDEDIT) {
    // The text stored is the one read from the editor; an index out of range leaves all names
    // unchanged.
    SetFolderText(info.index, text);
    CRect header;
    GetFolderRect(info.index, header);
    InvalidateRect(&header, FALSE);
  } else {
    SetItemText(info.index, text);
    CRect inside;
    GetInsideRect(inside);
    InvalidateRect(&inside, FALSE);
  }
  return 0;
}
