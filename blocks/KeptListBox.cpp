/*
 * Mirrors the strings and data of a list box by following its messages. PreSubclassWindow reads
 * what the control already holds, WindowProc repeats successful changes on m_items, and KeptItems
 * gives the copy out only while its size equals the control's count. A change that cannot be
 * followed sets m_bLost until the list is emptied.
 */
#include "blocks/KeptListBox.h"

#include <algorithm>

const std::vector<CKeptListBox::Item>* CKeptListBox::KeptItems() const {
  if (!m_bStrings || m_bLost || !m_hWnd || static_cast<int>(m_items.size()) != GetCount()) return nullptr;
  return &m_items;
}

void CKeptListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  // Items the control held before it was attached are read once.
  m_items.clear();
  m_bLost = false;
  const DWORD dwStyle = GetStyle();
  m_bStrings = !(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (dwStyle & LBS_HASSTRINGS);
  if (!m_bStrings) return;
  const int n = GetCount();
  // GetCount answers -1 on failure, which must not become a huge size.
  m_items.resize(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    GetText(i, m_items[size_t(i)].text);
    m_items[size_t(i)].data = GetItemData(i);
  }
}

LRESULT CKeptListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The control acts first: its result tells whether the change succeeded and, for an added
  // string, where it landed, which a sorted list decides itself.
  const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      if (r >= 0 && static_cast<size_t>(r) <= m_items.size())
        m_items.insert(m_items.begin() + r, Item{lParam ? reinterpret_cast<LPCSTR>(lParam) : "", 0});
      else if (r >= 0)
        m_bLost = true;
      break;
    case LB_DELETESTRING:
      if (r != LB_ERR && wParam < m_items.size()) m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(wParam));
      break;
    case LB_SETITEMDATA:
      if (r != LB_ERR && wParam < m_items.size()) m_items[wParam].data = static_cast<DWORD_PTR>(lParam);
      break;
    case LB_RESETCONTENT:
      m_items.clear();
      m_bLost = false;
      break;
    case WM_DESTROY:
      m_items.clear();
      break;
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE:
      if (r != LB_ERR) m_bLost = true;
      break;
  }
  return r;
}
