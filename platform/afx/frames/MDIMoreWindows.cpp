// The window menu's last item when more document windows are open than it lists: a box with
// every document window of the MDI client by title, the active one chosen; OK or a double
// click on a title answers that window, Cancel none.
#include <algorithm>
#include <vector>

#include "platform/afx/frames/MDIFrameWnd.h"
#include "platform/controls/basic/MDIClient.h"
#include "platform/dialogs/CommonDialogKit.h"

namespace {

constexpr int kIdList = 100;

struct ChooseState {
  std::vector<HWND> windows;
  HWND hWndActive = nullptr;
  HWND hWndChosen = nullptr;
};

INT_PTR CALLBACK ChooseProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* st = QDialogObject<ChooseState>(hDlg, message, lParam);
  switch (message) {
    case WM_INITDIALOG: {
      HWND hList = commdlg::Add(hDlg, "ListBox", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kIdList,
                                7, 7, 186, 100);
      for (HWND h : st->windows) {
        char title[256] = "";
        ::GetWindowText(h, title, int(sizeof title));
        ::SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
      }
      int nActive = 0;
      for (size_t i = 0; i < st->windows.size(); ++i)
        if (st->windows[i] == st->hWndActive) nActive = int(i);
      ::SendMessage(hList, LB_SETCURSEL, WPARAM(nActive), 0);
      commdlg::OkCancel(hDlg, 38, 114);
      ::SetFocus(hList);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kIdList:
          if (HIWORD(wParam) != LBN_DBLCLK) return FALSE;
          [[fallthrough]];
        case IDOK: {
          LRESULT nSel = ::SendDlgItemMessage(hDlg, kIdList, LB_GETCURSEL, 0, 0);
          if (nSel >= 0 && size_t(nSel) < st->windows.size()) st->hWndChosen = st->windows[size_t(nSel)];
          ::EndDialog(hDlg, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          ::EndDialog(hDlg, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

HWND QChooseMDIChild(HWND hWndFrame, HWND hWndMDIClient) {
  ChooseState st;
  // In the order of their ids, as the window menu lists them.
  for (HWND h = ::GetWindow(hWndMDIClient, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::IsWindowVisible(h)) st.windows.push_back(h);
  std::sort(st.windows.begin(), st.windows.end(), [](HWND a, HWND b) { return ::GetDlgCtrlID(a) < ::GetDlgCtrlID(b); });
  st.hWndActive = reinterpret_cast<HWND>(::SendMessage(hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  if (st.windows.empty()) return nullptr;
  // 选择窗口
  if (commdlg::Run("\xD1\xA1\xD4\xF1\xB4\xB0\xBF\xDA", 200, 134, hWndFrame, ChooseProc, &st) != IDOK) return nullptr;
  return ::IsWindow(st.hWndChosen) ? st.hWndChosen : nullptr;
}
