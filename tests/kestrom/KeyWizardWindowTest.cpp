// The keyboard wizard as the program reaches it: the component library loaded by file name,
// the market groups and pages announced, a typed key opening the wizard beside a window, and
// the choice coming back to that window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "tools/common/FormulaDllLoader.h"
#include "chartlib/views/KeySwallow.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "core/securities/MarketInfo.h"
#include "core/base/ComponentRecords.h"
#include "core/securities/DragData.h"
#include "formula/evaluation/Expression.h"
#include "frames/KeyboardWizard.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// A window that keeps what the wizard sends it.
class CDragOwner : public CWnd {
 public:
  struct Delivery {
    WPARAM code;
    DragData data;            // the record of a security, a command or a page
    const void* item = nullptr;  // the formula of an indicator (code 4098)
  };
  std::vector<Delivery> deliveries;

  BOOL Create() {
    return CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 400, 300),
                    nullptr, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileDragData) {
      if (wParam == 4098)
        deliveries.push_back({wParam, DragData(), reinterpret_cast<const void*>(lParam)});
      else
        deliveries.push_back({wParam, *reinterpret_cast<const DragData*>(lParam)});
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

MSG KeyMessage(CWnd* pWnd, UINT message, UINT key) {
  MSG msg{};
  msg.hwnd = pWnd->GetSafeHwnd();
  msg.message = message;
  msg.wParam = key;
  return msg;
}

class KeyWizardWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One market of two groups, handed over as the program does after a market's start-up.
    market = new MarketInfo(0x1100);
    market->m_nSubTypeCount = 2;
    market->m_SubTypes[0].m_wType = 0x1101;
    std::strcpy(market->m_SubTypes[0].m_szName, "\xC9\xCF\xD6\xA4""A\xB9\xC9");  // 上证A股
    market->m_SubTypes[1].m_wType = 0x1100;
    std::strcpy(market->m_SubTypes[1].m_szName, "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD");  // 上证指数
    market->SetStockCount(5);
    const char* rows[][3] = {{"600000", "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "PFYH"},
                             {"600036", "\xD5\xD0\xC9\xCC\xD2\xF8\xD0\xD0", "ZSYH"},
                             {"601398", "\xB9\xA4\xC9\xCC\xD2\xF8\xD0\xD0", "GSYH"},
                             {"700001", "\xB2\xE2\xCA\xD4", "CS"},
                             {"1A0001", "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD", "SZZS"}};
    for (int i = 0; i < 5; ++i) {
      StockRecord* r = market->GetStockAt(i);
      r->m_Key.m_wMarketType = i < 4 ? 0x1101 : 0x1100;
      std::memcpy(r->m_Key.m_szCode, rows[i][0], 6);
      std::strncpy(r->m_szName, rows[i][1], sizeof r->m_szName);
      std::strncpy(r->m_szPinyin, rows[i][2], sizeof r->m_szPinyin);
    }
    const WizardGroupEntry groups[] = {{0, 4, market, 0x1101}, {4, 1, market, 0x1100}};
    WizardGroupList list{2, groups};
    KestromOpenInfo info;
    info.Init(0x500);
    info.window = &list;
    ASSERT_TRUE(GetFormulaDllLoader().Load());
    GetFormulaDllLoader().OpenExpress(reinterpret_cast<void*>(0x500), &info);

    CPageRecord page;
    page.m_strName = "\xB6\xE0\xB9\xC9\xCD\xAC\xC1\xD0";  // 多股同列
    page.m_strShortcut = "81";
    GetPageConfig()->RegisterPagesWithKeyWizard(&page);
  }
  static void TearDownTestSuite() {
    delete market;
    market = nullptr;
  }

  void SetUp() override { ASSERT_TRUE(owner.Create()); }
  void TearDown() override {
    if (wizard && ::IsWindow(wizard)) ::SendMessage(wizard, WM_CLOSE, 0, 0);
    owner.DestroyWindow();
    PumpUntilIdle();
  }

  // Opens the wizard for a key typed at the owner.
  void Type(UINT message, UINT key) {
    const MSG msg = KeyMessage(&owner, message, key);
    CWnd* pWizard = ShowKeyboardWizardForKey(&owner, &msg);
    wizard = pWizard ? pWizard->GetSafeHwnd() : nullptr;
    PumpUntilIdle();
  }
  HWND Edit() const { return ::GetDlgItem(wizard, 1001); }
  HWND List() const { return ::GetDlgItem(wizard, 1002); }
  std::string Input() const {
    char text[64] = {};
    ::GetWindowText(Edit(), text, sizeof text);
    return text;
  }
  // The first column of every row.
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    const int n = static_cast<int>(::SendMessage(List(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char row[128] = {};
      ::SendMessage(List(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      codes.push_back(std::string(row).substr(0, std::string(row).find('\t')));
    }
    return codes;
  }
  void KeyToEdit(UINT key) {
    ::SendMessage(Edit(), WM_KEYDOWN, key, 0);
    PumpUntilIdle();
  }
  void CharToEdit(char c) {
    ::SendMessage(Edit(), WM_CHAR, static_cast<BYTE>(c), 0);
    PumpUntilIdle();
  }

  static MarketInfo* market;
  CDragOwner owner;
  HWND wizard = nullptr;
};
MarketInfo* KeyWizardWindowTest::market = nullptr;

TEST(KestromLibrary, TheLoaderBindsEveryExport) {
  CFormulaDllLoader loader;
  ASSERT_TRUE(loader.Load());
  EXPECT_NE(nullptr, loader.m_pfnCloseCompile);
  EXPECT_NE(nullptr, loader.m_pfnOpenExpress);
  EXPECT_NE(nullptr, loader.m_pfnOpenCompile);
  EXPECT_NE(nullptr, loader.m_pfnOnMessage);
  EXPECT_NE(nullptr, loader.m_pfnShowExpression);
  EXPECT_NE(nullptr, loader.m_pfnFindExpression);
  EXPECT_NE(nullptr, loader.m_pfnSetControlColor);
  // Window types the component does not build answer null, as without the library.
  KestromOpenInfo info;
  info.Init(0xB00);
  EXPECT_EQ(nullptr, loader.OpenExpress(nullptr, &info));
  EXPECT_EQ(nullptr, loader.OpenExpress(nullptr, nullptr));
}

TEST_F(KeyWizardWindowTest, TypingNarrowsTheListAndEnterSendsTheSecurity) {
  Type(WM_CHAR, '6');
  ASSERT_TRUE(wizard && ::IsWindowVisible(wizard));
  EXPECT_EQ("6", Input());
  // The securities, then the market's ranking (61).
  EXPECT_EQ((std::vector<std::string>{"600000", "600036", "601398", "61"}), Codes());
  CharToEdit('0');
  EXPECT_EQ("60", Input());
  EXPECT_EQ((std::vector<std::string>{"600000", "600036", "601398"}), Codes());
  CharToEdit('0');
  CharToEdit('0');
  EXPECT_EQ((std::vector<std::string>{"600000", "600036"}), Codes());
  KeyToEdit(VK_DOWN);
  KeyToEdit(VK_RETURN);
  EXPECT_FALSE(::IsWindow(wizard));
  ASSERT_EQ(1u, owner.deliveries.size());
  EXPECT_EQ(0x1000u, owner.deliveries[0].code);
  EXPECT_EQ(0x1101, owner.deliveries[0].data.stock.m_wMarketType);
  EXPECT_EQ(0, std::memcmp("600036", owner.deliveries[0].data.stock.m_szCode, 6));
  EXPECT_FALSE(owner.deliveries[0].data.HasText());
}

TEST_F(KeyWizardWindowTest, InitialsPagesAndNoMatch) {
  struct Case {
    std::string typed;
    std::vector<std::string> rows;
  } cases[] = {
      {"SZZS", {"1A0001"}},       // the initials of a name
      {"81", {"81", "81"}},       // a page by its shortcut, then the command of those digits
      {"99", {}},                 // nothing: an empty list
  };
  for (const Case& c : cases) {
    Type(WM_KEYDOWN, c.typed[0]);
    ASSERT_TRUE(wizard) << c.typed;
    for (size_t i = 1; i < c.typed.size(); ++i) CharToEdit(c.typed[i]);
    EXPECT_EQ(c.rows, Codes()) << c.typed;
  }
  // Enter on a page sends its name; Enter on an empty list only closes.
  Type(WM_CHAR, '8');
  CharToEdit('1');
  KeyToEdit(VK_RETURN);
  ASSERT_EQ(1u, owner.deliveries.size());
  EXPECT_EQ(4104u, owner.deliveries[0].code);
  EXPECT_STREQ("\xB6\xE0\xB9\xC9\xCD\xAC\xC1\xD0", owner.deliveries[0].data.text);
  Type(WM_CHAR, '9');
  KeyToEdit(VK_RETURN);
  EXPECT_FALSE(::IsWindow(wizard));
  EXPECT_EQ(1u, owner.deliveries.size());
}

// A command's digits go as text without a security, an indicator as its compiled formula, and
// Ctrl held with Enter marks the record for an overlay even when Ctrl is up by the time the
// wizard sends it.
TEST_F(KeyWizardWindowTest, CommandsIndicatorsAndCtrlReachTheOwner) {
  auto ctrl = [](bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  };
  Type(WM_CHAR, '0');
  ASSERT_TRUE(wizard);
  ASSERT_FALSE(Codes().empty());
  EXPECT_EQ("0", Codes()[0]);
  KeyToEdit(VK_RETURN);
  ASSERT_EQ(1u, owner.deliveries.size());
  EXPECT_EQ(0x1000u, owner.deliveries[0].code);
  EXPECT_STREQ("0", owner.deliveries[0].data.text);
  EXPECT_TRUE(owner.deliveries[0].data.stock.IsEmpty());
  EXPECT_EQ(-1, owner.deliveries[0].data.command);

  Type(WM_CHAR, 'k');
  CharToEdit('d');
  CharToEdit('j');
  ASSERT_FALSE(Codes().empty());
  EXPECT_EQ("KDJ", Codes()[0]);
  KeyToEdit(VK_RETURN);
  ASSERT_EQ(2u, owner.deliveries.size());
  EXPECT_EQ(4098u, owner.deliveries[1].code);
  ASSERT_NE(nullptr, owner.deliveries[1].item);
  const auto* pFormula = static_cast<const CExpression*>(owner.deliveries[1].item);
  EXPECT_STREQ("KDJ", pFormula->name);
  EXPECT_TRUE(pFormula->IsCompiled());

  Type(WM_CHAR, '6');
  CharToEdit('0');
  CharToEdit('1');
  ctrl(true);
  ::SendMessage(Edit(), WM_KEYDOWN, VK_RETURN, 0);
  ctrl(false);
  PumpUntilIdle();
  ASSERT_EQ(3u, owner.deliveries.size());
  EXPECT_EQ(0, std::memcmp("601398", owner.deliveries[2].data.stock.m_szCode, 6));
  EXPECT_EQ(KEY_WIZARD_OVERLAY, owner.deliveries[2].data.command);
}

TEST_F(KeyWizardWindowTest, EscAndLosingTheFocusClose) {
  Type(WM_CHAR, '6');
  ASSERT_TRUE(wizard);
  // The wizard is the component's open window (the page frames hand it their answers) while
  // it is open; a request that answers a result code leaves it so.
  CWnd* open = GetFormulaDllLoader().GetOpenWindow();
  ASSERT_NE(nullptr, open);
  EXPECT_EQ(wizard, open->GetSafeHwnd());
  KestromOpenInfo save;
  save.Init(0x2000);  // the common marks are saved: 1 or 0, no window
  GetFormulaDllLoader().OpenExpress(nullptr, &save);
  ASSERT_NE(nullptr, GetFormulaDllLoader().GetOpenWindow());
  EXPECT_EQ(wizard, GetFormulaDllLoader().GetOpenWindow()->GetSafeHwnd());
  KeyToEdit(VK_ESCAPE);
  EXPECT_FALSE(::IsWindow(wizard));
  EXPECT_EQ(nullptr, GetFormulaDllLoader().GetOpenWindow());
  Type(WM_CHAR, '6');
  ASSERT_TRUE(wizard);
  owner.SetFocus();
  PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(wizard));
  EXPECT_TRUE(owner.deliveries.empty());
}

TEST_F(KeyWizardWindowTest, KeysThatDoNotOpenIt) {
  struct Case {
    UINT message;
    UINT key;
    const char* input;  // null: no wizard
  } cases[] = {
      {WM_KEYDOWN, VK_NUMPAD5, "5"}, {WM_KEYDOWN, VK_F5, nullptr}, {WM_KEYDOWN, VK_TAB, nullptr},
      {WM_KEYDOWN, VK_ESCAPE, nullptr}, {WM_KEYDOWN, VK_PRIOR, nullptr}, {WM_CHAR, 'a', "a"},
      {WM_KEYDOWN, 'A', "A"}, {WM_KEYUP, 'B', nullptr}, {WM_LBUTTONDOWN, 'a', nullptr},
  };
  for (const Case& c : cases) {
    Type(c.message, c.key);
    if (!c.input) {
      EXPECT_EQ(nullptr, wizard) << c.key;
      continue;
    }
    ASSERT_NE(nullptr, wizard) << c.key;
    EXPECT_EQ(c.input, Input());
    ::SendMessage(wizard, WM_CLOSE, 0, 0);
    PumpUntilIdle();
  }
  // A new wizard replaces the open one.
  Type(WM_CHAR, '6');
  const HWND first = wizard;
  Type(WM_CHAR, '7');
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ((std::vector<std::string>{"700001"}), Codes());
}

// The character of a key that a chart object took for its own editor reaches the page frame
// as well: it is dropped, once.
TEST_F(KeyWizardWindowTest, ACharacterAChartObjectTookIsDroppedOnce) {
  KeySwallowFlag() = TRUE;
  EXPECT_EQ(nullptr, ShowKeyboardWizardForFrameChar(&owner, 'a'));
  EXPECT_FALSE(KeySwallowFlag());
  CWnd* pWizard = ShowKeyboardWizardForFrameChar(&owner, 'b');
  ASSERT_NE(nullptr, pWizard);
  wizard = pWizard->GetSafeHwnd();
  PumpUntilIdle();
  EXPECT_EQ("b", Input());
}

// The colours that the page frame hands over (the first entry: background and text) paint
// the open wizard's list and edit, and a wizard opened later too.
TEST_F(KeyWizardWindowTest, TheFramesColoursPaintTheWizard) {
  auto pixelOf = [](HWND hWnd, int x, int y) {
    ::UpdateWindow(hWnd);
    HDC dc = ::GetDC(hWnd);
    COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(hWnd, dc);
    return colour;
  };
  auto background = [&](HWND hWnd) {
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    return pixelOf(hWnd, rc.right - 3, rc.bottom - 3);  // below and beside any text
  };
  ControlColorBlock block;
  block.entries[0].crFirst = RGB(0, 0, 128);
  block.entries[0].crSecond = RGB(255, 255, 0);
  block.entries[1].crFirst = RGB(0, 128, 0);  // the other entries are not the wizard's
  Type(WM_CHAR, '6');
  ASSERT_TRUE(wizard);
  EXPECT_NE(RGB(0, 0, 128), background(List()));
  GetFormulaDllLoader().SetControlColor(0, &block);
  PumpUntilIdle();
  EXPECT_EQ(RGB(0, 0, 128), background(List()));
  EXPECT_EQ(RGB(0, 0, 128), background(Edit()));
  // The typed text is drawn in the text colour.
  bool textColour = false;
  RECT rc;
  ::GetClientRect(Edit(), &rc);
  for (int x = 0; x < rc.right && !textColour; ++x)
    for (int y = 0; y < rc.bottom && !textColour; ++y) textColour = pixelOf(Edit(), x, y) == RGB(255, 255, 0);
  EXPECT_TRUE(textColour);
  ::SendMessage(wizard, WM_CLOSE, 0, 0);
  PumpUntilIdle();
  Type(WM_CHAR, '7');
  ASSERT_TRUE(wizard);
  EXPECT_EQ(RGB(0, 0, 128), background(List()));
  // White on black again for the other tests.
  block.entries[0].crFirst = RGB(255, 255, 255);
  block.entries[0].crSecond = RGB(0, 0, 0);
  GetFormulaDllLoader().SetControlColor(0, &block);
}

}  // namespace
