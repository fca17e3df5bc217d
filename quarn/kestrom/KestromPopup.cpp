/*
 * Creates and places the component's popup windows and carries their questions to the program,
 * sending to the asking frame while it lives and otherwise to the main window.
 */
#include "quarn/kestrom/KestromPopup.h"

#include <algorithm>

#include "quarn/kestrom/KestromComponent.h"

namespace {
constexpr char kSongTi[] = "\xCB\xCE\xCC\xE5";  // 宋体
}  // namespace

BOOL CreateKestromPopup(CWnd* pWnd, LPCSTR pszTitle, const CRect& rc, CWnd* pParent, CFont& font) {
  const CString strClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
  if (!pWnd->CreateEx(WS_EX_DLGMODALFRAME, strClass, pszTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE, rc,
                      pParent, 0)) {
    if (!pWnd->GetSafeHwnd()) delete pWnd;
    return FALSE;
  }
  // The negative height asks for 12 units of character height, without the internal leading.
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, kSongTi);
  return TRUE;
}

CRect CentredPopupRect(HWND hParent, int cx, int cy) {
  CRect rcParent(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  if (hParent && ::IsWindow(hParent)) ::GetWindowRect(hParent, &rcParent);
  CRect rc(0, 0, cx, cy);
  // Keeps the left and top edges on screen: with a width of 420, a parent centred at x 300 gives
  // 90, and one centred at 100 gives 0 instead of -110.
  rc.OffsetRect(std::max(0, rcParent.CenterPoint().x - cx / 2), std::max(0, rcParent.CenterPoint().y - cy / 2));
  return rc;
}

// The system returns the same number for the same string, so one registration per process is
// enough.
UINT KestromCompileDataMessage() {
  static const UINT s_nMessage = ::RegisterWindowMessage("Compile Data");
  return s_nMessage;
}

HWND KestromAskedFrame(HWND hFrame) {
  if (hFrame && ::IsWindow(hFrame)) return hFrame;
  const HWND hMain = CKestromComponent::Get().GetMainWindow();
  return hMain && ::IsWindow(hMain) ? hMain : nullptr;
}

LRESULT SendKestromFrame(HWND hFrame, WPARAM wCode, LPARAM lParam) {
  const HWND hTarget = KestromAskedFrame(hFrame);
  return hTarget ? ::SendMessage(hTarget, KestromCompileDataMessage(), wCode, lParam) : 0;
}
