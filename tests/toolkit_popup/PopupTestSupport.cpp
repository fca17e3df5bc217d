/*
 * Gives the popup tests a live frame window whose message handler turns what a menu sends it into
 * log strings, so a test can compare the exact order of events. The fixture binds that frame to a
 * command profile filled from the test resources, and menus find their target and commands through
 * the two. Menus are either shown directly, without input tracking, or tracked by the tests
 * themselves. The look variant wraps the same setup in a chosen paint manager.
 */
#include "PopupTestSupport.h"

#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

// The window DC has its origin at the window's corner, not the client area's, so borders are
// copied too; the canvas size decides how much is taken.
void CopyWindow(HWND hWnd, TestCanvas& canvas) {
  HDC dc = ::GetWindowDC(hWnd);
  ::BitBlt(canvas.dc.m_hDC, 0, 0, canvas.width, canvas.height, dc, 0, 0, SRCCOPY);
  ::ReleaseDC(hWnd, dc);
}

BEGIN_MESSAGE_MAP(CPopupTestTarget, CFrameWnd)
ON_COMMAND_RANGE(ID_PM_OPEN, ID_PM_DEEP, OnCommandRange)
ON_UPDATE_COMMAND_UI(ID_PM_DISABLED, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI_RANGE(ID_PM_OPEN, ID_PM_PRINT, OnUpdateAny)
ON_UPDATE_COMMAND_UI_RANGE(ID_PM_FIND, ID_PM_DEEP, OnUpdateAny)
END_MESSAGE_MAP()

BOOL CPopupTestTarget::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Registering the same string again yields the same message number, so the name alone ties this
  // to the sender.
  static const UINT msgMenu = ::RegisterWindowMessage("QEV_ALL_MENU_MSG");
  if (message == msgMenu) {
    log.push_back("menu message " + std::to_string(wParam));
    return TRUE;
  }
  if (message == CTkPopupMenuWnd::g_nMsgPopupDrawItem) {
    log.push_back("draw item");
    *pResult = nDrawItemAnswer;
    return TRUE;
  }
  // These are logged but not consumed: they go on to the frame's normal handling below. A prompt
  // for command 2001 is logged as "prompt 2001".
  if (message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN || message == WM_KEYDOWN ||
      message == WM_SETMESSAGESTRING) {
    const char* name = message == WM_LBUTTONDOWN     ? "button down"
                       : message == WM_NCLBUTTONDOWN ? "non-client button down"
                       : message == WM_KEYDOWN       ? "key down"
                                                     : "prompt";
    log.push_back(std::string(name) + " " + std::to_string(wParam));
  }
  if (message == CTkPopupMenuWnd::g_nMsgPrepareMenu) {
    auto* info = reinterpret_cast<PrepareMenuInfo*>(wParam);
    log.push_back(info->pMenu == reinterpret_cast<CTkPopupMenuWnd*>(lParam) ? "prepare" : "prepare with another menu");
    info->nFlags = nPrepareAnswer;
    // From here on OnUpdateDisabled enables its command, but an item shows this only if the menu
    // asks for the states again after this answer.
    bDisableDisabled = false;
    return TRUE;
  }
  if (message == CTkPopupMenuWnd::g_nMsgNotifyMenuExpanded || message == CTkPopupMenuWnd::g_nMsgNotifyMenuClosed) {
    log.push_back(message == CTkPopupMenuWnd::g_nMsgNotifyMenuExpanded ? "expanded" : "closed");
    return TRUE;
  }
  if (message == CTkPopupMenuWnd::g_nMsgPopupDrawLeftArea) {
    auto* info = reinterpret_cast<PopupDrawLeftAreaInfo*>(lParam);
    info->pDC->FillSolidRect(info->pRect, RGB(255, 0, 255));
    return TRUE;
  }
  return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void PopupMenuTest::SetUp() {
  target = new CPopupTestTarget;
  ASSERT_TRUE(target->Create(nullptr, "target", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  target->ShowWindow(SW_SHOW);
  TkCmdManager()->CreateProfile("popuptest", target->m_hWnd);
  CTkCommandProfile* profile = Profile();
  ASSERT_TRUE(profile->LoadMenuResource(IDM_POPUP));
  ASSERT_TRUE(profile->LoadMenuResource(IDM_CASCADE));
  ASSERT_TRUE(profile->LoadToolBarResource(MAKEINTRESOURCE(IDR_POPUP_TOOLS)));
  // Goes over the profile's commands, so it must follow the resource loads that add them.
  MarkBasicExcept(ID_PM_RARE);
  PumpUntilIdle();
}

void PopupMenuTest::TearDown() {
  // Only menus in this list are deleted here; one that a tracking deletes itself must not be
  // added, or it would be freed twice.
  for (CTkPopupMenuWnd* menu : menus) delete menu;
  menus.clear();
  if (::IsWindow(target->m_hWnd)) target->DestroyWindow();
  PumpUntilIdle();
  TkCmdManager()->RemoveAll();
  // RemoveAll dropped every profile, so a default one is created again for whatever runs next.
  TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
}

CTkPopupMenuWnd* PopupMenuTest::NewMenu(UINT nMenuID) {
  auto* menu = new CTkPopupMenuWnd;
  menus.push_back(menu);
  EXPECT_TRUE(menu->LoadMenu(target->m_hWnd, nMenuID, true));
  return menu;
}

bool PopupMenuTest::Show(CTkPopupMenuWnd* menu, DWORD flags, CPoint pt, const CRect* exclude) {
  menu->m_dwTrackFlags = flags;
  menu->m_ptTrack = pt;
  if (exclude) {
    menu->m_rcExclude = *exclude;
    menu->m_nPlacement |= 1;
  } else {
    // Without an area to keep clear, a 6 by 6 box around the point serves: (100, 100) gives 97 to
    // 103 both ways.
    menu->m_rcExclude = CRect(pt.x - 3, pt.y - 3, pt.x + 3, pt.y + 3);
  }
  if (flags & PMTF_COMBINE) menu->m_nPlacement |= 2;
  if (flags & PMTF_EXPANDED) menu->m_nMenuFlags |= TKPM_EXPANDED;
  menu->RefreshItems();
  menu->m_nAnimation = TKANIM_NONE;
  menu->InitAnimationType();
  if (!menu->CreateMenuWindow(target->m_hWnd)) return false;
  if (menu->m_rgnWnd.GetSafeHandle()) {
    // SetWindowRgn takes ownership of the handle it gets, so the window receives a detached copy
    // and the menu keeps its own region.
    CRgn copy;
    copy.CreateRectRgn(0, 0, 0, 0);
    copy.CopyRgn(&menu->m_rgnWnd);
    ::SetWindowRgn(menu->m_hWnd, static_cast<HRGN>(copy.Detach()), FALSE);
  }
  menu->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  PumpUntilIdle();
  return true;
}

void PopupMenuTest::MarkBasicExcept(UINT nRareID) {
  for (auto& entry : Profile()->GetItems()) entry.second->SetBasic(entry.first != nRareID);
}

void PopupMenuLookTest::SetUp() {
  // Selected before the base setup, so the frame and menus are created under this look; TearDown
  // undoes the two in reverse.
  ASSERT_TRUE(TkPaintManagerHolder().SelectPaintManager(GetParam().pClass));
  PopupMenuTest::SetUp();
}

void PopupMenuLookTest::TearDown() {
  PopupMenuTest::TearDown();
  TkPaintManagerHolder().SelectPaintManager(static_cast<CTkPaintManager*>(nullptr));
}

std::string PopupMenuLookTest::Picture(const char* name) const {
  return PictureUnderLook(name, GetParam().pictureSuffix);
}

INSTANTIATE_TEST_SUITE_P(Looks, PopupMenuLookTest, ::testing::ValuesIn(kTestLooks),
                         [](const ::testing::TestParamInfo<TestLook>& info) { return std::string(info.param.name); });
