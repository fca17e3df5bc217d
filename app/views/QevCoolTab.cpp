/*
 * Keeps a row of tabs as text and data, draws it and reports clicks to the parent by posted
 * messages. Positions are not stored: GetTabRects measures the texts again for both OnPaint and
 * HitTest, so a click lands on the tab that was drawn there. The selection is an index, so
 * inserting must shift it along with the tabs. Changes to the tabs only invalidate the window, and
 * the next paint redraws the whole bar.
 */
#include "app/views/QevCoolTab.h"

#include "app/mainframe/RegisteredMessages.h"

IMPLEMENT_DYNAMIC(CQevCoolTab, CWnd)

BEGIN_MESSAGE_MAP(CQevCoolTab, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

namespace {
// This is the total for a tab, not for each side: a text 40 pixels wide makes a 56-pixel tab, and
// centring leaves 8 on either side.
constexpr int kTabPadding = 16;  // pixels beside a tab's text
constexpr COLORREF kBarFace = RGB(0, 0, 0);
constexpr COLORREF kTabText = RGB(192, 192, 192);
constexpr COLORREF kSelectedFace = RGB(64, 64, 64);
constexpr COLORREF kSelectedText = RGB(255, 255, 0);
constexpr COLORREF kTabLine = RGB(128, 0, 0);
}  // namespace

CQevCoolTab::CQevCoolTab() = default;

CQevCoolTab::CQevCoolTab(DWORD dwValue) : m_dwValue(dwValue) {}

CQevCoolTab::~CQevCoolTab() {
  // Destroyed here, while the object is still a CQevCoolTab, so that messages sent during
  // destruction still find this class's handlers.
  if (m_hWnd) DestroyWindow();
}

// Just the low 16 bits of the flags reach the window style. The bar starts with an empty
// rectangle, so it shows nothing until the parent sizes it, and the caller becomes the owner of
// the returned object.
CQevCoolTab* CQevCoolTab::CreateTabBar(CWnd* pParent, DWORD dwFlags) {
  auto* pBar = new CQevCoolTab;
  if (!pBar->Create(nullptr, "", WS_CHILD | WS_VISIBLE | (dwFlags & 0xFFFF), CRect(0, 0, 0, 0), pParent, 0)) {
    delete pBar;
    return nullptr;
  }
  return pBar;
}

int CQevCoolTab::InsertItem(UINT nMask, int nIndex, LPCSTR lpszText, int nImage) {
  return InsertItem(nMask, nIndex, lpszText, nImage, 0, 0);
}

int CQevCoolTab::InsertItem(UINT nMask, int nIndex, LPCSTR lpszText, int nImage, DWORD_PTR dwData, int nValue) {
  // A negative index appends as well as one past the end.
  if (nIndex < 0 || nIndex > m_Items.GetSize()) nIndex = int(m_Items.GetSize());
  Item item;
  item.text = lpszText ? lpszText : "";
  item.mask = nMask;
  item.image = nImage;
  // Without the mask bit the value passed in is dropped and the tab holds 0, which
  // FindItemByData(0) would then match.
  item.data = (nMask & COOLTAB_PARAM) ? dwData : 0;
  item.value = nValue;
  m_Items.InsertAt(nIndex, item);
  // Keeps the same tab selected: with tab 2 selected, an insert at 1 makes it tab 3. A selection
  // of -1 is below each valid index and stays.
  if (m_nCurSel >= nIndex) ++m_nCurSel;
  if (m_hWnd) Invalidate();
  return nIndex;
}

int CQevCoolTab::GetItemCount() const { return int(m_Items.GetSize()); }

BOOL CQevCoolTab::DeleteItem(int nIndex) {
  if (nIndex < 0 || nIndex >= m_Items.GetSize()) return FALSE;
  m_Items.RemoveAt(nIndex);
  if (m_nCurSel >= m_Items.GetSize() || m_nCurSel == nIndex) m_nCurSel = -1;
  else if (m_nCurSel > nIndex) --m_nCurSel;
  if (m_hWnd) Invalidate();
  return TRUE;
}

void CQevCoolTab::DeleteAllItems() {
  m_Items.RemoveAll();
  m_nCurSel = -1;
  m_nFirstVisible = 0;
  if (m_hWnd) Invalidate();
}

BOOL CQevCoolTab::GetItem(int nIndex, CString* pText, DWORD_PTR* pData) const {
  if (nIndex < 0 || nIndex >= m_Items.GetSize()) return FALSE;
  if (pText) *pText = m_Items[nIndex].text;
  if (pData) *pData = m_Items[nIndex].data;
  return TRUE;
}

BOOL CQevCoolTab::SetItem(int nIndex, LPCSTR lpszText) {
  if (nIndex < 0 || nIndex >= m_Items.GetSize()) return FALSE;
  m_Items[nIndex].text = lpszText ? lpszText : "";
  if (m_hWnd) Invalidate();
  return TRUE;
}

DWORD_PTR CQevCoolTab::GetItemData(int nIndex) const {
  // GetItem leaves its outputs untouched for a bad index, so this 0 is the answer then.
  DWORD_PTR data = 0;
  GetItem(nIndex, nullptr, &data);
  return data;
}

CString CQevCoolTab::GetItemText(int nIndex) const {
  CString text;
  GetItem(nIndex, &text, nullptr);
  return text;
}

UINT CQevCoolTab::GetItemMask(int nIndex) const {
  return nIndex >= 0 && nIndex < m_Items.GetSize() ? m_Items[nIndex].mask : 0;
}

int CQevCoolTab::FindItemByData(DWORD_PTR dwData) const {
  for (int i = 0; i < m_Items.GetSize(); ++i)
    if (m_Items[i].data == dwData) return i;
  return -1;
}

// Posts no notice to the parent; that is left to the mouse handlers. An answer of -1 can also mean
// that the change succeeded and no tab was selected before.
int CQevCoolTab::SetCurSel(int nIndex, BOOL bForce) {
  if (nIndex < 0 || nIndex >= m_Items.GetSize()) return -1;
  if (nIndex == m_nCurSel && !bForce) return -1;
  const int nOld = m_nCurSel;
  m_nCurSel = nIndex;
  // GetTabRects gives tabs before m_nFirstVisible no width, so the start moves back to make the
  // selected one visible.
  if (m_nFirstVisible > nIndex) m_nFirstVisible = nIndex;
  if (m_hWnd) Invalidate();
  return nOld;
}

void CQevCoolTab::RefreshFont() {
  if (m_hWnd) Invalidate();
}

// Looked up at each use and not cached, which is why RefreshFont needs no more than a repaint.
CFont* CQevCoolTab::BarFont() {
  CWnd* pParent = GetParent();
  CFont* pFont = pParent ? pParent->GetFont() : nullptr;
  return pFont ? pFont : CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT)));
}

int CQevCoolTab::TextHeight() {
  // Without a window there is no DC to measure with; 12 matches the 16 (12 + 4) that CalcTabSize
  // answers in the same case.
  if (!m_hWnd) return 12;
  CClientDC dc(this);
  CFont* pOld = dc.SelectObject(BarFont());
  const int nHeight = dc.GetTextExtent("A").cy;
  dc.SelectObject(pOld);
  return nHeight;
}

CSize CQevCoolTab::CalcTabSize() {
  const int nRow = m_hWnd ? TextHeight() + 4 : 16;
  return CSize(0, m_pLinkedBar ? 2 * nRow : nRow);
}

void CQevCoolTab::GetIdealRect(CRect* pRect) {
  if (!pRect) return;
  pRect->SetRectEmpty();
  if (m_Items.GetSize() + GetFixedTabCount() < 1) return;
  int nWidth = 0;
  if (m_hWnd) {
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(BarFont());
    for (int i = 0; i < m_Items.GetSize(); ++i) nWidth += dc.GetTextExtent(m_Items[i].text).cx + kTabPadding;
    dc.SelectObject(pOld);
  }
  // Integer arithmetic: a text height of 12 gives 72 / 5 = 14.
  pRect->SetRect(0, 0, nWidth, TextHeight() * 6 / 5);
}

void CQevCoolTab::GetTabRects(CArray<CRect, const CRect&>& rects) {
  rects.RemoveAll();
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  CFont* pOld = dc.SelectObject(BarFont());
  int x = 0;
  for (int i = 0; i < m_Items.GetSize(); ++i) {
    int nWidth = dc.GetTextExtent(m_Items[i].text).cx + kTabPadding;
    // A hidden tab still gets a rectangle, an empty one, so that rectangle i belongs to tab i.
    if (i < m_nFirstVisible) nWidth = 0;
    rects.Add(CRect(x, 0, x + nWidth, client.bottom));
    x += nWidth;
  }
  dc.SelectObject(pOld);
}

int CQevCoolTab::HitTest(CPoint point) {
  CArray<CRect, const CRect&> rects;
  GetTabRects(rects);
  for (int i = 0; i < rects.GetSize(); ++i)
    if (!rects[i].IsRectEmpty() && rects[i].PtInRect(point)) return i;
  return -1;
}

// OnPaint fills the whole client area, so erasing first would only cause flicker.
BOOL CQevCoolTab::OnEraseBkgnd(CDC*) { return TRUE; }

void CQevCoolTab::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kBarFace);
  CArray<CRect, const CRect&> rects;
  GetTabRects(rects);
  CFont* pOld = dc.SelectObject(BarFont());
  dc.SetBkMode(TRANSPARENT);
  CPen line(PS_SOLID, 1, kTabLine);
  CPen* pOldPen = dc.SelectObject(&line);
  for (int i = 0; i < rects.GetSize(); ++i) {
    CRect rect = rects[i];
    if (rect.IsRectEmpty()) continue;
    if (i == m_nCurSel) dc.FillSolidRect(&rect, kSelectedFace);
    dc.SetTextColor(i == m_nCurSel ? kSelectedText : kTabText);
    CString text = m_Items[i].text;
    if (m_Items[i].mask & COOLTAB_MENU) text += "\xA1\xF8";  // ↑: the tab opens a menu
    dc.DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.MoveTo(rect.right - 1, rect.top);
    dc.LineTo(rect.right - 1, rect.bottom);
  }
  // Drawn after the tabs, because the selected tab's fill would cover it.
  dc.MoveTo(client.left, client.top);
  dc.LineTo(client.right, client.top);
  // The pen must leave the DC before its object is destroyed at the end of the function.
  dc.SelectObject(pOldPen);
  dc.SelectObject(pOld);
}

void CQevCoolTab::OnLButtonDown(UINT, CPoint point) {
  const int nTab = HitTest(point);
  if (nTab < 0) return;
  const int nOld = m_nCurSel;
  // A menu tab opens its menu on every click; an ordinary one only when it changes.
  if (nTab == nOld && !(GetItemMask(nTab) & COOLTAB_MENU)) return;
  SetCurSel(nTab, TRUE);
  // The record is a member because the message is posted: the parent reads it after this handler
  // has returned, so the bar must still exist then.
  m_Notice = {nOld, this};
  if (CWnd* pParent = GetParent()) pParent->PostMessage(g_nMsgTabChangeActive, WPARAM(nTab), LPARAM(&m_Notice));
}

void CQevCoolTab::OnRButtonUp(UINT, CPoint point) {
  const int nTab = HitTest(point);
  if (nTab < 0) return;
  // A right click leaves the selection alone: wParam names the tab under the pointer, the code the
  // tab that is selected.
  m_Notice = {m_nCurSel, this};
  if (CWnd* pParent = GetParent()) pParent->PostMessage(g_nMsgTabRButtonUp, WPARAM(nTab), LPARAM(&m_Notice));
}
