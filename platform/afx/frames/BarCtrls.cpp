// The bar control wrappers' members that do more than send one message.
#include "platform/afx/frames/BarCtrls.h"

#include "platform/afx/app/AfxState.h"
#include "platform/afx/controls/Controls.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/afx/app/WinApp.h"

// Creates the windows of four common controls and sends the messages that need a structure, a
// resource handle or an unpacked result. Creation runs from Create through CreateEx to
// CreateControl, which hands a window class name to CWnd::CreateEx; the toolbar adds one step,
// since it must learn the button structure's size before it gets bitmaps or buttons. The text
// getters of the status bar split one result into a length and a drawing type. Its draw requests
// come in through OnChildNotify.
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

namespace {

// The four CreateEx members differ only in the class name they pass here. The window gets no
// caption (the null argument), and the caller supplies the full style, as nothing is added to it.
BOOL CreateControl(CWnd* wnd, LPCSTR cls, DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return wnd->CreateEx(exStyle, cls, nullptr, style, rect, parent, id);
}

}  // namespace

// ---- CToolBarCtrl ----

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Goes through the virtual CreateEx, so a derived class that overrides CreateEx also changes
  // what Create does.
  return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CToolBarCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CreateControl(this, TOOLBARCLASSNAME, dwExStyle, dwStyle, rect, pParentWnd, nID)) return FALSE;
  // Must come before any bitmap or button is added: the control uses this size to tell which
  // TBBUTTON layout the program was built with.
  SetButtonStructSize(sizeof(TBBUTTON));
  return TRUE;
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
  // With a module handle in the first field, the second is read as a bitmap resource id.
  TBADDBITMAP ab{AfxGetResourceHandle(), nBitmapID};
  return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(&ab)));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
  // A null first field makes the second a bitmap handle instead of a resource id. A null pBitmap
  // is sent as a zero handle.
  TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(pBitmap ? static_cast<HBITMAP>(pBitmap->m_hObject) : nullptr)};
  return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(&ab)));
}

int CToolBarCtrl::AddString(UINT nStringID) {
  // The module handle in wParam makes lParam a string resource id; AddStrings sends zero there and
  // passes text instead.
  return static_cast<int>(SendMessage(TB_ADDSTRING, reinterpret_cast<WPARAM>(AfxGetResourceHandle()), nStringID));
}

CToolTipCtrl* CToolBarCtrl::GetToolTips() const {
  return static_cast<CToolTipCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS))));
}

void CToolBarCtrl::SetToolTips(CToolTipCtrl* pTip) {
  SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(pTip ? pTip->GetSafeHwnd() : nullptr));
}

void CToolBarCtrl::SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  // The structure can live on the stack because SendMessage returns only after the control has
  // handled it.
  TBSAVEPARAMS where{hKeyRoot, lpszSubKey, lpszValueName};
  // The wParam picks the direction: TRUE saves, FALSE in RestoreState loads.
  SendMessage(TB_SAVERESTORE, TRUE, reinterpret_cast<LPARAM>(&where));
}

void CToolBarCtrl::RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  TBSAVEPARAMS where{hKeyRoot, lpszSubKey, lpszValueName};
  SendMessage(TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&where));
}

// ---- CStatusBarCtrl ----

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatusBarCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, STATUSCLASSNAME, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  // The low word is the text length and the high word the drawing type. For 0x01000005 the length
  // is 5, so the buffer gets 6 characters, one for the terminating null.
  LRESULT info = SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(nPane));
  std::string buf(LOWORD(info) + 1, '\0');
  // Stored before the owner-draw return, so that a caller can tell an owner-drawn part from one
  // whose text is merely empty.
  if (pType) *pType = HIWORD(info);
  // An owner-drawn part has no text, only the owner's value.
  if (HIWORD(info) & SBT_OWNERDRAW) return CString();
  SendMessage(SB_GETTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(buf.data()));
  return CString(buf.c_str());
}

int CStatusBarCtrl::GetText(LPSTR lpszText, int nPane, int* pType) const {
  // The message carries no buffer size: lpszText must have room for GetTextLength(nPane) + 1
  // characters.
  LRESULT r = SendMessage(SB_GETTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpszText));
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}

int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  LRESULT r = SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(nPane));
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}

BOOL CStatusBarCtrl::GetBorders(int& nHorz, int& nVert, int& nSpacing) const {
  // Zeroed first, so the three outputs are 0 if the control fills in nothing.
  int b[3] = {};
  BOOL ok = GetBorders(b);
  nHorz = b[0], nVert = b[1], nSpacing = b[2];
  return ok;
}

CString CStatusBarCtrl::GetTipText(int nPane) const {
  char buf[256] = {};
  // The pane goes in the low word and the buffer size in the high word. The 256 bytes hold at most
  // 255 characters and the null.
  SendMessage(SB_GETTIPTEXT, MAKEWPARAM(nPane, sizeof buf), reinterpret_cast<LPARAM>(buf));
  return CString(buf);
}

// Draws nothing by default; a derived class overrides it to paint its owner-drawn parts.
void CStatusBarCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatusBarCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // A true result ends the handling here; everything else goes on to CWnd.
  if (AfxReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CProgressCtrl, CSliderCtrl ----

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, PROGRESS_CLASS, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  PBRANGE r{};
  // The structure brings back both limits as full ints, with no packing into 16-bit halves.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  nLower = r.iLow, nUpper = r.iHigh;
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, TRACKBAR_CLASS, dwExStyle, dwStyle, rect, pParentWnd, nID);
}
