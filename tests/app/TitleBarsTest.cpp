// The title buttons of TopTitleButton.cfg, the top title bar, the painted caption of the
// menu bar and the chart box's title strip.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/mainframe/MainFrmTopTitle.h"
#include "app/mainframe/MenuBarCaption.h"
#include "core/base/RegisteredMessages.h"
#include "app/views/StatusWnd.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "info/service/HtmlInfoDlg.h"
#include "platform/sys/files/PathMap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "reports/tables/RankingMenus.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "views/tabs/WindowTabs.h"

namespace fs = std::filesystem;

namespace {

// A 24-bit picture of one colour (a COLORREF, as GetPixel answers) with an optional second
// colour in its left half.
void WriteBmp(const std::string& path, int cx, int cy, uint32_t rgb, int64_t leftRgb = -1) {
  fs::create_directories(fs::path(path).parent_path());
  const int row = (cx * 3 + 3) & ~3;
  std::vector<uint8_t> bytes(54 + row * cy, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, uint32_t(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(cx));
  put32(22, uint32_t(cy));
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, uint32_t(row * cy));
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      const uint32_t c = (leftRgb >= 0 && x < cx / 2) ? uint32_t(leftRgb) : rgb;
      uint8_t* p = &bytes[54 + y * row + x * 3];
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ButtonPicture(const std::string& name) { return TestHome() + "Face/3/images/" + name; }
std::string SettingFile(const std::string& name) { return TestHome() + "Setting/" + name; }

void WriteCfg(const std::string& text) { std::ofstream(SettingFile(TOP_TITLE_FILE), std::ios::binary) << text; }

// The pixels of a memory DC of cx x cy, white at the start.
class MemoryPicture {
 public:
  MemoryPicture(int cx, int cy) : m_cx(cx), m_cy(cy) {
    CClientDC screen(nullptr);
    m_dc.CreateCompatibleDC(&screen);
    m_bitmap.CreateCompatibleBitmap(&screen, cx, cy);
    m_pOld = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, cx, cy, 0xFFFFFF);
  }
  ~MemoryPicture() { m_dc.SelectObject(m_pOld); }
  CDC& DC() { return m_dc; }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
  std::vector<COLORREF> All() {
    std::vector<COLORREF> v;
    for (int y = 0; y < m_cy; ++y)
      for (int x = 0; x < m_cx; ++x) v.push_back(m_dc.GetPixel(x, y));
    return v;
  }

 private:
  int m_cx, m_cy;
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_pOld = nullptr;
};

class TitleBarsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    fs::remove_all(TestHome() + "Face");
    for (const char* name : {"title_Mid.bmp", "title_LeftRight.bmp", "title_Caption.bmp", "title_Chart.bmp",
                             "title_Chart_Max.bmp", "title_Chart_Normal.bmp", TOP_TITLE_FILE})
      fs::remove(SettingFile(name));
  }
};

TEST_F(TitleBarsTest, LoadsButtonsOfASectionSkippingShortLinesAndMissingPictures) {
  WriteBmp(ButtonPicture("a.bmp"), 20, 10, 0x0000FF);
  WriteBmp(ButtonPicture("a.bmp.bmp"), 20, 10, 0x00FF00);  // the pressed picture of "a.bmp"
  WriteBmp(ButtonPicture("b.bmp"), 30, 16, 0xFF0000);
  WriteBmp(ButtonPicture("gone.bmp.bmp"), 20, 10, 0xFF0000);  // a pressed picture alone adds nothing
  WriteCfg(
      "[Left]\r\nk1=a.bmp,8,1,http://x/,t2,tip one,t4\r\nk2=b.bmp,0\r\nk3=gone.bmp,0,5\r\nk4=b.bmp,0,0\r\n"
      "[Right]\r\nk1=b.bmp,0,7\r\n");
  CTitleButtonGroup group;
  LoadTitleButtonGroup(group, "Left", GetTopTitleFile());
  ASSERT_EQ(2u, group.m_buttons.size());
  const CTitleButton& first = *group.m_buttons[0];
  EXPECT_EQ(8, first.m_wFlags);
  EXPECT_EQ(1, first.m_nCommand);
  EXPECT_STREQ("http://x/", first.m_strText1);
  EXPECT_STREQ("t2", first.m_strText2);
  EXPECT_STREQ("tip one", first.m_strTip);
  EXPECT_STREQ("t4", first.m_strText4);
  EXPECT_TRUE(first.m_bmpPressed.GetSafeHandle() != nullptr);
  EXPECT_EQ(0, group.m_buttons[1]->m_nCommand);
  EXPECT_EQ(30, group.m_cxMax);
  EXPECT_EQ(16, group.m_cyMax);

  // Drawn in slots of the widest button plus the gap; the hovered one shows its pressed picture.
  MemoryPicture pic(100, 20);
  group.SetArea(CRect(0, 0, 100, 20));
  EXPECT_EQ(2 * 31, group.DrawFromLeft(&pic.DC(), 0, 0, 100));
  EXPECT_EQ(0x0000FFu, pic.At(5, 2 + 5) & 0xFFFFFF);
  EXPECT_EQ(CRect(31, 2, 61, 18), group.m_buttons[1]->m_rect);
  group.m_buttons[0]->m_wFlags |= TITLE_HOVER;
  group.DrawFromLeft(&pic.DC(), 0, 0, 100);
  EXPECT_EQ(0x00FF00u, pic.At(5, 7) & 0xFFFFFF);
  // A hovered button without pressed picture gets a red frame.
  group.m_buttons[1]->m_wFlags |= TITLE_HOVER;
  group.DrawFromLeft(&pic.DC(), 0, 0, 100);
  EXPECT_EQ(RGB(255, 0, 0), pic.At(31, 10));

  // Command 0 never reacts; a missing file gives no buttons.
  EXPECT_EQ(group.m_buttons[0].get(), group.HitTest(CPoint(5, 7)));
  EXPECT_EQ(nullptr, group.HitTest(CPoint(40, 7)));
  fs::remove(SettingFile(TOP_TITLE_FILE));
  CTitleButtonGroup none;
  LoadTitleButtonGroup(none, "Left", GetTopTitleFile());
  EXPECT_TRUE(none.IsEmpty());
}

TEST_F(TitleBarsTest, DrawsFromTheRightAndStopsAtTheLimit) {
  WriteBmp(ButtonPicture("a.bmp"), 10, 10, 0x0000FF);
  WriteCfg("[Top]\r\nk1=a.bmp,0,1\r\nk2=a.bmp,0,2\r\nk3=a.bmp,0,3\r\n");
  CTitleButtonGroup group;
  LoadTitleButtonGroup(group, "Top", GetTopTitleFile());
  MemoryPicture pic(100, 10);
  group.SetArea(CRect(0, 0, 100, 10));
  EXPECT_EQ(3 * 11, group.DrawFromRight(&pic.DC(), 0, 0, 100));
  EXPECT_EQ(CRect(90, 0, 100, 10), group.m_buttons[2]->m_rect);
  EXPECT_EQ(CRect(68, 0, 78, 10), group.m_buttons[0]->m_rect);
  // Only what reaches past the left limit is drawn, that one included.
  EXPECT_EQ(2 * 11, group.DrawFromRight(&pic.DC(), 85, 0, 100));
}

TEST_F(TitleBarsTest, WebLinkButtonOpensItsLinkInTheActivePage) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("links");
  CTitleButton button;
  button.m_wFlags = TITLE_WEB_LINK;
  button.m_nCommand = 1;
  button.m_strText1 = "http://news/a.htm";
  button.Execute(pPage, CPoint());
  ASSERT_TRUE(pPage->m_pLastDrag);
  EXPECT_STREQ("http://news/a.htm", pPage->m_pLastDrag->text);
  EXPECT_EQ(0x1013, pPage->m_pLastDrag->command);

  // A plain command button sends its command to the target; command 0 sends nothing.
  button.m_wFlags = 0;
  button.m_nCommand = 0;
  const size_t nBefore = ReceivedMessages().size();
  button.Execute(pPage, CPoint());
  EXPECT_EQ(nBefore, ReceivedMessages().size());
}

TEST_F(TitleBarsTest, MarketMenuAndTabGroupButtons) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("market");
  CTitleButton button;
  // 0x02: the market-tab menu whose kind is the command id (64: the user blocks), only with a
  // target frame.
  button.m_wFlags = TITLE_MARKET_MENU;
  button.m_nCommand = 64;
  // The menu stays open for the page until a choice or a click elsewhere.
  button.Execute(pPage, CPoint(10, 10));
  CTkPopupMenuWnd* pMenu = TkPopupMenuTrackingState().m_pTopMenu;
  ASSERT_NE(pMenu, nullptr);
  ASSERT_GT(pMenu->GetItemCount(), 0);
  // The menu's one item, the user blocks' pop-up, is shown as that pop-up: the watch list comes
  // first.
  EXPECT_EQ("\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9", std::string(pMenu->GetItemText(0)));  // 自选板块
  CancelPopupMenuTracking();
  PumpUntilIdle();
  button.Execute(nullptr, CPoint(10, 10));
  EXPECT_EQ(TkPopupMenuTrackingState().m_pTopMenu, nullptr) << "no target frame, no menu";

  // 0x04: the window-tab group named by text 1 becomes the current one.
  std::ofstream(QMapPath(GetWindowTabIniPath(), true), std::ios::binary) << "[G1]\r\nnone=none\r\n";
  ASSERT_TRUE(StartWindowTabs(m_pFrame));
  button.m_wFlags = TITLE_TAB_GROUP;
  button.m_nCommand = 0;
  button.m_strText1 = "G1";
  button.Execute(nullptr, CPoint());
  EXPECT_STREQ("G1", GetCurrentTabGroup());
  StopWindowTabs();
}

TEST_F(TitleBarsTest, LinkCodeButtonsOfTheTopTitleBar) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("codes");
  ASSERT_TRUE(m_pFrame->m_pTopTitle);
  CTitleButton button;
  button.m_wFlags = TITLE_LINK_CODE;
  struct Case {
    const char* code;
    const char* link;
    int command;
    const char* text;
  } cases[] = {{"-104", "a.b.c", 0x1012, "a,b,c"}, {"100", "u=%username%", 0x1013, nullptr}};
  for (const Case& c : cases) {
    delete pPage->m_pLastDrag;
    pPage->m_pLastDrag = nullptr;
    button.m_strText1 = c.code;
    button.m_strText2 = c.link;
    EXPECT_EQ(0, m_pFrame->m_pTopTitle->SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>(&button)));
    ASSERT_TRUE(pPage->m_pLastDrag) << c.code;
    EXPECT_EQ(c.command, pPage->m_pLastDrag->command);
    // Code 100 puts the login user into the link.
    const CString strText = c.text ? CString(c.text) : "u=" + GetLoginUserName(nullptr);
    EXPECT_STREQ(strText, pPage->m_pLastDrag->text);
  }
  // Other codes and a null button do nothing.
  delete pPage->m_pLastDrag;
  pPage->m_pLastDrag = nullptr;
  button.m_strText1 = "7";
  m_pFrame->m_pTopTitle->SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>(&button));
  EXPECT_EQ(0, m_pFrame->m_pTopTitle->SendMessage(g_nMsgHtmlClickUrl, 0, 0));
  EXPECT_FALSE(pPage->m_pLastDrag);
}

TEST_F(TitleBarsTest, TopTitleBarShowsTheFileButtonsAndSendsTheirCommands) {
  WriteBmp(ButtonPicture("l.bmp"), 24, 20, 0x0000FF);
  WriteBmp(ButtonPicture("r.bmp"), 24, 20, 0x00FF00);
  WriteBmp(ButtonPicture("toolbar_back.bmp"), 4, 4, 0x808080);
  WriteCfg("[Left]\r\nk=l.bmp,0,29884\r\n[Right]\r\nk=r.bmp,0,30004\r\n");
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("top");
  CMainFrmTopTitle* pBar = m_pFrame->m_pTopTitle;
  ASSERT_TRUE(pBar && pBar->GetSafeHwnd());
  ASSERT_EQ(1u, pBar->m_groupLeft.m_buttons.size());
  CRect rc;
  pBar->GetClientRect(&rc);
  ASSERT_GT(rc.Width(), 100);
  pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CClientDC dc(pBar);
  const CRect rcLeft = pBar->m_groupLeft.m_buttons[0]->m_rect;
  const CRect rcRight = pBar->m_groupRight.m_buttons[0]->m_rect;
  EXPECT_EQ(0, rcLeft.left);
  EXPECT_EQ(rc.right, rcRight.right);
  EXPECT_EQ(0x0000FFu, dc.GetPixel(rcLeft.CenterPoint()) & 0xFFFFFF);
  EXPECT_EQ(0x00FF00u, dc.GetPixel(rcRight.CenterPoint()) & 0xFFFFFF);
  EXPECT_EQ(0x808080u, dc.GetPixel(rc.Width() / 2, rc.Height() / 2) & 0xFFFFFF);

  pPage->m_commands.clear();
  const CPoint at = rcLeft.CenterPoint();
  pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ASSERT_EQ(1u, pPage->m_commands.size());
  EXPECT_EQ(29884u, pPage->m_commands[0]);
}

TEST_F(TitleBarsTest, WebButtonIsAnHtmlPaneBeforeTheRightRowAndTakesTheLoginAddress) {
  WriteBmp(ButtonPicture("r.bmp"), 24, 20, 0x00FF00);
  fs::create_directories(TestHome() + "Face/1");
  std::ofstream(TestHome() + "Face/1/top.htm") << "<html><body>top</body></html>";
  WriteCfg("[Right]\r\nk=r.bmp,0,30004\r\n[WebButton]\r\nUrl=top.htm\r\n");
  MakeMainFrame();
  CMainFrmTopTitle* pBar = m_pFrame->m_pTopTitle;
  ASSERT_TRUE(pBar && pBar->GetSafeHwnd());
  CHtmlInfoDlg* pPane = pBar->GetWebButton();
  ASSERT_TRUE(pPane && ::IsWindow(pPane->GetSafeHwnd()));
  EXPECT_EQ(pPane->GetParent(), pBar);
  EXPECT_STREQ(GetFaceFolder(1) + "top.htm", pPane->GetAddress());
  pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect rcPane;
  pPane->GetWindowRect(&rcPane);
  pBar->ScreenToClient(&rcPane);
  EXPECT_GT(rcPane.Width(), 0);
  EXPECT_LE(rcPane.right, pBar->m_groupRight.m_buttons[0]->m_rect.left);
  // A link of the page runs its command in the main window, which hands it to the page.
  CRecordingPageFrame* pPage = OpenPage("pane");
  pPage->m_commands.clear();
  CByteArray post;
  BOOL bCancel = FALSE;
  pPane->GetView()->OnBeforeNavigate2(GetFaceFolder(1) + "title&\xB9\xA4\xBE\xDF\xCC\xF5&29884", 0, "", post, "",
                                      &bCancel);  // 工具条
  EXPECT_TRUE(bCancel);
  EXPECT_EQ(std::vector<UINT>{29884}, pPage->m_commands);
  // After a login the page frame hands the main frame the bar's address.
  m_pFrame->SetWebButtonAddress("other.htm");
  EXPECT_STREQ(GetFaceFolder(1) + "other.htm", pPane->GetAddress());
}

TEST_F(TitleBarsTest, CaptionDrawsTheSkinTitleAndPageName) {
  // A caption of its own, made again where the program would start anew with other files.
  auto caption = std::make_unique<CMenuBarCaption>();
  WriteBmp(SettingFile("title_Mid.bmp"), 4, 24, 0x204080);
  WriteBmp(SettingFile("title_LeftRight.bmp"), 6, 24, 0x102030);
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("caption");
  pPage->m_strDisplayTitle = "PAGE";
  MemoryPicture none(400, 24);
  fs::rename(SettingFile("title_Mid.bmp"), SettingFile("mid.keep"));
  EXPECT_EQ(0, caption->Paint(&none.DC(), CRect(0, 0, 400, 24)));  // without the pictures: skin only
  fs::rename(SettingFile("mid.keep"), SettingFile("title_Mid.bmp"));
  caption = std::make_unique<CMenuBarCaption>();

  MemoryPicture pair(400, 24), alone(400, 24), titleOnly(400, 24);
  EXPECT_EQ(1, caption->Paint(&pair.DC(), CRect(0, 0, 400, 24)));
  EXPECT_EQ(0x102030u, pair.At(2, 12) & 0xFFFFFF);
  EXPECT_EQ(0x102030u, pair.At(397, 12) & 0xFFFFFF);
  EXPECT_EQ(0x204080u, pair.At(20, 12) & 0xFFFFFF);
  caption->Paint(&titleOnly.DC(), CRect(0, 0, 400, 24), g_strClientTitle);
  EXPECT_NE(pair.All(), titleOnly.All());  // the page name is drawn beside the title
  // "子标题不显示" = 1: the client title alone.
  const char* kKey = "\xd7\xd3\xb1\xea\xcc\xe2\xb2\xbb\xcf\xd4\xca\xbe";
  WriteIniInt("system", kKey, 1, GetProgramProfileFile());
  caption = std::make_unique<CMenuBarCaption>();
  caption->Paint(&alone.DC(), CRect(0, 0, 400, 24));
  WriteIniInt("system", kKey, 0, GetProgramProfileFile());
  EXPECT_EQ(titleOnly.All(), alone.All());
}

TEST_F(TitleBarsTest, DoubleClickOnTheMenuBarMaximisesAndRestores) {
  MakeMainFrame();
  CWnd* pBar = m_pFrame->GetMenuBar();
  ASSERT_TRUE(pBar);
  m_pFrame->ShowWindow(SW_MAXIMIZE);
  ASSERT_TRUE(m_pFrame->IsZoomed());
  EXPECT_TRUE(OnMenuBarMouse(pBar, CPoint(300, 5), WM_LBUTTONDBLCLK));
  EXPECT_FALSE(m_pFrame->IsZoomed());
  EXPECT_TRUE(OnMenuBarMouse(pBar, CPoint(300, 5), WM_LBUTTONDBLCLK));
  EXPECT_TRUE(m_pFrame->IsZoomed());
  // A maximised window is not dragged; other messages are not taken.
  EXPECT_FALSE(OnMenuBarMouse(pBar, CPoint(300, 5), WM_LBUTTONDOWN));
  EXPECT_FALSE(OnMenuBarMouse(pBar, CPoint(300, 5), WM_RBUTTONDOWN));
  m_pFrame->ShowWindow(SW_RESTORE);
  EXPECT_TRUE(OnMenuBarMouse(pBar, CPoint(300, 5), WM_LBUTTONDOWN));
}

TEST_F(TitleBarsTest, BoxTitleStripDrawsTheStripAndTheMaximiseMark) {
  // A caption of its own, made again where the program would start anew with other files.
  auto caption = std::make_unique<CMenuBarCaption>();
  MemoryPicture pic(200, 32);
  EXPECT_EQ(0, caption->DrawBoxTitleStrip(&pic.DC(), CRect(0, 0, 200, 32), 0x2000, "A", "B"));
  EXPECT_EQ(0xFFFFFFu, pic.At(100, 16) & 0xFFFFFF);
  WriteBmp(SettingFile("title_Chart.bmp"), 4, 4, 0x303030);
  WriteBmp(SettingFile("title_Chart_Max.bmp"), 16, 16, 0xC0C0C0);
  WriteBmp(SettingFile("title_Chart_Normal.bmp"), 16, 16, 0x00C000);
  caption = std::make_unique<CMenuBarCaption>();
  EXPECT_EQ(1, caption->DrawBoxTitleStrip(&pic.DC(), CRect(0, 0, 200, 32), 0x2000, "", ""));
  EXPECT_EQ(0x303030u, pic.At(100, 16) & 0xFFFFFF);
  EXPECT_EQ(0xC0C0C0u, pic.At(200 - 16, 16) & 0xFFFFFF);  // centred in the right 32 pixels
  EXPECT_EQ(0x303030u, pic.At(200 - 30, 16) & 0xFFFFFF);
  caption->DrawBoxTitleStrip(&pic.DC(), CRect(0, 0, 200, 32), 0x1000, "", "");
  EXPECT_EQ(0x00C000u, pic.At(200 - 16, 16) & 0xFFFFFF);
}

}  // namespace
