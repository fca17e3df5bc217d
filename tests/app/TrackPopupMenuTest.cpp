// Menus shown as the toolkit's popup menu for a window: which items, which answer, and what a
// menu that cannot be shown leaves behind.
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {

constexpr UINT kModal = 0xE81;     // modal, the choice answered and not sent
constexpr UINT kModeless = 0x801;  // the choice sent to the window as a command

// A menu "outer" of one popup (501, 502) when bPopupFirst, else of two commands (601, 602).
HMENU MakeMenu(bool bPopupFirst) {
  HMENU hMenu = ::CreatePopupMenu();
  if (bPopupFirst) {
    HMENU hSub = ::CreatePopupMenu();
    ::AppendMenu(hSub, MF_STRING, 501, "Alpha");
    ::AppendMenu(hSub, MF_STRING, 502, "Beta");
    ::AppendMenu(hMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hSub), "outer");
  } else {
    ::AppendMenu(hMenu, MF_STRING, 601, "Gamma");
    ::AppendMenu(hMenu, MF_STRING, 602, "Delta");
  }
  return hMenu;
}

std::vector<std::string> Texts(CTkPopupMenuWnd* pMenu) {
  std::vector<std::string> out;
  for (int i = 0; pMenu && i < pMenu->GetItemCount(); ++i) out.push_back(std::string(pMenu->GetItemText(i)));
  return out;
}

class TrackPopupTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    savedAnimation = TkPopupGlobalSettings().nDefaultAnimation;
    TkPopupGlobalSettings().nDefaultAnimation = TKANIM_NONE;
    pFrame = MakeMainFrame();
    // A menu that ignored its keys would hold the modal loop for ever: end it instead.
    pFrame->SetTimer(4711, 5000, [](HWND, UINT, UINT_PTR, DWORD) { CancelPopupMenuTracking(); });
  }
  void TearDown() override {
    CancelPopupMenuTracking();
    if (pFrame && ::IsWindow(pFrame->m_hWnd)) pFrame->KillTimer(4711);
    TkPopupGlobalSettings().nDefaultAnimation = savedAnimation;
    ShellTest::TearDown();
  }
  int savedAnimation = 0;
  CMainFrame* pFrame = nullptr;
};

// The command the keys go for while a modal menu is tracked (0: dismiss it).
UINT g_nWanted = 0;

// Every 60 ms: Escape when nothing is wanted, else Down until the wanted item is current,
// then Enter (a key that comes before the menu is ready is simply sent again).
void CALLBACK ChooseWanted(HWND hWnd, UINT, UINT_PTR nID, DWORD) {
  CTkPopupMenuWnd* pMenu = TkPopupMenuTrackingState().m_pTopMenu;
  if (!pMenu) {
    ::KillTimer(hWnd, nID);
    return;
  }
  const int nCurrent = pMenu->GetCurrentIndex();
  if (!g_nWanted)
    InjectKeyPress(VK_ESCAPE);
  else
    InjectKeyPress(nCurrent >= 0 && UINT(pMenu->GetItemCmdID(nCurrent)) == g_nWanted ? VK_RETURN : VK_DOWN);
}

// Modal: the call answers the command chosen by the keys; the first item decides whether the
// menu or its first popup is shown.
TEST_F(TrackPopupTest, ModalMenuAnswersTheChosenCommand) {
  struct Case {
    const char* name;
    bool bPopupFirst;
    UINT answer;
  } cases[] = {
      {"the first popup, second item", true, 502},
      {"the menu itself, second item", false, 602},
      {"dismissed", false, 0},
  };
  for (const Case& c : cases) {
    HMENU hMenu = MakeMenu(c.bPopupFirst);
    g_nWanted = c.answer;
    pFrame->SetTimer(77, 60, ChooseWanted);
    EXPECT_EQ(TrackToolkitPopupMenu(pFrame, hMenu, 100, 100, kModal), c.answer) << c.name;
    pFrame->KillTimer(77);
    EXPECT_EQ(TkPopupMenuTrackingState().m_pTopMenu, nullptr) << c.name << ": the menu is gone";
    ::DestroyMenu(hMenu);
    PumpUntilIdle();
  }
}

// Without the modal flag the menu stays open for the window and the call answers at once.
TEST_F(TrackPopupTest, ModelessMenuStaysOpenForTheWindow) {
  HMENU hMenu = MakeMenu(true);
  EXPECT_EQ(TrackToolkitPopupMenu(pFrame, hMenu, 100, 100, kModeless), 0u);
  ::DestroyMenu(hMenu);  // the popup holds copies of the items
  CTkPopupMenuWnd* pMenu = TkPopupMenuTrackingState().m_pTopMenu;
  ASSERT_NE(pMenu, nullptr);
  EXPECT_EQ(pMenu->GetCmdTarget(), pFrame->m_hWnd);
  EXPECT_EQ(Texts(pMenu), (std::vector<std::string>{"Alpha", "Beta"}));
  CancelPopupMenuTracking();
  PumpUntilIdle();
}

// Nothing to show: no window, no menu, or a menu that is gone; no popup is left open.
TEST_F(TrackPopupTest, NothingToShowAnswersZero) {
  HMENU hGone = MakeMenu(false);
  ::DestroyMenu(hGone);
  HMENU hMenu = MakeMenu(false);
  struct Case {
    const char* name;
    CWnd* pWnd;
    HMENU hMenu;
  } cases[] = {
      {"no window", nullptr, hMenu},
      {"no menu", pFrame, nullptr},
      {"a destroyed menu", pFrame, hGone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrackToolkitPopupMenu(c.pWnd, c.hMenu, 100, 100, kModal), 0u) << c.name;
    EXPECT_EQ(TkPopupMenuTrackingState().m_pTopMenu, nullptr) << c.name;
  }
  ::DestroyMenu(hMenu);
}

}  // namespace
