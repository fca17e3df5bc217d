// The export file dialog driven through its controls: the tabs offered, the default names,
// and what OK makes of the typed name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "MaintTestUtil.h"
#include "core/base/Folders.h"
#include "datastore/dialogs/DataOutput.h"
#include "datastore/res/DataMaintainIds.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

namespace {

using CDrivenOutput = Driven<CDataOutput>;

std::vector<std::string> Tabs(HWND d) {
  std::vector<std::string> tabs;
  HWND h = GetDlgItem(d, IDC_OUTPUT_TABS);
  int n = int(SendMessage(h, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buf[64] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessage(h, TCM_GETITEM, WPARAM(i), LPARAM(&item));
    tabs.push_back(buf);
  }
  return tabs;
}

// Selects a tab as a click on it would: the selection, then TCN_SELCHANGE to the dialog.
void PickTab(HWND d, int nTab) {
  HWND h = GetDlgItem(d, IDC_OUTPUT_TABS);
  SendMessage(h, TCM_SETCURSEL, WPARAM(nTab), 0);
  NMHDR nm{h, UINT_PTR(IDC_OUTPUT_TABS), UINT(TCN_SELCHANGE)};
  SendMessage(d, WM_NOTIFY, IDC_OUTPUT_TABS, LPARAM(&nm));
}

const std::string kText = "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE";     // 文本文件
const std::string kExcel = "Excel\xCE\xC4\xBC\xFE";               // Excel文件
const std::string kPicture = "\xCD\xBC\xD0\xCE\xCE\xC4\xBC\xFE";  // 图形文件
const std::string kBadName = "\xC7\xEB\xCA\xE4\xC8\xEB\xBA\xCF\xB7\xA8\xCE\xC4\xBC\xFE\xC3\xFB";  // 请输入合法文件名

class DataOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    RegisterStandIns();
    app_ = std::string(GetAppDirectory());
  }
  std::string app_;
};

TEST_F(DataOutputTest, OfferedKindsBecomeTabsWithTheirDefaultNames) {
  struct Case {
    int kinds;
    std::vector<std::string> tabs;
    const char* firstName;
  };
  for (const Case& c : {Case{7, {kText, kExcel, kPicture}, "KP.txt"}, Case{4, {kPicture}, "KP.bmp"},
                        Case{6, {kExcel, kPicture}, "KP.xls"}}) {
    std::vector<std::string> tabs, names;
    ScriptedOwner owner({[&](HWND d) {
      tabs = Tabs(d);
      names.push_back(ItemText(d, IDC_OUTPUT_FILE));
      PickTab(d, int(c.tabs.size()) - 1);
      names.push_back(ItemText(d, IDC_OUTPUT_FILE));
      Press(VK_RETURN);
    }});
    CDrivenOutput dialog(CWnd::FromHandle(owner.hwnd()), c.kinds);
    ASSERT_EQ(dialog.DoModal(), IDOK) << c.kinds;
    EXPECT_EQ(tabs, c.tabs) << c.kinds;
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], app_ + c.firstName) << c.kinds;
    const std::string last = c.tabs.back() == kPicture ? "KP.bmp" : "KP.txt";
    EXPECT_EQ(names[1], app_ + last) << c.kinds;
    EXPECT_EQ(std::string(dialog.GetFileName()), app_ + last);
    EXPECT_EQ(dialog.GetSelectedTab(), int(c.tabs.size()) - 1);
  }
}

TEST_F(DataOutputTest, OkMakesTheTypedNameAFullPathOfAnOfferedKind) {
  struct Case {
    const char* typed;
    int kinds;
    int tab;  // selected before OK
    INT_PTR result;
    std::string file;  // after OK
    int kind;          // of the returned tab
    bool refused;
  };
  const Case cases[] = {
      // The extension decides the kind, whichever tab is selected.
      {"C:\\out\\a.XLS", 7, 0, IDOK, "C:\\out\\a.XLS", OUTPUT_KIND_EXCEL, false},
      {"C:\\out\\a.txt", 7, 2, IDOK, "C:\\out\\a.txt", OUTPUT_KIND_TEXT, false},
      // No dot: the selected tab's default name, whatever was typed.
      {"report", 7, 2, IDOK, app_ + "KP.bmp", OUTPUT_KIND_PICTURE, false},
      // Relative names are made absolute in the program folder.
      {"out\\a.txt", 7, 0, IDOK, app_ + "out\\a.txt", OUTPUT_KIND_TEXT, false},
      // Extensions of no offered kind are refused and the dialog stays.
      {"C:\\out\\a.doc", 7, 0, IDCANCEL, "", 0, true},
      {"C:\\out\\a.txt", OUTPUT_KIND_PICTURE, 0, IDCANCEL, "", 0, true},
  };
  for (const Case& c : cases) {
    ScriptedOwner owner({[&](HWND d) {
      PickTab(d, c.tab);
      SetDlgItemText(d, IDC_OUTPUT_FILE, c.typed);
      PostMessage(d, WM_COMMAND, IDOK, 0);
    }});
    CDrivenOutput dialog(CWnd::FromHandle(owner.hwnd()), c.kinds);
    dialog.steps = {AnswerBoxThenCancel(dialog)};
    EXPECT_EQ(dialog.DoModal(), c.result) << c.typed;
    if (c.refused) {
      EXPECT_EQ(dialog.boxes, std::vector<std::string>{kBadName}) << c.typed;
      continue;
    }
    EXPECT_TRUE(dialog.boxes.empty()) << c.typed;
    EXPECT_EQ(std::string(dialog.GetFileName()), c.file) << c.typed;
    EXPECT_EQ(dialog.GetTabKind(dialog.GetSelectedTab()), c.kind) << c.typed;
  }
}

}  // namespace
