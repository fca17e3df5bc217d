// The login window through QevSetCommOptions 0x1 of the loaded library: the site list of the
// main login kind, what OK puts into the connect block, its refusals and Cancel; the placing of
// controls of the skinned variant and the hover link, linked in.
#include <gtest/gtest.h>

#include <set>

#include "CommoraLibrary.h"
#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/windows/HoverLinkLabel.h"
#include "commlib/windows/PropertyPageLogin.h"
#include "commlib/res/CommWindowIds.h"

namespace {

// The test compares prompts byte for byte, so the text is spelled as GBK escapes and does not
// depend on the encoding of this source.
const char* kMustAdd = "\xb1\xd8\xd0\xeb\xcc\xed\xbc\xd3\xd2\xbb\xb8\xf6\xb5\xd8\xd6\xb7\xa3\xa1";     // 必须添加一个地址！
const char* kMustChoose = "\xb1\xd8\xd0\xeb\xd1\xa1\xd4\xf1\xd2\xbb\xb8\xf6\xb5\xd8\xd6\xb7\xa3\xa1";  // 必须选择一个地址！

// Sets up the stored servers and site, then runs the window through the library's options entry
// point. A ModalScript must exist before RunLogin, because the call does not return until the
// window closes.
class LoginWindow : public SettingsHome {
 protected:
  void SetUp() override {
    // The base part runs first. The check after it is fatal because RunLogin calls the entry point
    // without testing it.
    SettingsHome::SetUp();
    ASSERT_NE(CommoraLibrary::Get().options, nullptr);
  }
  // A site block with quotes as the main login kind and a common user.
  static SiteBlock Site(int commonSwitch, int random, const char* current) {
    // Zero-filled, so every field not set below is off or empty. Index 0 of the per-kind arrays
    // goes with the records the tests add as kind 1.
    SiteBlock site{};
    site.bMainMarket[0] = 1;
    site.bCommonUser = static_cast<BYTE>(commonSwitch);
    site.bRandomServer[0] = static_cast<BYTE>(random);
    std::strcpy(site.szCommonUser, "cu");
    std::strcpy(site.szCommonPassword, "cp");
    std::strcpy(site.szServerName[0], current);
    return site;
  }
  // Takes the record by value, so the caller's record keeps its own user.
  static ServerRecord WithUser(ServerRecord r, const char* user, const char* password) {
    std::strcpy(r.szUser, user);
    std::strcpy(r.szPassword, password);
    return r;
  }
  // Yields 1 when OK was accepted and 0 when the window was cancelled.
  int RunLogin(QevConnectBlock& block) { return CommoraLibrary::Get().options(nullptr, "", nullptr, 0x1, &block); }
  static int ComboSel(HWND d, int id) { return static_cast<int>(SendMessage(Item(d, id), CB_GETCURSEL, 0, 0)); }
};

TEST_F(LoginWindow, OkFillsTheConnectBlock) {
  struct Case {
    const char* what;
    int commonSwitch, random;
    const char* current;
    int choose;  // the list entry to pick, -1 to leave the selection as it opens
    const char* prompt;
    // The accepted addresses. A random server may be any of the three listed, so that case names
    // them all; the refused case expects an empty address.
    std::set<std::string> addresses;
    const char* user;
  } cases[] = {
      {"common user", 1, 0, GBK_QUOTES "-A", -1, nullptr, {"10.0.0.1"}, "cu"},
      {"the record's user", 0, 0, GBK_QUOTES "-A", -1, nullptr, {"10.0.0.1"}, "ru"},
      {"name with (: looked up before it", 0, 0, GBK_QUOTES "-A", 2, nullptr, {"10.0.0.2"}, "bu"},
      {"random server", 1, 1, GBK_QUOTES "-A", -1, nullptr, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, "cu"},
      {"no selection", 1, 0, GBK_QUOTES "-Gone", -1, kMustChoose, {""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case afresh: the list must hold exactly 3 entries every time, so servers of the
    // case before may not pile up.
    SetUp();
    AddServer(WithUser(Record(1, "A", "10.0.0.1", 7001), "ru", "rp"));
    AddServer(WithUser(Record(1, "B", "10.0.0.2", 7002), "bu", "bp"));
    AddServer(WithUser(Record(1, "B(x)", "10.0.0.3", 7003), "xu", "xp"));
    AddServer(Record(2, "F", "10.0.0.9", 7009));  // another kind: not listed
    StoreSite(Site(c.commonSwitch, c.random, c.current));
    QevConnectBlock block{};
    // Written by the step while the window is open and checked after RunLogin, when the control is
    // gone.
    bool listEnabled = true;
    ModalScript script({[&](HWND d) {
                          EXPECT_EQ(Text(d), "\xd3\xc3\xbb\xa7\xb5\xc7\xc2\xbc");  // 用户登录
                          EXPECT_EQ(SendMessage(Item(d, IDC_SITE_LIST), CB_GETCOUNT, 0, 0), 3);
                          EXPECT_EQ(ItemText(d, IDC_LOGIN_USER), "cu");
                          listEnabled = Enabled(d, IDC_SITE_LIST);
                          if (c.choose >= 0) {
                            // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a
                            // user's choice would cause is sent by hand.
                            SendMessage(Item(d, IDC_SITE_LIST), CB_SETCURSEL, c.choose, 0);
                            SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_SITE_LIST, CBN_SELCHANGE),
                                        reinterpret_cast<LPARAM>(Item(d, IDC_SITE_LIST)));
                          }
                          // Posted, not sent: the step returns before OK is handled, and a refusal
                          // box then meets the next step.
                          PostMessage(d, WM_COMMAND, IDOK, 0);
                        },
                        [&](HWND top) {
                          // AnswerBox is called only here, inside the step, because the script is
                          // still being constructed while its list of steps is built.
                          if (c.prompt) script.AnswerBox()(top);
                        }});
    // A refusal leaves the login window open. With the steps used up, the script cancels it, hence
    // 0.
    EXPECT_EQ(RunLogin(block), c.prompt ? 0 : 1);
    // With a random server there is nothing to choose, so the list is disabled.
    EXPECT_EQ(listEnabled, c.random == 0);
    if (c.prompt) {
      ASSERT_EQ(script.prompts.size(), 1u);
      EXPECT_EQ(script.prompts[0], c.prompt);
    }
    EXPECT_EQ(c.addresses.count(Field(block.address, sizeof block.address)), 1u) << block.address;
    EXPECT_EQ(Field(block.user, sizeof block.user), c.user);
  }
}

// The only record is of kind 2, so the list is empty and OK asks to add an address, not to choose
// one.
TEST_F(LoginWindow, NoServerOfTheMainKindIsRefused) {
  AddServer(Record(2, "F", "10.0.0.9", 7009));
  StoreSite(Site(1, 0, ""));
  QevConnectBlock block{};
  ModalScript script({[&](HWND d) {
                        EXPECT_EQ(SendMessage(Item(d, IDC_SITE_LIST), CB_GETCOUNT, 0, 0), 0);
                        PostMessage(d, WM_COMMAND, IDOK, 0);
                      },
                      [&](HWND box) { script.AnswerBox()(box); }});
  EXPECT_EQ(RunLogin(block), 0);
  ASSERT_EQ(script.prompts.size(), 1u);
  EXPECT_EQ(script.prompts[0], kMustAdd);
  EXPECT_EQ(block.address[0], 0);
}

// Shows which changes outlive Cancel: the chosen site and the auto-login switch are read back from
// the store while the window is still open.
TEST_F(LoginWindow, SiteChangeAndAutoLoginAreWrittenAtOnceAndCancelKeepsThem) {
  AddServer(Record(1, "A", "10.0.0.1", 7001));
  AddServer(Record(1, "B", "10.0.0.2", 7002));
  StoreSite(Site(1, 0, GBK_QUOTES "-A"));
  QevConnectBlock block{};
  ModalScript script({[&](HWND d) {
    EXPECT_EQ(ComboSel(d, IDC_SITE_LIST), 0);
    // Typed text is not kept: the site change below puts the stored common user back.
    SetText(d, IDC_LOGIN_USER, "typed");
    SendMessage(Item(d, IDC_SITE_LIST), CB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_SITE_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(d, IDC_SITE_LIST)));
    EXPECT_EQ(ItemText(d, IDC_LOGIN_USER), "cu");  // the stored user again
    EXPECT_EQ(Field(StoredSite().szServerName[0], 128), GBK_QUOTES "-B");
    Click(d, IDC_AUTO_LOGIN);
    EXPECT_EQ(StoredSite().bAutoConnect, 1);
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(RunLogin(block), 0);
  EXPECT_EQ(block.address[0], 0);
  EXPECT_EQ(StoredSite().bAutoConnect, 1);
  // Site() left this switch at 0, so the window itself turned it on, even though it was cancelled.
  EXPECT_EQ(StoredSite().bLoginWindow, 1);
}

TEST_F(LoginWindow, PlaceLoginControlFromTheProfile) {
  const char* profile = CommSettings().profilePath.c_str();
  // The four numbers are left, top, width and height: "10,20,100,30" must give the rectangle 10,20
  // to 110,50 checked below.
  WriteIniString("LoginPostionSetting", "Good", "10,20,100,30", profile);
  WriteIniString("LoginPostionSetting", "Bad", "1,2,x", profile);
  StoreSite(Site(1, 0, ""));
  // The dialog here is linked into the test, so the stored site is read into this manager by hand
  // before the dialog is built.
  CCommHandleManager::Get().ReadSiteBlock();
  CPropertyPageLogin dlg(IDD_LOGIN);
  ModalScript script({[&](HWND d) {
    struct Case {
      const char* key;
      int id;
      bool shown;
      const char* storedAfter;
    } cases[] = {{"Good", IDC_LOGIN_USER, true, "10,20,100,30"},
                 {"Bad", IDC_LOGIN_PASSWORD, false, ""},
                 {"Missing", IDC_LOGIN_SETTINGS, false, ""}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      dlg.PlaceLoginControl(c.id, c.key);
      EXPECT_EQ(Visible(d, c.id), c.shown);
      char stored[64] = "?";
      GetPrivateProfileString("LoginPostionSetting", c.key, "<none>", stored, sizeof stored, profile);
      EXPECT_EQ(std::string(stored), c.storedAfter);  // a bad value is written back empty
    }
    // Only the well-formed value adds a hot area. A failed ASSERT leaves just this step, and the
    // script then cancels the window.
    ASSERT_EQ(dlg.m_hotAreas.GetSize(), 1);
    EXPECT_EQ(dlg.m_hotAreas[0].id, IDC_LOGIN_USER);
    CRect r;
    GetWindowRect(Item(d, IDC_LOGIN_USER), &r);
    // ScreenToClient converts one point at a time, so both corners are passed.
    ScreenToClient(d, &r.TopLeft());
    ScreenToClient(d, &r.BottomRight());
    EXPECT_EQ(r, CRect(10, 20, 110, 50));
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  }});
  dlg.DoModal();
}

// A parent that keeps the static clicks it hears of.
int g_clicks = 0;
// STN_CLICKED is 0, so any WM_COMMAND with a zero high word counts. The label is the parent's only
// child, which keeps the count exact.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) ++g_clicks;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Sends the mouse messages directly, so the result does not depend on the real pointer. The same
// moves and clicks are tried inactive first, then active.
TEST(HoverLinkLabel, StatesOnlyWhileActive) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ParentProc;
  wc.lpszClassName = "HoverLinkParent";
  RegisterClass(&wc);
  HWND parent = CreateWindowEx(0, "HoverLinkParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
  HWND label = CreateWindowEx(0, "STATIC", "link text", WS_CHILD | WS_VISIBLE, 10, 10, 120, 20, parent,
                              reinterpret_cast<HMENU>(11044), nullptr, nullptr);
  CHoverLinkLabel link;
  link.SubclassWindow(label);
  EXPECT_NE(link.m_pFont, nullptr);
  EXPECT_EQ(std::string(link.m_strText), "link text");
  // The label was created without SS_NOTIFY, and a static control reports clicks only with it, so
  // subclassing must have added it.
  EXPECT_TRUE(GetWindowLong(label, GWL_STYLE) & SS_NOTIFY);
  link.m_crNormal = RGB(0, 0, 255);
  link.m_crHover = RGB(255, 0, 0);
  link.m_bUnderlineNormal = link.m_bUnderlineHover = TRUE;

  g_clicks = 0;
  SendMessage(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(link.m_bTracking);  // inactive: swallowed
  SendMessage(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessage(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(g_clicks, 0);

  link.m_bActive = TRUE;
  SendMessage(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(link.m_bTracking);
  SendMessage(label, WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(link.m_bHover);
  // Paints now, while the hover state is still set.
  UpdateWindow(label);
  SendMessage(label, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(link.m_bHover);
  EXPECT_FALSE(link.m_bTracking);
  SendMessage(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(link.m_bPressed);
  SendMessage(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(link.m_bPressed);
  // One press and release gives one click; the earlier inactive pair added none.
  EXPECT_EQ(g_clicks, 1);
  // Detached before the parent destroys the label, so the link object no longer holds the window.
  link.UnsubclassWindow();
  DestroyWindow(parent);
}

}  // namespace
