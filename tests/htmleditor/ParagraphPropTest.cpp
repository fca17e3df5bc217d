// The paragraph properties dialog: its line-height presets and the stored height it brings
// back, answered by a script.
#include <gtest/gtest.h>

#include "htmleditor/HyperParagraphProp.h"
#include "htmleditor/res/HtmlEditorIds.h"
#include "tests/ScriptedOwner.h"

namespace {

CString ItemText(HWND dialog, int id) {
  char buf[512] = "";
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// SendMessage returns after the dialog has handled the click, so a script can read the result on
// its next line.
void Press(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would raise
// is sent by hand.
void ChoosePreset(HWND dialog, int index) {
  SendDlgItemMessage(dialog, IDC_PARA_LINE_PRESET, CB_SETCURSEL, WPARAM(index), 0);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_PARA_LINE_PRESET, CBN_SELCHANGE),
              reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PARA_LINE_PRESET)));
}

// Preset 0 brings back the stored height, 1 empties the edit, and 2, 3 and 4 write 1, 1.5 and 2.
// After each choice the list has no selection again, so the edit alone carries the value that OK
// stores. The space before and the alignment must come through unchanged.
TEST(ParagraphProp, PresetsFillTheLineHeight) {
  const struct {
    int preset;
    const char* stored;
    const char* result;
  } cases[] = {{3, "", "1.5"}, {2, "3", "1"}, {4, "", "2"}, {1, "1.5", ""}, {0, "3", "3"}};
  for (const auto& c : cases) {
    CString shown;
    // The script runs inside DoModal and captures by reference, so the case and the shown text
    // must outlive the dialog.
    ScriptedOwner owner({[&](HWND dialog) {
      ChoosePreset(dialog, c.preset);
      shown = ItemText(dialog, IDC_PARA_LINE_HEIGHT);
      EXPECT_EQ(-1, int(SendDlgItemMessage(dialog, IDC_PARA_LINE_PRESET, CB_GETCURSEL, 0, 0))) << c.preset;
      Press(dialog, IDOK);
    }});
    CHyperParagraphProp dialog(CWnd::FromHandle(owner.hwnd()));
    dialog.m_strLineHeight = c.stored;
    dialog.m_strSpaceBefore = "4px";
    ASSERT_EQ(IDOK, dialog.DoModal()) << c.preset;
    EXPECT_EQ(CString(c.result), shown) << c.preset;
    EXPECT_EQ(CString(c.result), dialog.m_strLineHeight) << c.preset;
    EXPECT_EQ(CString("4px"), dialog.m_strSpaceBefore);
    EXPECT_EQ(-1, dialog.m_nAlignment) << "no alignment stays none";
  }
}

// Dropping the list down overwrites what was typed: the edit goes from 9 back to the stored 1.2.
// The script therefore types 2.5 after the drop; typed earlier, it would be lost before OK.
TEST(ParagraphProp, OpeningTheListBringsBackTheStoredHeight) {
  CString atStart, afterDrop;
  ScriptedOwner owner({[&](HWND dialog) {
    atStart = ItemText(dialog, IDC_PARA_LINE_HEIGHT);
    SetDlgItemText(dialog, IDC_PARA_LINE_HEIGHT, "9");
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_PARA_LINE_PRESET, CBN_DROPDOWN),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PARA_LINE_PRESET)));
    afterDrop = ItemText(dialog, IDC_PARA_LINE_HEIGHT);
    // The index in the alignment list is the value itself: choosing 3 makes m_nAlignment 3.
    SendDlgItemMessage(dialog, IDC_PARA_ALIGNMENT, CB_SETCURSEL, 3, 0);
    SetDlgItemText(dialog, IDC_PARA_LINE_HEIGHT, "2.5");
    Press(dialog, IDOK);
  }});
  CHyperParagraphProp dialog(CWnd::FromHandle(owner.hwnd()));
  dialog.m_strLineHeight = "1.2";
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(CString("1.2"), atStart);
  EXPECT_EQ(CString("1.2"), afterDrop);
  EXPECT_EQ(CString("2.5"), dialog.m_strLineHeight) << "OK takes what the edit shows";
  EXPECT_EQ(3, dialog.m_nAlignment);
}

}  // namespace
