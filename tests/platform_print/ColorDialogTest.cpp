// ChooseColor driven by clicks and keys.
#include <gtest/gtest.h>

#include "DialogScript.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// The centre of basic colour `i` (eight to a row) and of custom colour `i`, in dialog units.
void ClickBasic(HWND d, int i) { ClickAt(d, 6 + (i % 8) * 16 + 7, 16 + (i / 8) * 12 + 5); }
// Same eight-column grid as the basic colours, but starting at y 112. Index 3 gives x = 6 + 3 * 16
// + 7 = 61 and y = 112 + 0 + 5 = 117.
void ClickCustom(HWND d, int i) { ClickAt(d, 6 + (i % 8) * 16 + 7, 112 + (i / 8) * 12 + 5); }

// ChooseColor does not return until the dialog ends, so the clicks and edits are handed to the
// owner beforehand as steps.
TEST(ColorDialog, FullyOpenedDefinesAColourAndAddsItToTheCustomColours) {
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  custom[3] = RGB(1, 2, 3);
  ScriptedOwner owner({
      [](HWND d) {
        EXPECT_EQ(ItemText(d, COLOR_RED), "10");
        EXPECT_EQ(ItemText(d, COLOR_GREEN), "20");
        EXPECT_EQ(ItemText(d, COLOR_BLUE), "30");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, COLOR_MIX)));  // already open
        SetDlgItemText(d, COLOR_GREEN, "200");
        SetDlgItemText(d, COLOR_BLUE, "999");  // more than a channel holds
        // Takes the fields as they stand now: 10, 200 and 999, with the last held to 255. That is
        // the colour expected in custom[0] at the end.
        SendDlgItemMessage(d, COLOR_ADD, BM_CLICK, 0, 0);
      },
      [](HWND d) {
        ClickCustom(d, 3);  // the caller's own custom colour
      },
      [](HWND d) {
        EXPECT_EQ(ItemText(d, COLOR_RED), "1");
        // The click replaced all three fields with the custom colour, so each is typed again
        // before Return accepts them.
        SetDlgItemText(d, COLOR_RED, "10");
        SetDlgItemText(d, COLOR_GREEN, "200");
        SetDlgItemText(d, COLOR_BLUE, "255");
        InjectKeyPress(VK_RETURN);
      },
  });
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner.hwnd();
  cc.rgbResult = RGB(10, 20, 30);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 200, 255));
  EXPECT_EQ(custom[0], RGB(10, 200, 255));  // added to the first slot
  // Picking a custom colour and then editing the fields must not write back into the slot it came
  // from.
  EXPECT_EQ(custom[3], RGB(1, 2, 3));
  EXPECT_EQ(custom[1], RGB(255, 255, 255));
}

TEST(ColorDialog, ABasicColourClickedAndTheFullPartOpenedByItsButton) {
  ScriptedOwner owner({
      [](HWND d) {
        // Index 8 is column 0 of row 1, so the click lands at x = 6 + 0 + 7 = 13 and y = 16 + 12 +
        // 5 = 33.
        ClickBasic(d, 8);  // the second row starts with pure red
      },
      [](HWND d) {
        RECT before;
        GetWindowRect(d, &before);
        SendDlgItemMessage(d, COLOR_MIX, BM_CLICK, 0, 0);
        RECT after;
        GetWindowRect(d, &after);
        // Both rectangles are read within one step, so the window must already have grown when the
        // button's click message returns.
        EXPECT_GT(after.right - after.left, before.right - before.left);
        EXPECT_EQ(ItemText(d, COLOR_RED), "255");
        EXPECT_EQ(ItemText(d, COLOR_GREEN), "0");
        InjectKeyPress(VK_RETURN);
      },
  });
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner.hwnd();
  cc.rgbResult = RGB(9, 9, 9);  // ignored without CC_RGBINIT
  COLORREF custom[16] = {};
  cc.lpCustColors = custom;
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
}

TEST(ColorDialog, CancelLeavesEverythingAndBadStructuresAreRefused) {
  COLORREF custom[16] = {};
  ScriptedOwner owner({
      [](HWND d) {
        ClickBasic(d, 8);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, COLOR_MIX)));  // CC_PREVENTFULLOPEN
        // This click must leave no trace in the caller's array: custom[0] is still 0 after the
        // cancel.
        SendDlgItemMessage(d, COLOR_ADD, BM_CLICK, 0, 0);
        InjectKeyPress(VK_ESCAPE);
      },
  });
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner.hwnd();
  cc.rgbResult = RGB(1, 2, 3);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN | CC_FULLOPEN;
  EXPECT_FALSE(ChooseColor(&cc));
  // A cancel and a failure both return FALSE; an extended error of 0 is what marks this one as a
  // cancel.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  EXPECT_EQ(custom[0], 0u);

  // Any size other than that of the structure is refused with CDERR_STRUCTSIZE, so no further
  // script step is needed for these calls.
  cc.lStructSize = 12;
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  EXPECT_FALSE(ChooseColor(nullptr));
}

}  // namespace
