// The news ticker's context menu and its commands: the item kinds, orientation, floating and
// docked placement, the main window, the settings sheet, the current announcements and the
// quote fields shown for each security.
#include <algorithm>

#include "core/base/RegisteredMessages.h"
#include "grid/ColumnCatalogue.h"
#include "info/web/DynNewsSettings.h"
#include "info/web/QevDynNews.h"
#include "info/web/ScollSetSheet.h"
#include "info/web/res/NewsTickerIds.h"

namespace {
constexpr char kQuoteFieldGroup[] = "\xB9\xC9\xC6\xB1\xD0\xD0\xC7\xE9\xD7\xD6\xB6\xCE";  // 股票行情字段
constexpr char kFieldsMenu[] = "\xD0\xD0\xC7\xE9\xD7\xD6\xB6\xCE";  // 行情字段
constexpr char kAnnouncementsMenu[] = "\xB2\xE9\xBF\xB4\xB5\xB1\xC7\xB0\xCA\xB5\xCA\xB1\xB9\xAB\xB8\xE6";  // 查看当前实时公告
// Applied only to columns added from the quote group. An id already in the shown list is offered
// regardless, so it can still be unticked.
constexpr UINT kHiddenFields[] = {10047, 10058, 10068, 10073, 10074};

// The ids the quote-field popup offers, in menu order: the shown ones first, then the other
// columns of the quote group.
std::vector<UINT> OfferedFields() {
  std::vector<UINT> ids = GetDynNewsFields();
  if (CColumnGroup* pGroup = FindColumnGroup(kQuoteFieldGroup)) {
    for (WORD wId : pGroup->m_order) {
      if (std::find(std::begin(kHiddenFields), std::end(kHiddenFields), UINT(wId)) != std::end(kHiddenFields)) continue;
      if (std::find(ids.begin(), ids.end(), UINT(wId)) == ids.end()) ids.push_back(wId);
    }
  }
  // Menu ids are ID_DYNNEWS_FIELD_FIRST plus the index, so a longer list would run past
  // ID_DYNNEWS_FIELD_LAST, where RunCommand no longer takes an id for a field.
  if (ids.size() > ID_DYNNEWS_FIELD_LAST - ID_DYNNEWS_FIELD_FIRST + 1) ids.resize(ID_DYNNEWS_FIELD_LAST - ID_DYNNEWS_FIELD_FIRST + 1);
  return ids;
}

// Sends the dock parent its own present size, so its size handling runs although the window itself
// has not changed. Does nothing when there is no live parent window.
void ResizeDockParent() {
  CWnd* pDock = GetDynNewsDockParent();
  if (!pDock || !::IsWindow(pDock->GetSafeHwnd())) return;
  CRect rc;
  pDock->GetWindowRect(&rc);
  pDock->SendMessage(WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(rc.Width(), rc.Height()));
}
}  // namespace

// On success, fields[i] is the column behind command ID_DYNNEWS_FIELD_FIRST + i. The caller has to
// keep that list until the chosen command has run, because the command carries only the index.
BOOL CQevDynNews::BuildContextMenu(CMenu& menu, std::vector<UINT>& fields) {
  CMenu resource;
  if (!resource.LoadMenu(IDR_DYNNEWS_MENU)) return FALSE;
  CMenu* pPopup = resource.GetSubMenu(0);
  if (!pPopup) return FALSE;
  menu.Attach(pPopup->Detach());
  // Destroying a menu also destroys its submenus. Taking the popup out of the resource menu leaves
  // it to the caller's menu alone when resource goes out of scope.
  resource.RemoveMenu(0, MF_BYPOSITION);
  const DynNewsSettings& settings = GetDynNewsSettings();
  const WORD w = settings.m_wFlags;
  auto check = [&](UINT nId, BOOL bOn) { menu.CheckMenuItem(nId, MF_BYCOMMAND | (bOn ? MF_CHECKED : MF_UNCHECKED)); };
  check(ID_DYNNEWS_TEXT_ITEMS, w & DYNNEWS_TEXT_ITEMS);
  check(ID_DYNNEWS_BLOCK_ITEMS, w & DYNNEWS_BLOCK_ITEMS);
  check(ID_DYNNEWS_VERTICAL, w & DYNNEWS_VERTICAL);
  check(ID_DYNNEWS_FLOATING, w & DYNNEWS_FLOATING);
  check(ID_DYNNEWS_USER_OPTION, w & DYNNEWS_USER_OPTION);
  check(ID_DYNNEWS_ANNOUNCEMENTS, w & DYNNEWS_ANNOUNCEMENTS);
  // The main window's commands belong to a ticker that floats apart from it.
  if (!settings.IsFloating()) menu.DeleteMenu(1, MF_BYPOSITION);
  fields = OfferedFields();
  if (!fields.empty()) {
    CMenu popup;
    popup.CreatePopupMenu();
    const std::vector<UINT>& shown = GetDynNewsFields();
    for (size_t i = 0; i < fields.size(); ++i) {
      const BOOL bShown = std::find(shown.begin(), shown.end(), fields[i]) != shown.end();
      CString name = GetColumnName(WORD(fields[i]));
      popup.AppendMenu(MF_STRING | (bShown ? MF_CHECKED : 0), ID_DYNNEWS_FIELD_FIRST + i, name);
    }
    // Detach hands the popup to the parent menu, which destroys it later. Otherwise the local
    // CMenu would destroy it at the end of this block.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), kFieldsMenu);
  }
  if (!m_pending.empty()) {
    CMenu popup;
    popup.CreatePopupMenu();
    for (size_t i = 0; i < m_pending.size(); ++i)
      popup.AppendMenu(MF_STRING, ID_DYNNEWS_SHOW_ANNOUNCEMENT + i, m_pending[i]->m_entry.GetTitle());
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), kAnnouncementsMenu);
  }
  return TRUE;
}

void CQevDynNews::ShowContextMenu() {
  CMenu menu;
  if (!BuildContextMenu(menu, m_offeredFields)) return;
  CPoint point;
  ::GetCursorPos(&point);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, and 0 when
  // the menu is dismissed, so the command is run directly from here.
  const UINT nCommand = UINT(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this));
  menu.DestroyMenu();
  if (nCommand) RunCommand(nCommand);
}

// Field and announcement ids are computed ranges, so they are tested before the switch. Cases that
// break reach the save at the end; those that return either save on their own path or change no
// setting.
void CQevDynNews::RunCommand(UINT nCommand) {
  DynNewsSettings& settings = GetDynNewsSettings();
  auto relayout = [this] {
    RebuildItems();
    LayoutStrip(nullptr);
  };
  if (nCommand >= ID_DYNNEWS_FIELD_FIRST && nCommand <= ID_DYNNEWS_FIELD_LAST) {
    const size_t n = nCommand - ID_DYNNEWS_FIELD_FIRST;
    if (n >= m_offeredFields.size()) return;
    std::vector<UINT>& ids = GetDynNewsFields();
    // Unticking erases the id and ticking appends it, so the order shown follows the order of
    // ticking. With 10047, 10049, 10050 shown, unticking and reticking 10049 gives 10047, 10050,
    // 10049.
    auto it = std::find(ids.begin(), ids.end(), m_offeredFields[n]);
    if (it != ids.end())
      ids.erase(it);
    else
      ids.push_back(m_offeredFields[n]);
    LayoutStrip(ItemAtCenter());
    SaveDynNewsSettings();
    return;
  }
  if (nCommand >= ID_DYNNEWS_SHOW_ANNOUNCEMENT && nCommand < ID_DYNNEWS_SHOW_ANNOUNCEMENT + m_pending.size()) {
    ShowCurrentAnnouncements(m_pending[nCommand - ID_DYNNEWS_SHOW_ANNOUNCEMENT]);
    return;
  }
  switch (nCommand) {
    case ID_DYNNEWS_TEXT_ITEMS:
      settings.m_wFlags ^= DYNNEWS_TEXT_ITEMS;
      relayout();
      SendToMain(g_nMsgCompileData, 43, 0);
      break;
    case ID_DYNNEWS_BLOCK_ITEMS:
      // Switching off rebuilds the strip at once. Switching on sets the flag and passes this
      // window along for the reply, with no relayout here.
      if (settings.m_wFlags & DYNNEWS_BLOCK_ITEMS) {
        settings.m_wFlags &= WORD(~DYNNEWS_BLOCK_ITEMS);
        relayout();
      } else {
        settings.m_wFlags |= DYNNEWS_BLOCK_ITEMS;
        // The block dialog reports the chosen block back with code 2.
        SendToMain(g_nMsgCompileData, 1, reinterpret_cast<LPARAM>(this));
      }
      SendToMain(g_nMsgCompileData, 43, 0);
      break;
    case ID_DYNNEWS_USER_OPTION:
      settings.m_wFlags ^= DYNNEWS_USER_OPTION;
      SendToMain(g_nMsgCompileData, 43, 0);
      break;
    case ID_DYNNEWS_VERTICAL: {
      // Flipping both bits together keeps exactly one of them set, provided one was set before, as
      // in the defaults.
      settings.m_wFlags ^= DYNNEWS_VERTICAL | DYNNEWS_HORIZONTAL;
      if (settings.IsFloating() && GetSafeHwnd()) {
        CRect rc;
        GetWindowRect(&rc);
        // The orientation has already been flipped, so this is the new height: with a line height
        // of 20, 80 when vertical and 20 when horizontal. The width stays.
        rc.bottom = rc.top + (settings.IsVertical() ? 4 : 1) * GetLineHeight();
        MoveWindow(&rc);
      }
      LayoutStrip(nullptr);
      break;
    }
    case ID_DYNNEWS_FLOATING: SetFloating(!settings.IsFloating()); break;
    case ID_DYNNEWS_ACTIVATE_MAIN: ActivateDynNewsMainWindow(); break;
    case ID_DYNNEWS_HIDE_MAIN:
      if (CWnd* pMain = GetDynNewsMainWindow(); pMain && ::IsWindow(pMain->GetSafeHwnd())) {
        pMain->ShowWindow(SW_MINIMIZE);
        pMain->ShowWindow(SW_HIDE);
      }
      break;
    case ID_DYNNEWS_EXIT:
      // Posted rather than sent, so this handler can return and save the settings before the main
      // window handles the close.
      if (CWnd* pMain = GetDynNewsMainWindow(); pMain && ::IsWindow(pMain->GetSafeHwnd())) pMain->PostMessage(WM_CLOSE);
      break;
    case ID_DYNNEWS_SETTINGS: RunSettingsSheet(); return;
    case ID_DYNNEWS_ANNOUNCEMENTS:
      settings.m_wFlags ^= DYNNEWS_ANNOUNCEMENTS;
      relayout();
      SendToMain(g_nMsgCompileData, 43, 0);
      break;
    default: return;
  }
  SaveDynNewsSettings();
}

// Floating destroys the window and creates it again as a popup; docking keeps the window and
// changes its parent and styles. The flag is changed here, and RunCommand saves it afterwards.
void CQevDynNews::SetFloating(BOOL bFloating) {
  DynNewsSettings& settings = GetDynNewsSettings();
  if (bFloating) {
    const BOOL bSaved = settings.HasFloatRect();
    CRect rc;
    if (bSaved)
      rc = settings.m_rcFloat;
    else
      GetWindowRect(&rc);
    rc.bottom = rc.top + (settings.IsVertical() ? 4 : 1) * GetLineHeight();
    // Only the left and top of the saved or current rectangle survive; the size is always 400 wide
    // and four lines or one high. The rectangle is read before DestroyWindow, while there is still
    // a window to measure.
    rc.right = rc.left + 400;
    StopScrollTimer();
    DestroyWindow();
    settings.m_wFlags |= DYNNEWS_FLOATING;
    if (!bSaved) {
      const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
      // OffsetRect takes a distance, hence the subtraction of the present corner. On a 1920 wide
      // screen with left at 100, the shift is 760 - 100 = 660, which puts left at 760.
      rc.OffsetRect((cx - rc.Width()) / 2 - rc.left, (cy - rc.Height()) / 2 - rc.top);
    }
    if (!CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), "", WS_POPUP | WS_THICKFRAME, rc,
                  GetDynNewsOwner(), 0))
      return;
    StartScrollTimer();
    CRect client;
    GetClientRect(&client);
    // The popup is created without WS_VISIBLE, so it gets its client size before SetWindowPos
    // shows it for the first time.
    SendMessage(WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(client.Width(), client.Height()));
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow();
    ResizeDockParent();
    return;
  }
  CWnd* pDock = GetDynNewsDockParent();
  // Without a live dock parent the ticker stays floating, and the flag is left as it was.
  if (!pDock || !::IsWindow(pDock->GetSafeHwnd())) return;
  settings.m_wFlags &= WORD(~DYNNEWS_FLOATING);
  SetParent(pDock);
  // The third argument makes MFC call SetWindowPos after the style change, so the frame is
  // recalculated without the sizing border.
  ModifyStyle(WS_POPUP | WS_THICKFRAME, WS_CHILD | WS_VISIBLE, SWP_FRAMECHANGED);
  ModifyStyleEx(WS_EX_TOPMOST, 0);
  ResizeDockParent();
  ActivateDynNewsMainWindow();
}

void CQevDynNews::RunSettingsSheet() {
  CScollSetSheet sheet("\xC9\xE8\xD6\xC3", this);  // 设置
  AfterSettingsSheet(int(sheet.DoModal()));
}

// Saves whatever way the sheet was closed, but adjusts the window only after OK and only while
// floating.
void CQevDynNews::AfterSettingsSheet(int nResult) {
  SaveDynNewsSettings();
  const DynNewsSettings& settings = GetDynNewsSettings();
  if (nResult == IDOK && settings.IsFloating() && GetSafeHwnd()) {
    CRect rc;
    GetWindowRect(&rc);
    const int nLine = GetLineHeight();
    // Vertical keeps its height but at least one line, horizontal gets exactly one line, and both
    // are at least 300 wide. With a line height of 22, a 250 by 90 window becomes 300 by 90 or 300
    // by 22.
    CRect wanted = rc;
    if (settings.IsVertical())
      wanted.bottom = rc.top + std::max(rc.Height(), nLine);
    else
      wanted.bottom = rc.top + nLine;
    wanted.right = rc.left + std::max(rc.Width(), 300);
    if (wanted != rc) MoveWindow(&wanted);
  }
  // The page changed the record as the user went, so a cancelled sheet's colours and font
  // show as well.
  LayoutStrip(nullptr);
}
