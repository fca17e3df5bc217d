#include "app/views/QevCoolTab.h"

IMPLEMENT_DYNAMIC(CQevCoolTab, CWnd)

CQevCoolTab::CQevCoolTab() = default;

CQevCoolTab::~CQevCoolTab() {
  if (m_hWnd) DestroyWindow();
}

CQevCoolTab* CQevCoolTab::CreateTabBar(CWnd* pParent, DWORD dwFlags) {
  auto* pBar = new CQevCoolTab;
  if (!pBar->Create(nullptr, "", WS_CHILD | WS_VISIBLE | (dwFlags & 0xFFFF), CRect(0, 0, 0, 0), pParent, 0)) {
    delete pBar;
    return nullptr;
  }
  return pBar;
}

int CQevCoolTab::InsertItem(UINT, int nIndex, LPCSTR lpszText, int) {
  if (nIndex < 0 || nIndex > m_Items.GetSize()) nIndex = int(m_Items.GetSize());
  m_Items.InsertAt(nIndex, CString(lpszText ? lpszText : ""));
  return nIndex;
}

int CQevCoolTab::GetItemCount() const { return int(m_Items.GetSize()); }

BOOL CQevCoolTab::DeleteItem(int nIndex) {
  if (nIndex < 0 || nIndex >= m_Items.GetSize()) return FALSE;
  m_Items.RemoveAt(nIndex);
  if (m_nCurSel >= m_Items.GetSize() || m_nCurSel == nIndex) m_nCurSel = -1;
  else if (m_nCurSel > nIndex) --m_nCurSel;
  return TRUE;
}

int CQevCoolTab::SetCurSel(int nIndex, BOOL bForce) {
  if (nIndex < 0 || nIndex >= m_Items.GetSize()) return -1;
  if (nIndex == m_nCurSel && !bForce) return -1;
  const int nOld = m_nCurSel;
  m_nCurSel = nIndex;
  if (m_hWnd) Invalidate();
  return nOld;
}

CSize CQevCoolTab::CalcTabSize() {
  int nRow = 16;
  if (m_hWnd) {
    CClientDC dc(this);
    CFont* pOld = nullptr;
    if (CWnd* pParent = GetParent())
      if (CFont* pFont = pParent->GetFont()) pOld = dc.SelectObject(pFont);
    nRow = dc.GetTextExtent("A").cy + 4;
    if (pOld) dc.SelectObject(pOld);
  }
  return CSize(0, m_pLinkedBar ? 2 * nRow : nRow);
}
