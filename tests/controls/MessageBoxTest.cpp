// The program's message boxes: the timed box's countdown and its own press, and the box
// built from a template in memory (layouts, check box memory in again.ini, keys).
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "controls/TimedMessageBox.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

constexpr int kBoxText = 0xFFFF;  // the text static of the layer's message box
const char* const kWait = "\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4: %i \xC3\xEB";  // 等待时间: %i 秒

class MessageBoxTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAll(); }
};

TEST_F(MessageBoxTest, TimedBoxCountsDownAndPressesItsCommand) {
  QScopedFakeClock clock;
  std::vector<CString> texts;
  std::vector<ModalScript::Step> steps;
  for (int i = 0; i < 6; ++i)
    steps.push_back([&](HWND box) {
      texts.push_back(ItemText(box, kBoxText));
      clock.Advance(1000);
    });
  ModalScript owner(steps);
  BOOL answered = TRUE;
  int result = ShowTimedMessageBox(MB_OKCANCEL, "Boss ", "Quelbo", 5000, IDCANCEL, kWait, owner.hwnd(), &answered);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(answered);
  std::vector<CString> expected;
  for (int s = 5; s >= 1; --s) {
    CString t;
    t.Format(CString("Boss ") + kWait, s);
    expected.push_back(t);
  }
  EXPECT_EQ(texts, expected);
}

TEST_F(MessageBoxTest, TimedBoxAnsweredByTheUser) {
  struct Case {
    const char* name;
    const char* format;
    const char* caption;
  } cases[] = {
      {"with a countdown", kWait, "Quelbo"},
      {"without a format", nullptr, "Quelbo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QScopedFakeClock clock;
    CString first;
    ModalScript owner({[&](HWND box) {
                         first = ItemText(box, kBoxText);
                         clock.Advance(1000);
                       },
                       [&](HWND box) { ClickButton(box, IDOK); }});
    BOOL answered = FALSE;
    EXPECT_EQ(ShowTimedMessageBox(MB_OKCANCEL, "Text", c.caption, 3000, IDCANCEL, c.format, owner.hwnd(), &answered),
              IDOK);
    EXPECT_TRUE(answered);
    EXPECT_EQ(first, c.format ? CString("Text\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4: 3 \xC3\xEB") : CString("Text"));
  }
}

}  // namespace
