/*
 * Swaps the plain push buttons among a window's direct children for CQevShadeButton objects and
 * takes them back out. SubclassChildren walks the siblings, SubclassChild decides and creates, and
 * m_map, keyed by window handle, owns each object until UnsubclassAll or the destructor deletes
 * it.
 */
#include "controls/buttons/ShadeButtonSubclasser.h"

#include "controls/buttons/QevShadeButton.h"

CShadeButtonSubclasser::~CShadeButtonSubclasser() {
  // Buttons whose windows went with their parent are only objects now.
  for (auto& [hwnd, button] : m_map) {
    // Deleting a CWnd that is still attached destroys its window, so a live button gets its old
    // window procedure back first.
    if (button->m_hWnd && ::IsWindow(button->m_hWnd)) button->UnsubclassWindow();
    delete button;
  }
  m_map.clear();
}

CQevShadeButton* CShadeButtonSubclasser::Lookup(HWND hButton) const {
  auto it = m_map.find(hButton);
  return it == m_map.end() ? nullptr : it->second;
}

void CShadeButtonSubclasser::SubclassChildren(HWND hParent) {
  for (HWND child = ::GetTopWindow(hParent); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!(::GetWindowLong(child, GWL_STYLE) & WS_CHILD)) continue;
    char cls[65] = "";
    ::GetClassName(child, cls, sizeof cls);
    if (strcmp(cls, "#32770") == 0) continue;  // a nested dialog skins its own buttons
    SubclassChild(child, cls);
  }
}

BOOL CShadeButtonSubclasser::SubclassChild(HWND hButton, LPCSTR lpszClassName) {
  // A window that already has a permanent CWnd cannot be attached to a second one, so such buttons
  // keep the object they have.
  if (!hButton || CWnd::FromHandlePermanent(hButton) || m_map.count(hButton)) return FALSE;
  char cls[65] = "";
  if (!lpszClassName) {
    ::GetClassName(hButton, cls, sizeof cls);
    lpszClassName = cls;
  }
  if (strcasecmp(lpszClassName, "Button") != 0) return FALSE;
  DWORD style = static_cast<DWORD>(::GetWindowLong(hButton, GWL_STYLE));
  DWORD type = style & 0x0F;
  if ((type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_USERBUTTON) || (style & BS_FLAT)) return FALSE;
  auto* button = new CQevShadeButton;
  if (!button->SubclassButton(hButton)) {
    delete button;
    return FALSE;
  }
  m_map[hButton] = button;
  return TRUE;
}

void CShadeButtonSubclasser::UnsubclassAll(HWND hParent) {
  if (m_map.empty() || !hParent) return;
  for (HWND child = ::GetTopWindow(hParent); child;) {
    // The next sibling is read before the button is detached and deleted.
    HWND next = ::GetWindow(child, GW_HWNDNEXT);
    auto it = m_map.find(child);
    if ((::GetWindowLong(child, GWL_STYLE) & WS_CHILD) && it != m_map.end()) {
      CQevShadeButton* button = it->second;
      button->UnsubclassWindow();
      m_map.erase(it);
      delete button;
    }
    child = next;
  }
}
