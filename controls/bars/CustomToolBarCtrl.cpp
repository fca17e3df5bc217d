/*
 * Builds the buttons from m_commands and answers the customise dialog from the same list. The
 * owner fills m_commands before LoadToolBar, which creates one button per command and keeps the
 * TBBUTTON records; TBN_GETBUTTONINFO later hands those records back by index. FreeButtons drops
 * commands, records and bitmap together, so another load needs the commands set again. Tips,
 * button texts and clicks all go by command id.
 */
#include "controls/bars/CustomToolBarCtrl.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CCustomToolBarCtrl, CToolBarCtrl)

BEGIN_MESSAGE_MAP(CCustomToolBarCtrl, CToolBarCtrl)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnNeedTipText)
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr int kMaxTip = 79;  // the tip record's buffer holds 80 characters

CString CommandString(UINT nID) {
  CString text;
  AfxLoadString(nID, text);
  return text;
}

}  // namespace

CCustomToolBarCtrl::~CCustomToolBarCtrl() { FreeButtons(); }

CString CCustomToolBarCtrl::GetTipTextA(UINT nID) {
  CString text = CommandString(nID);
  int lineBreak = text.Find('\n');
  // The first line alone is the tip: "Save file\nSave" gives "Save file".
  if (lineBreak >= 0) text = text.Left(lineBreak);
  return text.Left(kMaxTip);
}

BOOL CCustomToolBarCtrl::CreateBar(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return Create(dwStyle, rect, pParentWnd, nID);
}

BOOL CCustomToolBarCtrl::LoadToolBar(UINT nBitmapID, int cxImage, int cyImage, int cxButton, int cyButton) {
  // The control must know the image size before AddBitmap cuts the strip into images.
  SetBitmapSize(CSize(cxImage, cyImage));
  SetButtonSize(CSize(cxButton, cyButton));
  m_bitmap.DeleteObject();
  m_bitmap.LoadBitmap(nBitmapID);
  int count = static_cast<int>(m_commands.size());
  AddBitmap(count, &m_bitmap);
  m_buttons.reset(new TBBUTTON[count]);
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = m_buttons[i];
    b = TBBUTTON{};
    // Image i belongs to command i, so the strip and m_commands must run in the same order.
    b.iBitmap = i;
    b.idCommand = static_cast<int>(m_commands[i]);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_BUTTON;
    b.iString = -1;
    AddButtons(1, &b);
    OnButtonAdded(i);
  }
  return TRUE;
}

int CCustomToolBarCtrl::OnButtonAdded(int) { return 0; }

int CCustomToolBarCtrl::HitTest(int x, int y) {
  for (int i = 0, n = GetButtonCount(); i < n; ++i) {
    CRect rc;
    TBBUTTON b{};
    if (GetItemRect(i, &rc) && rc.PtInRect(CPoint(x, y)) && GetButton(i, &b)) return b.idCommand;
  }
  return -1;
}

LRESULT CCustomToolBarCtrl::SendCommand(WPARAM wParam, LPARAM lParam) {
  CWnd* pMain = AfxGetMainWnd();
  return pMain && ::IsWindow(pMain->m_hWnd) ? pMain->SendMessage(WM_COMMAND, wParam, lParam) : 0;
}

void CCustomToolBarCtrl::FreeButtons() {
  // Runs from OnDestroy and again from the destructor, so each step must bear being repeated.
  m_buttons.reset();
  m_commands.clear();
  m_bitmap.DeleteObject();
}

void CCustomToolBarCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  // The control gets the release first, so that it completes its own click handling before the
  // command is sent from here.
  CToolBarCtrl::OnLButtonUp(nFlags, point);
  int id = HitTest(point.x, point.y);
  // The bar itself tells its parent; the main window hears of it here unless it is that parent.
  CWnd* pMain = AfxGetMainWnd();
  if (id != -1 && pMain && pMain->m_hWnd != ::GetParent(m_hWnd)) SendCommand(static_cast<WPARAM>(id), 0);
}

void CCustomToolBarCtrl::OnDestroy() {
  FreeButtons();
  CToolBarCtrl::OnDestroy();
}

BOOL CCustomToolBarCtrl::OnNeedTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  auto* info = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
  CString tip = GetTipTextA(static_cast<UINT>(pNMHDR->idFrom));
  // Leaves room for the terminator in szText, even if kMaxTip were raised.
  size_t n = std::min<size_t>(static_cast<size_t>(tip.GetLength()), sizeof info->szText - 1);
  std::memcpy(info->szText, static_cast<LPCSTR>(tip), n);
  info->szText[n] = '\0';
  info->lpszText = info->szText;
  *pResult = 0;
  return TRUE;
}

BOOL CCustomToolBarCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_NOTIFY) return CToolBarCtrl::OnChildNotify(message, wParam, lParam, pResult);
  auto* nm = reinterpret_cast<NMTOOLBAR*>(lParam);
  LRESULT result = 0;
  switch (nm->hdr.code) {
    case TBN_GETBUTTONINFO: {
      int count = static_cast<int>(m_commands.size());
      // The dialog asks for index 0, 1, 2 and so on until the result is FALSE, which an index past
      // the last command gives. m_buttons is tested too because m_commands can be filled before
      // LoadToolBar runs.
      if (nm->iItem >= 0 && nm->iItem < count && m_buttons) {
        CString text = CommandString(m_commands[nm->iItem]);
        if (nm->pszText && nm->cchText > 0) {
          size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), static_cast<size_t>(nm->cchText - 1));
          std::memcpy(nm->pszText, static_cast<LPCSTR>(text), n);
          nm->pszText[n] = '\0';
        }
        nm->tbButton = m_buttons[nm->iItem];
        result = TRUE;
      }
      break;
    }
    case TBN_BEGINDRAG:
      if (pResult) *pResult = 0;
      // FALSE lets the parent's own handling go on, unlike the cases that reach the TRUE at the
      // end.
      return FALSE;
    case TBN_ENDDRAG:
    case TBN_ENDADJUST:
    case TBN_TOOLBARCHANGE:
      break;
    case TBN_BEGINADJUST:
      SaveState(HKEY_CURRENT_USER, kStateKey, kStateValue);
      break;
    case TBN_RESET:
      RestoreState(HKEY_CURRENT_USER, kStateKey, kStateValue);
      result = TRUE;
      break;
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
      // A result of zero would forbid inserting or removing the button in the dialog.
      result = TRUE;
      break;
    case TBN_CUSTHELP:
      AfxMessageBox("Help not implemented!");
      break;
    default:
      return CToolBarCtrl::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult) *pResult = result;
  return TRUE;
}
