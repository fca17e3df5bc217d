// The server-side condition selection: the request record, the answer's keys against its
// length, the categories of condition.ini, the change column and the window's centring.
#include <gtest/gtest.h>

#include <cstring>

#include "AnalysisTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "blocks/DlgSrvCondition.h"
#include "frames/commands/MainCommandServices.h"
#include "chartlib/display/NumberFormat.h"

using namespace analysistest;

namespace {

TEST(SrvCondition, RequestCarriesAtMostThirtyTwoBytesOfTheName) {
  const char name[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // 36 characters
  const Bytes r = BuildConditionRequest(name, 0x5A, 0x01020304);
  ASSERT_EQ(64u, r.size());
  EXPECT_EQ(0x08, r[0]);
  EXPECT_EQ(0x04, r[1]);
  EXPECT_EQ(0x5A, r[2]);
  INT32 key = 0;
  std::memcpy(&key, &r[4], 4);
  EXPECT_EQ(0x01020304, key);
  // The length field holds the size of the whole packet, low byte first.
  EXPECT_EQ(64, r[16] | r[17] << 8);
  // The name fills bytes 24 to 55 without a terminator, so it stops after "012345".
  EXPECT_EQ(0, std::memcmp(&r[24], name, 32));
  // Samples the edges of the unused ranges; a name running on past its field would put '6' into
  // byte 56.
  for (size_t i : {3u, 8u, 15u, 18u, 23u, 56u, 63u}) EXPECT_EQ(0, r[i]) << i;
}

// Builds an answer with a 56-byte head followed by 8 bytes for each key. lFile is meant to count
// the 4 bytes at offset 52 plus the keys, so two keys need 4 + 16 = 20, but it is written as given
// so that a case can overstate it.
Bytes SelectionAnswer(INT32 lFile, const std::vector<StockKey>& keys) {
  Bytes b(56 + 8 * keys.size(), 0);
  b[0] = 0x08, b[1] = 0x04;
  std::memcpy(&b[48], &lFile, 4);
  const INT32 magic = 888;
  std::memcpy(&b[52], &magic, 4);
  for (size_t i = 0; i < keys.size(); ++i) std::memcpy(&b[56 + 8 * i], &keys[i], 8);
  return b;
}

TEST(SrvCondition, AnswerKeysNeverReachPastThePacket) {
  const StockKey a = calctest::Key(0x1101, "600000"), b = calctest::Key(0x1201, "000001");
  // An overstated length, 404 bytes with one key present, must report failure yet still give the
  // key that is there. A packet of 40 bytes ends before the length field at 48 and gives none.
  struct Case {
    const char* what;
    Bytes answer;
    BOOL ok;
    size_t keys;
  } cases[] = {
      {"an empty selection", SelectionAnswer(4, {}), TRUE, 0},
      {"two securities", SelectionAnswer(20, {a, b}), TRUE, 2},
      {"a length beyond the packet", SelectionAnswer(4 + 8 * 50, {a}), FALSE, 1},
      {"no length field", Bytes(40, 0), FALSE, 0},
  };
  for (const Case& c : cases) {
    std::vector<StockKey> keys;
    EXPECT_EQ(c.ok, ReadSelectionKeys(c.answer.data(), int(c.answer.size()), keys)) << c.what;
    EXPECT_EQ(c.keys, keys.size()) << c.what;
  }
}

TEST(SrvCondition, ExplanationSectionIsNoCategory) {
  const std::string path = SettingFile("condition-test.ini");
  WriteFile(path,
            "[\xCB\xB5\xC3\xF7]\r\nx=y\r\n[\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA]\r\na=1\r\n[\xD0\xCE\xCC\xAC]\r\nb=2\r\n");
  CStringArray categories;
  ReadConditionCategories(path.c_str(), categories);
  ASSERT_EQ(2, categories.GetSize());
  EXPECT_EQ(CString("\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"), categories[0]);  // 技术指标
  EXPECT_EQ(CString("\xD0\xCE\xCC\xAC"), categories[1]);                  // 形态
  CStringArray none;
  // A missing file is no error: the list simply stays empty.
  ReadConditionCategories(SettingFile("no-such-condition.ini").c_str(), none);
  EXPECT_EQ(0, none.GetSize());
}

TEST(SrvCondition, ChangeColumn) {
  // The change is (last - reference) / reference, so 8766 against 10000 gives -12.34%. An
  // unchanged price gets a blank where the sign would stand, and a last price of 0 is answered
  // before the formula could make it -100%.
  struct Case {
    int last, reference;
    CString text;
  } cases[] = {
      {0, 1000, "0"},                      // nothing traded: a plain 0
      {1100, 1000, "+10.00%"},
      {8766, 10000, "-12.34%"},
      {1000, 1000, " 0.00%"},
      {1000, 0, CString(PLACEHOLDER_TEXT)},  // no reference: no change to give
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, ChangeText(c.last, c.reference)) << c.last << " " << c.reference;
}

TEST(SrvCondition, PriceColumnsAreNeverSigned) {
  // The price is divided by its unit and shown with the given digits: 5377 / 100 gives 53.77. Zero
  // means no price and gives the placeholder.
  struct Case {
    int price, unit;
    short digits;
    CString text;
  } cases[] = {
      {5377, 100, 2, "53.77"},
      {5105, 100, 2, "51.05"},
      {123456, 1000, 3, "123.456"},
      {0, 100, 2, CString(PLACEHOLDER_TEXT)},  // no price yet
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, PriceText(c.price, c.unit, c.digits)) << c.price;
}

TEST(SrvCondition, CentredInTheFullScreenArea) {
  // (1024 - 300) / 2 = 362 and (738 - 200) / 2 = 269.
  EXPECT_EQ(CPoint(362, 269), CenteredOrigin(CSize(300, 200), CSize(1024, 738)));
  EXPECT_EQ(CPoint(362, 269), CenteredOrigin(CSize(301, 201), CSize(1024, 738)));  // halves cut toward zero
  // Area and window are halved separately: 199 / 2 - 200 / 2 = 99 - 100 = -1, where halving the
  // difference would give 0. A window larger than the area gets a negative origin.
  EXPECT_EQ(CPoint(-50, -1), CenteredOrigin(CSize(300, 200), CSize(200, 199)));
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "w", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  CenterWindowOnScreen(&window);
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_EQ(CenteredOrigin(CSize(300, 200), CSize(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN))),
            rect.TopLeft());
  // Centring moves the window but must not resize it.
  EXPECT_EQ(CSize(300, 200), rect.Size());
  window.DestroyWindow();
  CenterWindowOnScreen(nullptr);  // left alone
}

TEST(SrvConditionWindow, OneWindowListsTheCategoriesAndIgnoresOtherRequesters) {
  WriteFile(SettingFile("condition.ini"),
            "[\xCB\xB5\xC3\xF7]\r\nx=y\r\n[T1]\r\nc1=first\r\nc2=\r\n[T2]\r\nc3=third\r\n");
  CMainCommandServices services;
  services.OpenWindow(27189, "MekDlgSrvCondition", nullptr);
  MekDlgSrvCondition* pWindow = SrvConditionSlot();
  ASSERT_NE(nullptr, pWindow);
  // A second open command must return to the existing window instead of making another.
  services.OpenWindow(27189, "MekDlgSrvCondition", nullptr);
  EXPECT_EQ(pWindow, SrvConditionSlot());
  EXPECT_EQ(2, pWindow->m_tab.GetItemCount());
  // The first category's conditions are listed at the start, including c2, whose value is empty.
  ASSERT_EQ(2, pWindow->m_listConditions.GetItemCount());
  EXPECT_EQ(CString("c1"), pWindow->m_listConditions.GetItemText(0, 0));
  EXPECT_EQ(5, pWindow->m_listResult.GetHeaderCtrl()->GetItemCount());
  // An answer for another requester is not this window's.
  pWindow->m_listResult.InsertItem(0, "kept");
  const StockKey a = calctest::Key(0x1101, "600000");
  Bytes answer = SelectionAnswer(12, {a});
  // The sequence byte is the current one, so the requester key is the only thing that marks the
  // answer as foreign.
  answer[2] = GetPacketSequence();
  const INT32 other = pWindow->GetRequesterKey() + 1;
  std::memcpy(&answer[4], &other, 4);
  Deliver(pWindow, answer, g_nMsgCommData);
  EXPECT_EQ(1, pWindow->m_listResult.GetItemCount());
  pWindow->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(nullptr, SrvConditionSlot());
}

}  // namespace
