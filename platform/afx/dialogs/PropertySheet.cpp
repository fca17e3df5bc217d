/*
 * Runs child-dialog pages inside one parent dialog, as a tabbed sheet or a wizard. DoModal and
 * Create start from an almost empty template, and PreInitDialog calls Build, which makes the
 * pages, tab control and buttons and sizes the sheet round them. Tell sends a page a PSN_* code,
 * which its OnNotify turns into a virtual call and a numeric answer, zero raising no objection. A
 * page change asks the old page through LeaveCurrent, then the new one through Activate. While the
 * window exists, calls such as AddPage and SetTitle travel as PSM_* messages to DefWindowProc;
 * before that they change stored state.
 */
#include "platform/afx/dialogs/PropertySheet.h"

#include <algorithm>

#include "platform/controls/controls.h"
#include "platform/dialogs/DialogInternal.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

namespace {

// Pixels, not dialog units: Build uses them directly as window coordinates.
constexpr int kMargin = 7;
constexpr int kButtonW = 75, kButtonH = 23, kButtonGap = 6;

// Text may be a string or a resource number packed into the pointer. A loaded string lives in
// *keep, so the result is good only while keep is alive and unchanged. Null passes IS_INTRESOURCE,
// hence the separate test for it; it comes back as "".
LPCSTR TextOrResource(LPCSTR text, CString* keep) {
  if (text && IS_INTRESOURCE(text)) {
    keep->LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
    return keep->GetString();
  }
  return text ? text : "";
}

}  // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage() { m_psp.dwSize = sizeof m_psp; }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
  // The title flag is set only if the string loads; otherwise PageCaption falls back to the
  // window's text. pszTitle borrows m_strCaption's buffer, so changing that string later means
  // setting pszTitle again.
  if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption.GetString();
  }
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = m_lpszTemplateName;
  if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption.GetString();
  }
}

// Null when the parent window is not a CPropertySheet; PreTranslateMessage then treats the page as
// an ordinary dialog.
CPropertySheet* CPropertyPage::Sheet() const {
  return dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

void CPropertyPage::CancelToClose() {
  if (m_hWnd) ::SendMessage(::GetParent(m_hWnd), PSM_CANCELTOCLOSE, 0, 0);
}

// The flag is kept even without a window. With one, the sheet hears of it too and works out anew
// whether Apply should be enabled.
void CPropertyPage::SetModified(BOOL bChanged) {
  m_bChanged = bChanged != FALSE;
  if (m_hWnd)
    ::SendMessage(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// The sheet passes the question to its pages in order, this one included, and returns the first
// non-zero answer.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  return m_hWnd ? ::SendMessage(::GetParent(m_hWnd), PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

// FALSE becomes -1 in OnNotify, and Activate then leaves the previous page in place.
BOOL CPropertyPage::OnSetActive() {
  // The first time the page's own initialisation has filled it already.
  if (m_bFirstSetActive) m_bFirstSetActive = false;
  else UpdateData(FALSE);
  return TRUE;
}

// Moves the controls' contents into the members. If validation fails, the FALSE keeps this page
// current, since LeaveCurrent sees a non-zero answer.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// Fetches no data itself: ApplyAll has sent PSN_KILLACTIVE to the current page beforehand, and
// pages left earlier got theirs on leaving.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// For Back and Next, 0 goes to the neighbouring page, -1 stays here, and another value is the
// template id of the page to jump to.
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// A page is not a dialog of its own: OK and Cancel belong to the sheet.
void CPropertyPage::OnOK() { m_bChanged = false; }
void CPropertyPage::OnCancel() {}

// The base class gets the first chance, so a handler there can answer a PSN_* code in place of the
// virtual member. The virtuals say TRUE for "go ahead" while the notifications want 0, so most
// answers are turned round here.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CDialog::OnNotify(wParam, lParam, pResult)) return TRUE;
  auto* h = reinterpret_cast<NMHDR*>(lParam);
  LRESULT r = 0;
  switch (h->code) {
    case PSN_SETACTIVE: r = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: r = OnKillActive() ? FALSE : TRUE; break;
    // A refusal from OnApply asks the sheet to stay on its current page. A handler that wants the
    // refusing page shown instead must answer PSNRET_INVALID itself.
    case PSN_APPLY: r = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    case PSN_QUERYCANCEL: r = OnQueryCancel() ? FALSE : TRUE; break;
    case PSN_WIZBACK: r = OnWizardBack(); break;
    case PSN_WIZNEXT: r = OnWizardNext(); break;
    case PSN_WIZFINISH: r = OnWizardFinish() ? FALSE : TRUE; break;
    case PSN_HELP: SendMessage(WM_COMMAND, IDHELP); break;
    default: return FALSE;
  }
  if (pResult) *pResult = r;
  return TRUE;
}

// Keys go to the sheet, which moves among all its pages' controls and switches pages.
BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
  CPropertySheet* sheet = Sheet();
  return sheet ? sheet->PreTranslateMessage(pMsg) : CDialog::PreTranslateMessage(pMsg);
}

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet() {
  m_psh.dwSize = sizeof m_psh;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_psh.dwSize = sizeof m_psh;
  m_strCaption.LoadString(nIDCaption);
  m_psh.pszCaption = m_strCaption.GetString();
  m_psh.nStartPage = iSelectPage;
  // DoModal uses this parent; Create takes its own as an argument.
  m_pParentWnd = pParentWnd;
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_psh.dwSize = sizeof m_psh;
  m_strCaption = pszCaption ? pszCaption : "";
  m_psh.pszCaption = m_strCaption.GetString();
  m_psh.nStartPage = iSelectPage;
  m_pParentWnd = pParentWnd;
}

INT_PTR CPropertySheet::DoModal() {
  // The 100 by 60 size is provisional, as Build measures the pages and resizes the sheet. The
  // template sits in a member so that its memory outlasts the call that reads it.
  m_template = QEmptyDialogTemplate(m_strCaption.GetString(),
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN,
                                    WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, 100, 60);
  m_bModeless = false;
  // An earlier run leaves this set through Finish, so it is cleared before the sheet is shown
  // again.
  m_bEnded = false;
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), m_pParentWnd);
  INT_PTR r = CDialog::DoModal();
  // The index belongs to the windows of this run; the next one starts with no current page.
  m_nCurrent = -1;
  return r;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  // -1 stands for the default style, which includes WS_VISIBLE. A caller passing a style of its
  // own has to ask for visibility itself.
  if (dwStyle == static_cast<DWORD>(-1)) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  m_template = QEmptyDialogTemplate(m_strCaption.GetString(), dwStyle | WS_CLIPCHILDREN,
                                    dwExStyle | WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, 100, 60);
  // Makes Finish leave the dialog standing instead of ending a modal loop that does not exist.
  m_bModeless = true;
  m_bEnded = false;
  m_psh.dwFlags |= PSH_MODELESS;
  return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), pParentWnd);
}

void CPropertySheet::PreInitDialog() {
  CDialog::PreInitDialog();
  // Done here and not in OnInitDialog, so the pages and buttons do not depend on a derived
  // OnInitDialog calling the base one.
  Build();
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

CString CPropertySheet::PageCaption(CPropertyPage* page) const {
  if ((page->m_psp.dwFlags & PSP_USETITLE) && page->m_psp.pszTitle) {
    CString keep;
    // The returned string is built before keep, which may own the text, goes out of scope.
    return CString(TextOrResource(page->m_psp.pszTitle, &keep));
  }
  CString text;
  // With no title set, the tab shows the caption from the page's template. Stripping the caption
  // bar in MakePageWindow does not remove the window's text.
  if (page->m_hWnd) page->GetWindowText(text);
  return text;
}

// Makes the page's window: a hidden child of the sheet, whatever its template says.
bool CPropertySheet::MakePageWindow(CPropertyPage* page) {
  // Calling this again for a finished page costs nothing, so Activate can do it every time.
  if (page->m_hWnd) return true;
  // A new window starts over: its own initialisation fills the controls, and until it is activated
  // there is nothing in it to apply or reset.
  page->m_bFirstSetActive = true;
  page->m_bShown = false;
  BOOL ok = page->m_lpDialogTemplate ? page->CreateIndirect(page->m_lpDialogTemplate, this)
                                     : page->Create(page->m_lpszTemplateName, this);
  if (!ok || !page->m_hWnd) return false;
  // The page is as large as its template's client area; the frame its template asked for
  // (a caption, a border) goes, and the window is measured anew without it, or the old
  // frame's strip would stay unpainted at the page's top.
  CRect client;
  page->GetClientRect(&client);
  // The style changes come before SetWindowPos because Windows caches the frame; SWP_FRAMECHANGED
  // makes it work out the client area again from the new bits.
  DWORD style = page->GetStyle();
  style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_BORDER | WS_VISIBLE);
  ::SetWindowLong(page->m_hWnd, GWL_STYLE, static_cast<LONG>(style | WS_CHILD | WS_TABSTOP));
  ::SetWindowLong(page->m_hWnd, GWL_EXSTYLE,
                  static_cast<LONG>((page->GetExStyle() & ~(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE)) |
                                    WS_EX_CONTROLPARENT));
  ::SetParent(page->m_hWnd, m_hWnd);
  ::SetWindowPos(page->m_hWnd, nullptr, 0, 0, client.Width(), client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ::ShowWindow(page->m_hWnd, SW_HIDE);
  return true;
}

// The tab goes in at the page's index in m_pages, since OnNotify uses the selected tab as an index
// into that list.
void CPropertySheet::InsertTab(int index) {
  TCITEM item{};
  item.mask = TCIF_TEXT;
  CString caption = PageCaption(m_pages[index]);
  item.pszText = const_cast<LPSTR>(caption.GetString());
  m_tab.InsertItem(index, &item);
}

// The order matters: the pages give the largest size, the tab control is fitted round it, the
// buttons hang below the tab control, and the sheet is sized round both before a page is
// activated.
void CPropertySheet::Build() {
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  SIZE page{0, 0};
  for (CPropertyPage* p : m_pages) {
    if (!MakePageWindow(p)) continue;
    // MakePageWindow has taken the frame off, so the window's size is the size of the template's
    // client area.
    CRect r;
    p->GetWindowRect(&r);
    page.cx = std::max<LONG>(page.cx, r.Width());
    page.cy = std::max<LONG>(page.cy, r.Height());
  }
  // No page produced a window, as in a sheet opened empty; this keeps a usable area.
  if (page.cx == 0) page = SIZE{200, 120};
  // A wizard has the tab control too, but hidden: Activate still takes the page area from it.
  m_tab.Create(WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | (Wizard() ? 0 : WS_VISIBLE), CRect(0, 0, page.cx, page.cy),
               this, AFX_IDC_TAB_CONTROL);
  // The font comes before AdjustRect because the height of the tab strip depends on it.
  m_tab.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i]->m_hWnd) InsertTab(static_cast<int>(i));
  CRect tabRect(0, 0, page.cx, page.cy);
  // Turns the wanted page area into the whole control's rectangle, which grows past the origin to
  // the left and upwards. The offset then brings the corner to the margin: a left of -4 is moved
  // by 7 + 4 = 11 and ends at 7.
  m_tab.AdjustRect(TRUE, &tabRect);
  tabRect.OffsetRect(kMargin - tabRect.left, kMargin - tabRect.top);
  m_tab.MoveWindow(&tabRect, FALSE);

  // The buttons, right-aligned under the pages.
  std::vector<std::pair<UINT, const char*>> buttons;
  if (Wizard()) {
    buttons = {{ID_WIZBACK, "< \xC9\xCF\xD2\xBB\xB2\xBD(&B)"},  // < 上一步(&B)
               {ID_WIZNEXT, "\xCF\xC2\xD2\xBB\xB2\xBD(&N) >"},  // 下一步(&N) >
               {ID_WIZFINISH, "\xCD\xEA\xB3\xC9"},              // 完成
               {IDCANCEL, "\xC8\xA1\xCF\xFB"}};                 // 取消
  } else {
    buttons = {{IDOK, "\xC8\xB7\xB6\xA8"}, {IDCANCEL, "\xC8\xA1\xCF\xFB"}};  // 确定 取消
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({ID_APPLY_NOW, "\xD3\xA6\xD3\xC3(&A)"});  // 应用
  }
  if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({IDHELP, "\xB0\xEF\xD6\xFA"});  // 帮助
  int y = tabRect.bottom + kMargin;
  // In a wizard Next and Finish share one place: Finish shows when the page asks for it.
  int slots = static_cast<int>(buttons.size()) - (Wizard() ? 1 : 0);
  // Three slots take 3 * 75 + 2 * 6 = 237 pixels, back from the tab control's right edge. That
  // fits OK, Cancel and Apply, and equally a wizard's four buttons, two of which share a slot.
  int x = tabRect.right - slots * kButtonW - (slots - 1) * kButtonGap;
  for (auto& [id, text] : buttons) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == IDOK || id == ID_WIZNEXT ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // Apply is enabled when a page reports a change through PSM_CHANGED.
    if (id == ID_APPLY_NOW) style |= WS_DISABLED;
    if (id == ID_WIZFINISH) style &= ~WS_VISIBLE;
    // Finish must follow Next in the list: x has already moved one slot on, so going back 75 + 6
    // puts Finish exactly over Next. It does not advance x, which leaves the following slot to
    // Cancel.
    int bx = id == ID_WIZFINISH ? x - kButtonW - kButtonGap : x;
    HWND b = ::CreateWindowEx(0, WC_BUTTON, text, style, bx, y, kButtonW, kButtonH, m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (id != ID_WIZFINISH) x += kButtonW + kButtonGap;
  }
  if (Wizard()) ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZBACK), FALSE);

  // From here the rectangle is the wanted client area. AdjustWindowRectEx adds the frame, possibly
  // making left and top negative, so only the width and height are used afterwards.
  CRect client(0, 0, tabRect.right + kMargin, y + kButtonH + kMargin);
  ::AdjustWindowRectEx(&client, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  if (!m_pages.empty()) {
    // A start page out of range is pulled in: 9 with three pages opens page 2.
    int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, static_cast<int>(m_pages.size()) - 1);
    // If the start page refuses, the pages are tried from the first until one accepts. If none
    // does, m_nCurrent stays -1.
    if (!Activate(start))
      for (int i = 0; i < static_cast<int>(m_pages.size()) && !Activate(i); ++i) {
      }
  }
}

// A missing page or one without a window answers 0, so callers need no check of their own. The
// record can live on the stack because SendMessage returns only after the page has dealt with it.
LRESULT CPropertySheet::Tell(CPropertyPage* page, UINT code, LPARAM lParam) {
  if (!page || !page->m_hWnd) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = m_hWnd;
  n.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
  n.hdr.code = code;
  n.lParam = lParam;
  return page->SendMessage(WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

// Asks only: the page stays visible and current until Activate replaces it. With no current page
// there is nobody to object.
bool CPropertySheet::LeaveCurrent() {
  CPropertyPage* cur = GetActivePage();
  return !cur || !m_hWnd || Tell(cur, PSN_KILLACTIVE) == 0;
}

// Shows page index after asking it; the page may refuse (a non-zero answer).
bool CPropertySheet::Activate(int index) {
  if (index < 0 || index >= static_cast<int>(m_pages.size())) return false;
  // Activate sends no PSN_KILLACTIVE; callers that leave a page normally go through LeaveCurrent
  // first. The new page is asked before anything changes on screen, so a refusal leaves the old
  // page showing, and during PSN_SETACTIVE GetActivePage still gives the old one.
  CPropertyPage* page = m_pages[index];
  if (!MakePageWindow(page)) return false;
  if (Tell(page, PSN_SETACTIVE) != 0) return false;
  page->m_bShown = true;
  if (CPropertyPage* old = GetActivePage(); old && old != page && old->m_hWnd) old->ShowWindow(SW_HIDE);
  m_nCurrent = index;
  CRect display;
  // The page area is found from the tab control: its screen rectangle is brought into the sheet's
  // client coordinates, then AdjustRect takes off the strip and borders. wndTop puts the page
  // above the tab control, its sibling in the same place.
  m_tab.GetWindowRect(&display);
  ScreenToClient(&display);
  m_tab.AdjustRect(FALSE, &display);
  page->SetWindowPos(&CWnd::wndTop, display.left, display.top, display.Width(), display.Height(), SWP_SHOWWINDOW);
  // After a click the control has already selected the tab; after a key or a message it has to
  // follow.
  if (m_tab.GetCurSel() != index) m_tab.SetCurSel(index);
  if (Wizard()) ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZBACK), index > 0);
  return true;
}

bool CPropertySheet::Switch(int index) {
  if (index < 0 || index >= static_cast<int>(m_pages.size())) return false;
  // Choosing the current page succeeds without troubling it with notifications.
  if (index == m_nCurrent) return true;
  if (!LeaveCurrent()) return false;
  int old = m_nCurrent;
  if (Activate(index)) return true;
  // The old page was already told PSN_KILLACTIVE, so it needs a PSN_SETACTIVE again, not just to
  // stay visible.
  if (old >= 0) Activate(old);  // the new page refused: the old one comes back
  return false;
}

// The current page must first agree to PSN_KILLACTIVE, which validates and stores its data. Then
// each page that has been shown gets PSN_APPLY in list order. A refusal stops the round, but pages
// before it have been applied already.
bool CPropertySheet::ApplyAll() {
  if (!LeaveCurrent()) return false;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* p = m_pages[i];
    if (!p->m_hWnd || !p->m_bShown) continue;
    LRESULT r = Tell(p, PSN_APPLY);
    if (r == PSNRET_INVALID_NOCHANGEPAGE) {
      // The current page was told it was being left, so it is activated again even though it never
      // went away.
      Activate(m_nCurrent);
      return false;
    }
    if (r == PSNRET_INVALID) {
      // Here the refusing page is brought forward, so the user sees what needs correcting.
      Activate(static_cast<int>(i));
      return false;
    }
  }
  for (CPropertyPage* p : m_pages) p->m_bChanged = false;
  // There is no such button in a wizard or with PSH_NOAPPLYNOW.
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, FALSE);
  // The page that was left for applying is current again.
  if (!m_bEnded) Tell(GetActivePage(), PSN_SETACTIVE);
  return true;
}

// A modal sheet ends with id as DoModal's result. A modeless one only hides its page and sets
// m_bEnded; PSM_GETCURRENTPAGEHWND then answers null, which tells the program to destroy the
// sheet.
void CPropertySheet::Finish(int id) {
  m_bEnded = true;
  if (m_bModeless) {
    if (CPropertyPage* p = GetActivePage(); p && p->m_hWnd) p->ShowWindow(SW_HIDE);
    return;
  }
  CDialog::EndDialog(id);
}

void CPropertySheet::OnOK() {
  m_bEnded = true;  // applied pages are not made active again: the sheet is closing
  bool ok = ApplyAll();
  // Taken back because a refused apply leaves the sheet open; Finish sets it again on success.
  m_bEnded = false;
  if (ok) Finish(IDOK);
}

void CPropertySheet::OnCancel() {
  // Only the current page can veto. After that, the pages that were shown are told to reset before
  // the sheet closes.
  if (Tell(GetActivePage(), PSN_QUERYCANCEL) != 0) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd && p->m_bShown) Tell(p, PSN_RESET);
  Finish(IDCANCEL);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CDialog::OnCommand(wParam, lParam)) return TRUE;
  switch (LOWORD(wParam)) {
    case ID_APPLY_NOW:
      ApplyAll();
      return TRUE;
    case IDHELP:
      Tell(GetActivePage(), PSN_HELP);
      return TRUE;
    case ID_WIZBACK:
    case ID_WIZNEXT: {
      bool back = LOWORD(wParam) == ID_WIZBACK;
      LRESULT r = Tell(GetActivePage(), back ? PSN_WIZBACK : PSN_WIZNEXT);
      if (r == -1) return TRUE;
      // Stepping off either end, or an id that FindById does not know (-1), gives an index that
      // Switch rejects, so the wizard stays where it is.
      int target = r ? FindById(static_cast<UINT>(r)) : m_nCurrent + (back ? -1 : 1);
      Switch(target);
      return TRUE;
    }
    case ID_WIZFINISH:
      // The page alone decides: no PSN_KILLACTIVE or PSN_APPLY is sent on this path. A modal
      // wizard returns ID_WIZFINISH from DoModal, not IDOK.
      if (Tell(GetActivePage(), PSN_WIZFINISH) == 0) Finish(ID_WIZFINISH);
      return TRUE;
  }
  return FALSE;
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CDialog::OnNotify(wParam, lParam, pResult)) return TRUE;
  auto* h = reinterpret_cast<NMHDR*>(lParam);
  if (h->hwndFrom != m_tab.m_hWnd) return FALSE;
  // Sent before the selection moves; TRUE stops it, so a page whose data fails validation keeps
  // its tab.
  if (h->code == TCN_SELCHANGING) {
    if (pResult) *pResult = LeaveCurrent() ? FALSE : TRUE;
    return TRUE;
  }
  if (h->code == TCN_SELCHANGE) {
    int old = m_nCurrent, index = m_tab.GetCurSel();
    // The old page agreed to go during TCN_SELCHANGING, so only the new one is asked. By now the
    // control shows the new tab, so a refusal must put both tab and page back.
    if (!Activate(index) && old >= 0) {
      m_tab.SetCurSel(old);
      Activate(old);
    }
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return FALSE;
}

// Matches resource numbers only: a page whose template is named by a string cannot be found this
// way, and id 0 matches nothing.
int CPropertySheet::FindById(UINT id) const {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    LPCSTR t = m_pages[i]->m_psp.pszTemplate ? m_pages[i]->m_psp.pszTemplate : m_pages[i]->m_lpszTemplateName;
    if (t && IS_INTRESOURCE(t) && reinterpret_cast<ULONG_PTR>(t) == id) return static_cast<int>(i);
  }
  return -1;
}

// Ctrl+Tab and Ctrl+PageDown go to the next page, with Shift or PageUp to the previous.
bool CPropertySheet::KeyboardSwitch(const MSG* msg) {
  // A negative GetKeyState means the key is down. Wizards are left out, as their order is decided
  // by the pages' answers to Back and Next.
  if (!msg || msg->message != WM_KEYDOWN || Wizard() || m_pages.empty() || ::GetKeyState(VK_CONTROL) >= 0) return false;
  int step = 0;
  if (msg->wParam == VK_TAB) step = ::GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  else if (msg->wParam == VK_NEXT) step = 1;
  else if (msg->wParam == VK_PRIOR) step = -1;
  if (!step) return false;
  int n = static_cast<int>(m_pages.size());
  // Adding n keeps the sum from going negative, so the ends join up: with three pages, back from 0
  // is (0 - 1 + 3) % 3 = 2, and on from 2 is (2 + 1 + 3) % 3 = 0.
  Switch(((m_nCurrent < 0 ? 0 : m_nCurrent) + step + n) % n);
  // The key is used up even if a page refused the switch.
  return true;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  // Comes first, or the dialog's own handling could take Tab as a move between controls.
  if (KeyboardSwitch(pMsg)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_SETCURSEL: {
      // A page pointer in lParam takes precedence over the index in wParam. An unknown page gives
      // -1, which Switch turns down.
      int index = lParam ? GetPageIndex(reinterpret_cast<CPropertyPage*>(lParam)) : static_cast<int>(wParam);
      return Switch(index) ? TRUE : FALSE;
    }
    case PSM_SETCURSELID:
      return Switch(FindById(static_cast<UINT>(lParam))) ? TRUE : FALSE;
    case PSM_ADDPAGE: {
      auto* page = reinterpret_cast<CPropertyPage*>(lParam);
      if (!page) return FALSE;
      if (std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end()) m_pages.push_back(page);
      if (!MakePageWindow(page)) return FALSE;
      InsertTab(GetPageIndex(page));
      // A sheet with no current page, such as one opened empty, offers the place to the page just
      // added.
      if (m_nCurrent < 0) Activate(GetPageIndex(page));
      return TRUE;
    }
    case PSM_REMOVEPAGE: {
      int index = lParam ? GetPageIndex(reinterpret_cast<CPropertyPage*>(lParam)) : static_cast<int>(wParam);
      if (index < 0 || index >= static_cast<int>(m_pages.size())) return FALSE;
      CPropertyPage* page = m_pages[index];
      if (index == m_nCurrent) {
        // A neighbour takes over the removed page's place.
        int next = index + 1 < static_cast<int>(m_pages.size()) ? index + 1 : index - 1;
        // With no current page set, Activate does not look for an old page to hide. The neighbour
        // is activated while the list is still whole, so its index is valid here.
        m_nCurrent = -1;
        if (next >= 0) Activate(next);
      }
      m_pages.erase(m_pages.begin() + index);
      m_tab.DeleteItem(index);
      // Indexes above the gap move down by one: removing page 1 of three while it is current
      // activates 2, which then becomes 1.
      if (m_nCurrent > index) --m_nCurrent;
      if (m_nCurrent >= 0) m_tab.SetCurSel(m_nCurrent);
      // Only the window goes. m_pages holds plain pointers, and the page object stays with the
      // program.
      if (page->m_hWnd) page->DestroyWindow();
      return TRUE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
      if (page) page->m_bChanged = message == PSM_CHANGED;
      // Looks at every page, so one page withdrawing its change does not disable Apply while
      // another still has one.
      bool any = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->m_bChanged; });
      if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, any);
      return 0;
    }
    // For when a change has been made that Cancel can no longer undo: the sheet can then only be
    // closed.
    case PSM_CANCELTOCLOSE:
      ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
      ::SetDlgItemText(m_hWnd, IDOK, "\xB9\xD8\xB1\xD5");  // 关闭
      return 0;
    case PSM_QUERYSIBLINGS:
      for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
          if (LRESULT r = p->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam)) return r;
      return 0;
    case PSM_APPLY:
      return ApplyAll() ? TRUE : FALSE;
    case PSM_SETTITLE: {
      // The title is a copy of its own, so the suffix can be added without touching the caller's
      // text.
      CString keep, title = TextOrResource(reinterpret_cast<LPCSTR>(lParam), &keep);
      if (wParam & PSH_PROPTITLE) title += " \xCA\xF4\xD0\xD4";  // 属性
      SetWindowText(title);
      return 0;
    }
    case PSM_SETWIZBUTTONS: {
      HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK), next = ::GetDlgItem(m_hWnd, ID_WIZNEXT),
           finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
      if (back) ::EnableWindow(back, (lParam & PSWIZB_BACK) != 0);
      // Either Finish bit puts Finish in Next's place, but only PSWIZB_FINISH enables it.
      // PSWIZB_BACK | PSWIZB_FINISH, 1 | 4 = 5, gives Back and a working Finish, with Next hidden.
      bool showFinish = lParam & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
      if (next) ::ShowWindow(next, showFinish ? SW_HIDE : SW_SHOW), ::EnableWindow(next, (lParam & PSWIZB_NEXT) != 0);
      if (finish)
        ::ShowWindow(finish, showFinish ? SW_SHOW : SW_HIDE), ::EnableWindow(finish, (lParam & PSWIZB_FINISH) != 0);
      return 0;
    }
    case PSM_SETFINISHTEXT:
      if (HWND finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH)) {
        ::SetWindowText(finish, reinterpret_cast<LPCSTR>(lParam));
        ::ShowWindow(finish, SW_SHOW);
        // Giving Finish a text also makes it the only way forward: Next and Back disappear.
        if (HWND next = ::GetDlgItem(m_hWnd, ID_WIZNEXT)) ::ShowWindow(next, SW_HIDE);
        if (HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK)) ::ShowWindow(back, SW_HIDE);
      }
      return 0;
    case PSM_PRESSBUTTON: {
      // The order follows PSBTN_BACK (0) to PSBTN_HELP (6), so the number serves as the index. A
      // negative button becomes a huge unsigned wParam and is rejected by the range check.
      static const UINT ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
      if (wParam >= std::size(ids)) return 0;
      HWND b = ::GetDlgItem(m_hWnd, static_cast<int>(ids[wParam]));
      // A disabled button cannot be pressed this way either. The command is posted, so the caller
      // gets control back before it is carried out.
      if (b && ::IsWindowEnabled(b))
        PostMessage(WM_COMMAND, MAKEWPARAM(ids[wParam], BN_CLICKED), reinterpret_cast<LPARAM>(b));
      return 0;
    }
    case PSM_GETTABCONTROL:
      return reinterpret_cast<LRESULT>(m_tab.m_hWnd);
    case PSM_ISDIALOGMESSAGE: {
      auto* msg = reinterpret_cast<MSG*>(lParam);
      if (!msg) return FALSE;
      // For a program that runs its own message loop: page-switching keys are tried before the
      // ordinary dialog keys.
      return KeyboardSwitch(msg) || ::IsDialogMessage(m_hWnd, msg);
    }
    case PSM_GETCURRENTPAGEHWND: {
      CPropertyPage* p = GetActivePage();
      // Null once the sheet has ended, even though its window may still exist.
      return reinterpret_cast<LRESULT>(!m_bEnded && p ? p->m_hWnd : nullptr);
    }
  }
  return CDialog::DefWindowProc(message, wParam, lParam);
}

// Before the window exists the page just joins the list, and Build makes its window and tab later.
// The sheet keeps the pointer, so the page must outlive its place in the list.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (!pPage) return;
  if (m_hWnd) SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(pPage));
  else if (std::find(m_pages.begin(), m_pages.end(), pPage) == m_pages.end()) m_pages.push_back(pPage);
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
  // Also catches the -1 that GetPageIndex gives for a page not in this sheet.
  if (nPage < 0 || nPage >= static_cast<int>(m_pages.size())) return;
  if (m_hWnd) SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(nPage), 0);
  else m_pages.erase(m_pages.begin() + nPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < static_cast<int>(m_pages.size()) ? m_pages[nPage] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

// Without a window there is no current page, so the one that would open first stands in for it.
CPropertyPage* CPropertySheet::GetActivePage() const {
  return GetPage(m_hWnd ? m_nCurrent : static_cast<int>(m_psh.nStartPage));
}

int CPropertySheet::GetActiveIndex() const { return m_hWnd ? m_nCurrent : static_cast<int>(m_psh.nStartPage); }

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= static_cast<int>(m_pages.size())) return FALSE;
  if (!m_hWnd) {
    // Takes effect when Build runs.
    m_psh.nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

// Null until Build has created the control; the cast is needed because this member is const.
CTabCtrl* CPropertySheet::GetTabControl() const { return m_tab.m_hWnd ? const_cast<CTabCtrl*>(&m_tab) : nullptr; }

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle) {
  CString keep;
  m_strCaption = TextOrResource(lpszText, &keep);
  // Set again because the assignment may have moved the string's buffer. The stored caption also
  // goes into the template of a later DoModal or Create.
  m_psh.pszCaption = m_strCaption.GetString();
  m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
  if (m_hWnd) SendMessage(PSM_SETTITLE, nStyle, reinterpret_cast<LPARAM>(m_strCaption.GetString()));
}

// Does nothing before the window exists, as the choice is not stored.
void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
  if (m_hWnd) SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

void CPropertySheet::SetFinishText(LPCSTR lpszText) {
  if (m_hWnd) SendMessage(PSM_SETFINISHTEXT, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CPropertySheet::PressButton(int nButton) {
  if (m_hWnd) SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
}

// Ends the sheet at once: no page is asked, applied or reset.
void CPropertySheet::EndDialog(int nEndID) { Finish(nEndID); }
