/*
 * Holds what the Gann tools share: splitting their rectangle into title and work area, caching a
 * layout, zooming, panning by mouse and painting the title. Each drawing goes through DrawIn,
 * which splits the rectangle and calls RebuildLayout only when m_bLayoutValid is clear. A change
 * of area or zoom clears that flag, while a drag changes just the pan and redraws. A tool must
 * therefore build its layout without the pan and add it when drawing.
 */
#include "platform/platform.h"
#include "studies/GannTools.h"

#include <algorithm>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

IMPLEMENT_DYNAMIC(CDrawGannBase, CKPDrawObj)

namespace {
constexpr int kTitleHeight = 20;
// Zoom counts in tenths: 5 is half size, 10 full size, 20 double.
constexpr int kZoomMin = 5;
constexpr int kZoomMax = 20;
constexpr int kZoomDefault = 10;
// The display options of the tools.
constexpr short kColourBack = 4;     // "背景"
constexpr short kColourText = 5;     // "固定文本"
constexpr short kColourLine = 18;    // "竖线"
constexpr short kFontTitle = 2013;   // "图元顶部标题"

// The fallback also serves when there is no public data object at all. Values are COLORREFs with
// red in the lowest byte, so 0x000080 is a dark red.
COLORREF DisplayColour(short id, COLORREF fallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(id, fallback) : fallback;
}
}  // namespace

CFont* GetGannDisplayFont(short id) {
  CPublicData* pData = GetPublicData();
  FontItem* pItem = pData ? pData->FindListEntry(id) : nullptr;
  return pItem ? pItem->font : nullptr;
}

COLORREF GetGannDisplayColour(short id, COLORREF fallback) { return DisplayColour(id, fallback); }

CDrawGannBase::CDrawGannBase()
    : m_crText(DisplayColour(kColourText, 0xE5E5E5)),
      m_crBack(DisplayColour(kColourBack, 0x000000)),
      m_crLine(DisplayColour(kColourLine, 0x000080)) {
  SYSTEMTIME st{};
  ::GetLocalTime(&st);
  // The date is packed as year, month and day digits: day 21 of month 3 ends in 0321.
  m_nStartDate = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

// The small font belongs to this object.
CDrawGannBase::~CDrawGannBase() { delete m_pSmallFont; }

CFont* CDrawGannBase::ReplaceSmallFont(CFont* pFont) {
  // Takes ownership of the new font. It must not be the one already held, which is deleted here,
  // and the old one must not be selected in a device context at this moment.
  delete m_pSmallFont;
  m_pSmallFont = pFont;
  return pFont;
}

// ---- Layout ----

void CDrawGannBase::SplitRect(const RECT& rect) {
  m_rcCurrent = rect;
  m_rcTitle.SetRect(rect.left, rect.top, rect.right, std::min<LONG>(rect.top + kTitleHeight, rect.bottom));
  CRect rcArea(rect.left, rect.top + kTitleHeight, rect.right, rect.bottom);
  // A rectangle only 12 high gives a title of 12 and an area pulled back to height 0, for which
  // RecalcLayout builds nothing.
  if (rcArea.bottom < rcArea.top) rcArea.bottom = rcArea.top;
  // The cells and rings sit where the last layout put them: a resized window needs new ones.
  if (rcArea != m_rcArea) m_bLayoutValid = 0;
  m_rcArea = rcArea;
}

CRect CDrawGannBase::GetZoomedArea() const {
  const CRect& a = m_rcArea;
  // The area grows from its top left corner: 400 by 300 at zoom 15 becomes 600 by 450.
  return CRect(a.left, a.top, (int)(a.left + a.Width() * m_nZoom * 0.1), (int)(a.top + a.Height() * m_nZoom * 0.1));
}

void CDrawGannBase::RecalcLayout() {
  // An empty area leaves the flag clear, so a later drawing with room builds the layout.
  if (m_bLayoutValid || m_rcArea.IsRectEmpty()) return;
  // Set before the call, so that a RecalcLayout from within RebuildLayout returns at once.
  m_bLayoutValid = 1;
  RebuildLayout();
}

POINT CDrawGannBase::GetOrigin() { return POINT{m_nPanX, m_nPanY}; }

void CDrawGannBase::RedrawSelf() {
  if (m_pView) m_pView->RedrawObject(this);
}

void CDrawGannBase::Zoom(BOOL bIn) {
  m_nZoom = std::clamp(m_nZoom + (bIn ? 1 : -1), kZoomMin, kZoomMax);
  m_bLayoutValid = 0;
  RecalcLayout();
  RedrawSelf();
}

void CDrawGannBase::Move(int dx, int dy, BOOL bResetPan, BOOL bResetZoom) {
  // A pan reset ignores dx and dy. Panning alone keeps the layout; only a real change of zoom
  // discards it.
  if (bResetPan) {
    m_nPanX = m_nPanY = 0;
  } else {
    m_nPanX += dx;
    m_nPanY += dy;
  }
  if (bResetZoom && m_nZoom != kZoomDefault) {
    m_nZoom = kZoomDefault;
    m_bLayoutValid = 0;
  }
  RecalcLayout();
  RedrawSelf();
}

// ---- Drawing ----

void CDrawGannBase::Draw(CDC* pDC, int) {
  if (pDC) DrawIn(pDC, m_rcCurrent);
}

void CDrawGannBase::DrawIn(CDC*, const RECT& rect) {
  // The base only prepares the layout and paints nothing; a tool calls this before its own
  // drawing.
  SplitRect(rect);
  RecalcLayout();
}

CString CDrawGannBase::GetTitleText() { return "\xBD\xAD\xB6\xF7\xB7\xD6\xCE\xF6\xB9\xA4\xBE\xDF"; }  // 江恩分析工具

void CDrawGannBase::DrawTitleStrip(CDC* pDC) {
  pDC->FillSolidRect(&m_rcTitle, m_crBack);
  CFont* pOldFont = nullptr;
  if (CFont* pFont = GetGannDisplayFont(kFontTitle)) pOldFont = pDC->SelectObject(pFont);
  // The title reads in the inverse of the background.
  const COLORREF crBack = DisplayColour(kColourBack, 0x000000);
  // XOR flips each colour bit: black gives white, 0x202020 gives 0xDFDFDF.
  const COLORREF crOld = pDC->SetTextColor(crBack ^ 0xFFFFFF);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  CRect rcText = m_rcTitle;
  rcText.left += 1;
  pDC->DrawText(GetTitleText(), &rcText, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  pDC->SetBkMode(nOldMode);
  pDC->SetTextColor(crOld);
  if (pOldFont) pDC->SelectObject(pOldFont);
  // GDI draws the dotted style only with pens of width 1.
  CPen pen(PS_DOT, 1, DisplayColour(kColourLine, 0x000080));
  CPen* pOldPen = pDC->SelectObject(&pen);
  pDC->MoveTo(m_rcTitle.left, m_rcTitle.bottom - 1);
  pDC->LineTo(m_rcTitle.right, m_rcTitle.bottom - 1);
  pDC->SelectObject(pOldPen);
}

// ---- Mouse ----

int CDrawGannBase::OnLButtonDown(UINT, int x, int y, LPARAM) {
  if (!m_rcArea.PtInRect(CPoint(x, y)) && !m_pView) return 0;
  m_ptLast = POINT{x, y};
  m_bDragging = 1;
  return 1;
}

int CDrawGannBase::OnLButtonUp(UINT, int, int, LPARAM) {
  const int bWasDragging = m_bDragging;
  m_bDragging = 0;
  // Tells the caller whether a drag was in progress.
  return bWasDragging;
}

int CDrawGannBase::OnMouseMove(UINT nFlags, int x, int y, LPARAM) {
  // The view keeps the release to itself: a move without the button ends the drag.
  if (m_bDragging && !(nFlags & MK_LBUTTON)) m_bDragging = 0;
  if (!m_bDragging || !m_pView || !m_pView->GetSafeHwnd()) return 0;
  // Adds the step since the last move, which is why m_ptLast advances each time: from (100, 100)
  // to (110, 95) the pan changes by (10, -5).
  m_nPanX += x - m_ptLast.x;
  m_nPanY += y - m_ptLast.y;
  m_ptLast = POINT{x, y};
  RedrawSelf();
  return 1;
}

int CDrawGannBase::OnLButtonDblClk(UINT, int x, int y, LPARAM) {
  // The title opens the parameters; a double click elsewhere goes to the tool's ClickAt, which
  // does nothing in the base.
  if (m_rcTitle.PtInRect(CPoint(x, y)))
    ShowParamDialog();
  else
    ClickAt(x, y);
  return 1;
}

void CDrawGannBase::ClickAt(int, int) {}

int CDrawGannBase::GetTipText(TipDialogText* pTip, POINT) {
  if (!pTip) return 0;
  pTip->strKey.Empty();
  pTip->strMessage = "\xBD\xAD\xB6\xF7\xB7\xD6\xCE\xF6\xB9\xAB\xBE\xDF";  // 江恩分析公具
  return 1;
}

int CDrawGannBase::ShowContextMenu(CViewObject*, int, int) { return -1; }
