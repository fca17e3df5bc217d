// The floating commentary window of the page frames: made on the first commentary push
// (0x0A08), handed every push, closed again when a push it was made for brings nothing.
#include "app/mainframe/MainFrame.h"
#include "core/connections/QevComm.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "datastore/local/LiveComment.h"
#include "frames/DataSideServices.h"
#include "frames/KPChildFrame.h"
#include "tools/common/KPFloatWnd.h"

namespace {
constexpr UINT kCommentWindowTemplate = 465;
constexpr UINT kCommentaryPageCommand = 28512;
constexpr UINT kCommentarySettingsPage = 10161;

CKPFloatWnd*& CommentWindow() {
  static CKPFloatWnd* s_pWindow = nullptr;
  return s_pWindow;
}

void InstallCommentHooks() {
  FloatWndHooks& hooks = GetFloatWndHooks();
  if (hooks.openCommentaryPage) return;
  hooks.openCommentaryPage = [] {
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_COMMAND, kCommentaryPageCommand, 0);
  };
  hooks.openSettings = [] {
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->OpenSystemSettings(kCommentarySettingsPage);
  };
  hooks.categoryName = [](WORD wCategory, CString& strName) {
    // Category captions come with the quote connection the terminal opened first.
    CCommConnection* pQuotes = GetCommDataManager() ? GetCommDataManager()->GetConnection(CONNECTION_QUOTES) : nullptr;
    if (!pQuotes || !pQuotes->GetHandle()) return FALSE;
    ReadRealtimeCommentServers(strName, wCategory, nullptr, nullptr);
    return TRUE;
  };
  // The info browse dialog is not part of the terminal yet: a cut item opens the commentary
  // page, which lists the full items.
  hooks.showInBrowser = [](const BYTE*, int, int) {
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_COMMAND, kCommentaryPageCommand, 0);
  };
}
// The front box of the modal loops that run: a shown, enabled window whose owner is disabled (a
// message box of a modal dialog stands over that dialog), topmost ones aside: they stand over
// the commentary window anyway.
HWND FrontModalBox(HWND hWnd) {
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h == hWnd || !::IsWindowVisible(h) || !::IsWindowEnabled(h)) continue;
    if (::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOPMOST) continue;
    const HWND hOwner = ::GetWindow(h, GW_OWNER);
    if (hOwner && !::IsWindowEnabled(hOwner)) return h;
  }
  return nullptr;
}

// Brings the commentary window over the program's windows without taking the activation (the
// focus stays with what the user types in, the keyboard wizard stays open). While a modal box
// runs (its owner disabled) the window stays under the box, also when the window itself was
// clicked active meanwhile: a box hidden under it would leave the program deaf to every click.
void RaiseCommentWindow(CWnd* pWindow) {
  const HWND hWnd = pWindow->GetSafeHwnd();
  if (!hWnd) return;
  const HWND hOwner = ::GetWindow(hWnd, GW_OWNER);
  constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (!hOwner || ::IsWindowEnabled(hOwner)) {
    ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, kFlags);
    return;
  }
  if (::GetWindowLong(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ::SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, kFlags);
  const HWND hBox = FrontModalBox(hWnd);
  ::SetWindowPos(hWnd, hBox ? hBox : HWND_TOP, 0, 0, 0, 0, kFlags);
}

}  // namespace

CKPFloatWnd* GetCommentWindow() { return CommentWindow(); }

void CDataSideServices::PlaceCommentaryForModal(BOOL bModal) {
  CKPFloatWnd* pWindow = CommentWindow();
  if (!pWindow || !pWindow->GetSafeHwnd()) return;
  // The box is shown after its owner is disabled: a window that is no longer topmost stays
  // under it once it comes up active.
  if (bModal)
    pWindow->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  else
    RaiseCommentWindow(pWindow);
}

void CDataSideServices::ShowCommentary(CWnd* pOwner, CommNotify* pNotify) {
  if (!pNotify || !pNotify->data || pNotify->total < 2) return;
  InstallCommentHooks();
  const HWND hFocus = ::GetFocus();
  BOOL bCreated = FALSE;
  CKPFloatWnd*& pWindow = CommentWindow();
  if (!pWindow) {
    // The category may be unwanted or commentary off: nothing is made for it.
    pWindow = new CKPFloatWnd(kCommentWindowTemplate, pOwner, &CommentWindow());
    if (!pWindow->Create(kCommentWindowTemplate, pOwner)) {
      delete pWindow;
      pWindow = nullptr;
      return;
    }
    bCreated = TRUE;
  }
  CKPFloatWnd* pShown = pWindow;
  if (pShown->OnCommentAnswer(pNotify->data, int(pNotify->total)) != 1) {
    if (bCreated) pShown->SendMessage(WM_CLOSE);
  } else {
    pShown->ShowWindow(pShown->IsIconic() ? SW_RESTORE : SW_SHOWNOACTIVATE);
    RaiseCommentWindow(pShown);
  }
  if (hFocus && ::IsWindow(hFocus)) ::SetFocus(hFocus);
}
