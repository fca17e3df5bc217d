// The display-fields dialog in its tasks (column groups, ranking items, star-field axes) and the
// column format dialog.
#include <algorithm>
#include <map>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "SettingsTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "grid/ColumnCatalogue.h"
#include "tests/core/TestUtil.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/settings/DlgColumnFormat.h"
#include "tools/settings/DlgDisplayFields.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

// A control's notification to its dialog, as the control sends it.
void Notify(CWnd& dialog, int id, int code) {
  // SendMessage returns after the dialog has handled the notification, so a test can check the
  // result on its next line. The tests need this after SetCurSel and SelectString, which change a
  // selection without notifying the parent.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
}

// Opens the dialog modally for a given template and lets a test act on the live object, including
// its list members. Fields are identified by the column id kept as item data, so the tests check
// order and content through ids and use the texts for marks and names.
class DisplayFieldsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    const std::string file = SettingFile("TableColGroup.cfg");
    // Mine has three fields and can be edited freely; 股票 is a system group, which the dialog
    // refuses to save empty. The keys are the row numbers, so the order of the fields can be read
    // back from the file.
    WriteFile(file, Gbk("[Mine]\n0=10058\n1=10047\n2=10049\n[股票]\n0=10058\n1=10047\n"));
  }
  // Runs the dialog of a template with the steps on its object; its result.
  INT_PTR Run(UINT nTemplate, std::function<void(CDlgDisplayFields&, HWND)> step, const char* group = "Mine") {
    // The step has to close the dialog itself with OK or Cancel; nothing here does it afterwards,
    // and DoModal would not return.
    ModalScript owner({[&](HWND dialog) {
      // The permanent map gives the C++ object attached to the window, which makes the downcast
      // valid. FromHandle could return a temporary CWnd instead.
      auto* pDialog = static_cast<CDlgDisplayFields*>(CWnd::FromHandlePermanent(dialog));
      ASSERT_NE(nullptr, pDialog);
      step(*pDialog, dialog);
    }});
    CDlgDisplayFields dialog(CWnd::FromHandle(owner.hwnd()), nTemplate);
    // Set before DoModal, because the dialog fills its lists from this group while it opens.
    dialog.m_strGroup = group;
    return dialog.DoModal();
  }
  static std::vector<DWORD_PTR> Ids(CListBox& list) {
    std::vector<DWORD_PTR> ids;
    for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetItemData(i));
    return ids;
  }
  static CString Text(CListBox& list, int i) {
    CString s;
    list.GetText(i, s);
    return s;
  }
  static void Add(CDlgDisplayFields& d, WORD id) {
    // FindItemData gives -1 for an id that is not in the list, and SetCurSel(-1) clears the
    // selection, so MoveField then starts with no row chosen.
    d.m_Available.SetCurSel(FindItemData(d.m_Available, id));
    d.MoveField(&d.m_Available);
  }
};

TEST_F(DisplayFieldsTest, AddingMarksTheFieldAndRemovingUnmarksItNamesCompareWhole) {
  CColumnDef* open = LookupColumnDef(10048);
  const CString openName = open->name;
  // Changed before the dialog opens, as its lists take the names from the catalogue. A comparison
  // by prefix would wrongly mark this field as shown.
  open->name = Gbk("现").c_str();  // the beginning of "现价", which the group shows
  Run(IDD_DISPLAY_FIELDS, [&](CDlgDisplayFields& d, HWND dialog) {
    EXPECT_EQ((std::vector<DWORD_PTR>{10058, 10047, 10049}), Ids(d.m_Shown));
    // Both row numbers stay valid through the whole step: adding a field marks its row with "*"
    // and does not take it out of the available list.
    const int price = FindItemData(d.m_Available, 10049);
    const int prefix = FindItemData(d.m_Available, 10048);
    EXPECT_EQ(CString(Gbk("现价*").c_str()), Text(d.m_Available, price));
    EXPECT_EQ(CString(Gbk("现").c_str()), Text(d.m_Available, prefix));  // not taken for "现价"
    Add(d, 10048);
    EXPECT_EQ(CString(Gbk("现*").c_str()), Text(d.m_Available, prefix));
    EXPECT_EQ((std::vector<DWORD_PTR>{10058, 10047, 10049, 10048}), Ids(d.m_Shown));
    d.m_Shown.SetCurSel(3);
    d.MoveField(&d.m_Shown);
    EXPECT_EQ(CString(Gbk("现").c_str()), Text(d.m_Available, prefix));
    EXPECT_EQ(CString(Gbk("现价*").c_str()), Text(d.m_Available, price));
    // The removed field was the last row, 3, so the selection falls back to row 2.
    EXPECT_EQ(2, d.m_Shown.GetCurSel());
    ClickButton(dialog, IDCANCEL);
  });
  // The catalogue outlives the dialog, so the changed name would otherwise reach later tests.
  open->name = openName;
}

// The field lists tell the dialog of a double click: an available field is added, a shown
// one removed, one at a time.
TEST_F(DisplayFieldsTest, ADoubleClickMovesTheFieldUnderIt) {
  Run(IDD_DISPLAY_FIELDS, [&](CDlgDisplayFields& d, HWND dialog) {
    auto doubleClick = [](CListBox& list, int row) {
      // Scrolls the row into view first, since the mouse messages carry client coordinates and
      // have to hit the visible row.
      list.SetTopIndex(row);
      CRect rc;
      list.GetItemRect(row, &rc);
      // The first click selects the row, the second is the double click.
      for (UINT message : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONDBLCLK)}) {
        list.SendMessage(message, MK_LBUTTON, MAKELPARAM(rc.left + 5, rc.top + 2));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 5, rc.top + 2));
      }
    };
    // The first field that is not shown yet (no mark).
    int nRow = 0;
    while (nRow < d.m_Available.GetCount() && Text(d.m_Available, nRow).Right(1) == "*") ++nRow;
    // If each field were marked, nRow would equal the count and the click below would have no row.
    ASSERT_LT(nRow, d.m_Available.GetCount());
    const DWORD_PTR added = d.m_Available.GetItemData(nRow);
    doubleClick(d.m_Available, nRow);
    EXPECT_EQ((std::vector<DWORD_PTR>{10058, 10047, 10049, added}), Ids(d.m_Shown));
    // Row 1 holds 10047, so the other three ids stay in their order.
    doubleClick(d.m_Shown, 1);
    EXPECT_EQ((std::vector<DWORD_PTR>{10058, 10049, added}), Ids(d.m_Shown));
    ClickButton(dialog, IDCANCEL);
  });
}

TEST_F(DisplayFieldsTest, RemoveAllThenCancelKeepsTheGroupAndOkSavesTheOrder) {
  Run(IDD_DISPLAY_FIELDS, [&](CDlgDisplayFields& d, HWND dialog) {
    ClickButton(dialog, IDC_FIELDS_REMOVE_ALL);
    EXPECT_EQ(0, d.m_Shown.GetCount());
    ClickButton(dialog, IDCANCEL);
  });
  // Removing all changes just the dialog's list; after Cancel the file still has the third field
  // under key 2.
  EXPECT_EQ("10049", IniValue("TableColGroup.cfg", "Mine", "2"));
  Run(IDD_DISPLAY_FIELDS, [&](CDlgDisplayFields& d, HWND dialog) {
    // Row 2 is 10049. Moving it up swaps it with 10047 and the selection goes along to row 1, so
    // OK writes 10049 under key 1 and 10047 under key 2.
    d.m_Shown.SetCurSel(2);
    ClickButton(dialog, IDC_FIELDS_UP);
    EXPECT_EQ(1, d.m_Shown.GetCurSel());
    ClickButton(dialog, IDOK);
  });
  EXPECT_EQ("10049", IniValue("TableColGroup.cfg", "Mine", "1"));
  EXPECT_EQ("10047", IniValue("TableColGroup.cfg", "Mine", "2"));
}

TEST_F(DisplayFieldsTest, SaveAsPutsCodeAndNameAfterTheRowNumberAndAnEmptySystemGroupStays) {
  Run(IDD_DISPLAY_FIELDS, [&](CDlgDisplayFields& d, HWND dialog) {
    // Lists before and after PrepareGroupForSave. The first case moves 10073, 10058 and 10047 to
    // the front and leaves 10049 behind them. The second lacks 10058 and 10047: both are inserted
    // after the lead 10073, while 10075 stays among the remaining fields. The third has no lead,
    // so 10058 and 10047 come first.
    struct Case {
      std::vector<WORD> shown, ordered;
    } cases[] = {
        {{10049, 10047, 10073, 10058}, {10073, 10058, 10047, 10049}},
        {{10075, 10049, 10073}, {10073, 10058, 10047, 10075, 10049}},  // the later lead wins
        {{10049, 10050}, {10058, 10047, 10049, 10050}},
    };
    for (const Case& c : cases) {
      d.m_Shown.ResetContent();
      // The text is a dummy; the comparison below uses the ids in the item data.
      for (WORD id : c.shown) d.m_Shown.SetItemData(d.m_Shown.AddString("x"), id);
      EXPECT_TRUE(d.PrepareGroupForSave());
      std::vector<DWORD_PTR> want(c.ordered.begin(), c.ordered.end());
      EXPECT_EQ(want, Ids(d.m_Shown));
    }
    // The system group 股票 emptied: OK is refused with the message.
    d.m_GroupCombo.SelectString(-1, Gbk("股票").c_str());
    Notify(d, IDC_FIELDS_GROUP, CBN_SELCHANGE);
    EXPECT_FALSE(d.GetDlgItem(IDC_FIELDS_GROUP_DELETE)->IsWindowEnabled());
    ClickButton(dialog, IDC_FIELDS_REMOVE_ALL);
    ClickButton(dialog, IDOK);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(Gbk("系统字段分组不允许为空！"), Messages()[0]);
    // The refused OK leaves the dialog open, so the step still needs Cancel to end it.
    EXPECT_TRUE(::IsWindow(dialog));
    ClickButton(dialog, IDCANCEL);
  });
  EXPECT_EQ("10058", IniValue("TableColGroup.cfg", Gbk("股票").c_str(), "0"));
}

TEST_F(DisplayFieldsTest, AnAxisTakesTwentyFieldsAndBothAxesAreKept) {
  Run(IDD_STAR_FIELD_AXES, [&](CDlgDisplayFields& d, HWND dialog) {
    EXPECT_EQ(BST_CHECKED, d.IsDlgButtonChecked(IDC_FIELDS_AXIS_X));
    // The names, codes and row numbers are not offered.
    EXPECT_EQ(-1, FindItemData(d.m_Available, 10047));
    EXPECT_EQ(-1, FindItemData(d.m_Available, 10073));
    d.m_SourceCombo.SelectString(-1, Gbk("股票扩展行情").c_str());
    Notify(d, IDC_FIELDS_SOURCE_GROUP, CBN_SELCHANGE);
    // More fields than an axis takes, so that adding all of them stops at the limit and not at the
    // end of the list.
    ASSERT_GT(d.m_Available.GetCount(), 21);
    ClickButton(dialog, IDC_FIELDS_ADD_ALL);
    EXPECT_EQ(20, d.m_Shown.GetCount());
    // One message for the whole run, not one for each field that no longer fits.
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(Gbk("已超过可设置选项的最大数目，建议您删除一些不常用的选项"), Messages()[0]);
    // The Y axis: one field.
    d.CheckDlgButton(IDC_FIELDS_AXIS_X, BST_UNCHECKED);
    // CheckDlgButton does not notify the dialog. The two states are set by hand and the click then
    // makes the dialog switch axes.
    d.CheckDlgButton(IDC_FIELDS_AXIS_Y, BST_CHECKED);
    ClickButton(dialog, IDC_FIELDS_AXIS_Y);
    EXPECT_EQ(0, d.m_Shown.GetCount());
    Add(d, 10122);
    ClickButton(dialog, IDOK);
  });
  // The keys are consecutive numbers: the X axis starts at 29190, so its twentieth field is at
  // 29190 + 19 = 29209. The Y axis starts at 29211, and with one field 29212 stays empty.
  EXPECT_EQ("10102", ProfileValue(Gbk("星空图X").c_str(), "29190"));
  EXPECT_NE("", ProfileValue(Gbk("星空图X").c_str(), "29209"));
  EXPECT_EQ("10122", ProfileValue(Gbk("星空图Y").c_str(), "29211"));
  EXPECT_EQ("", ProfileValue(Gbk("星空图Y").c_str(), "29212"));
  // Opened again, both axes come back.
  Run(IDD_STAR_FIELD_AXES, [&](CDlgDisplayFields& d, HWND dialog) {
    EXPECT_EQ(20, d.m_Shown.GetCount());
    // Axis 1 is Y. The dialog opens on X, so the Y fields are read from the object and not from
    // the list.
    EXPECT_EQ(10122, d.GetAxis(1)[0]);
    ClickButton(dialog, IDCANCEL);
  });
}

TEST_F(DisplayFieldsTest, RankingItemsTakeOneOrTwoCommandsBelowTheMenuEnd) {
  Run(IDD_RANKING_FIELDS, [&](CDlgDisplayFields& d, HWND dialog) {
    EXPECT_EQ(0, d.m_Shown.GetCount());
    Add(d, 10057);
    // Typed while 10057 is the current field, so both texts belong to it. Two texts make two
    // commands, one for each direction.
    d.SetDlgItemText(IDC_FIELDS_RISE_TEXT, Gbk("涨幅榜").c_str());
    d.SetDlgItemText(IDC_FIELDS_FALL_TEXT, Gbk("跌幅榜").c_str());
    Add(d, 10051);  // selecting another field keeps the texts
    Add(d, 10058);  // the code column cannot rank
    ClickButton(dialog, IDOK);
  });
  auto read = [](int id) {
    // Zeroed first, so an id without an entry comes back with columnId 0, which the check for
    // 10058 relies on.
    RankingMenuItem item{};
    CString key;
    key.Format("%i", id);
    ReadIniBinary(Gbk("排名菜单项目").c_str(), key, &item, sizeof item, SettingFile("settings.ini").c_str());
    return item;
  };
  RankingMenuItem rise = read(10057), volume = read(10051);
  EXPECT_EQ(27221, rise.firstCommand);
  EXPECT_EQ(27222, rise.secondCommand);
  EXPECT_EQ(Gbk("跌幅榜"), rise.secondText);
  EXPECT_EQ(27223, volume.firstCommand);  // the next position after the pair
  EXPECT_EQ(0, volume.secondCommand);
  // No text was typed for this field, so its column name serves as the menu text.
  EXPECT_EQ(std::string(LookupColumnDef(10051)->name), volume.firstText);
  EXPECT_EQ(0, read(10058).columnId);
  // The texts come back; a long list stops before the end of the menu's commands.
  boxes.Clear();
  Run(IDD_RANKING_FIELDS, [&](CDlgDisplayFields& d, HWND dialog) {
    ASSERT_EQ(2, d.m_Shown.GetCount());
    d.m_Shown.SetCurSel(0);
    Notify(d, IDC_FIELDS_SHOWN, LBN_SELCHANGE);
    EXPECT_EQ(CString(Gbk("涨幅榜").c_str()), [&] { CString s; d.GetDlgItemText(IDC_FIELDS_RISE_TEXT, s); return s; }());
    // Two large groups together offer more fields than the menu has commands left, which forces
    // the limit.
    for (const char* group : {"股票扩展行情", "财务数据"}) {
      d.m_SourceCombo.SelectString(-1, Gbk(group).c_str());
      Notify(d, IDC_FIELDS_SOURCE_GROUP, CBN_SELCHANGE);
      ClickButton(dialog, IDC_FIELDS_ADD_ALL);
    }
    ClickButton(dialog, IDOK);
  });
  ASSERT_EQ(1u, Messages().size());
  CStringArray keys;
  ReadIniSectionKeys(Gbk("排名菜单项目").c_str(), keys, SettingFile("settings.ini").c_str());
  int commands = 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    // The keys are the column ids in decimal, so each converts back to the id that `read` expects.
    RankingMenuItem item = read(std::atoi(keys[i]));
    for (int c : {item.firstCommand, item.secondCommand}) {
      // Zero marks a command that is not used, as for an item without a second text.
      if (!c) continue;
      ++commands;
      EXPECT_GE(c, 27221);
      EXPECT_LT(c, 27280);
    }
  }
  // The commands 27221 to 27279 make 59 places. The lower bound below shows that the list was
  // really filled; without it an empty section would pass.
  EXPECT_LE(commands, 59);
  EXPECT_GT(commands, 50);
}

TEST_F(DisplayFieldsTest, LinkedUnitsListTheOtherNamedUnitsOfThePage) {
  // Just the addresses matter: they stand for the units and must come back as the item data.
  int units[3] = {};
  // Run is not used here, because the owner and the units have to be set on the dialog before it
  // opens.
  ModalScript owner({[&](HWND dialog) {
    auto& d = *static_cast<CDlgDisplayFields*>(CWnd::FromHandlePermanent(dialog));
    CString title;
    d.GetWindowText(title);
    EXPECT_EQ(CString(Gbk("请给\"分析单元：1\"设定关联页面").c_str()), title);
    // Four units are passed in; the owner with id 1 and the unnamed one drop out.
    ASSERT_EQ(2, d.m_Available.GetCount());
    CString first;
    d.m_Available.GetText(0, first);
    // The leading number counts the rows of the list, not the units: unit 2 is the first row and
    // gets 1.
    EXPECT_EQ(CString(Gbk("1、分析单元：2").c_str()), first);
    EXPECT_EQ(reinterpret_cast<DWORD_PTR>(&units[1]), d.m_Available.GetItemData(0));
    ClickButton(dialog, IDCANCEL);
  }});
  CDlgDisplayFields dialog(CWnd::FromHandle(owner.hwnd()), IDD_LINKED_UNITS);
  dialog.m_nOwnerId = 1;
  dialog.m_strOwnerName = Gbk("分析单元：1").c_str();
  for (int i = 0; i < 3; ++i) {
    CDlgDisplayFields::LinkedUnit unit;
    unit.id = i + 1;
    unit.name.Format(Gbk("分析单元：%i").c_str(), i + 1);
    unit.unit = &units[i];
    dialog.m_Units.push_back(unit);
  }
  dialog.m_Units.push_back({4, "", nullptr});  // a unit without a name is not offered
  dialog.DoModal();
}

// ---- Column format ----

class ColumnFormatTest : public SettingsTest {
 protected:
  // The group is fixed, so `field` has to be the title of a column in 股票行情字段. As in the other
  // fixture, the step must close the dialog.
  void Run(std::function<void(CDlgColumnFormat&, HWND)> step, const char* field) {
    ModalScript owner({[&](HWND dialog) {
      auto* pDialog = static_cast<CDlgColumnFormat*>(CWnd::FromHandlePermanent(dialog));
      ASSERT_NE(nullptr, pDialog);
      step(*pDialog, dialog);
    }});
    CDlgColumnFormat dialog(CWnd::FromHandle(owner.hwnd()));
    dialog.m_strGroup = Gbk("股票行情字段").c_str();
    dialog.m_strField = Gbk(field).c_str();
    dialog.DoModal();
  }
};

TEST_F(ColumnFormatTest, AnUndefinedColumnShowsNoTypeAndIsSavedFromZero) {
  CColumnDef* def = LookupColumnDef(10049);
  // The test depends on a column whose format was not set before; -1 stands for that.
  ASSERT_EQ(-1, def->altFormat);
  Run([&](CDlgColumnFormat& d, HWND dialog) {
    EXPECT_EQ(CString(Gbk("现价").c_str()), d.m_strTitle);
    EXPECT_EQ(-1, d.m_TypeCombo.GetCurSel());
    EXPECT_EQ(0, int(d.SendDlgItemMessage(IDC_COLFMT_DECORATION, CB_GETCURSEL, 0, 0)));  // １、自动
    // Typing a title renames the list item at once; OK writes it and the choices.
    d.SetDlgItemText(IDC_COLFMT_TITLE, "Last");
    EXPECT_EQ(CString("Last"), [&] { CString s; d.m_FieldList.GetText(d.m_FieldList.GetCurSel(), s); return s; }());
    d.m_TypeCombo.SetCurSel(2);
    d.m_ColourCombo.SetCurSel(3);
    d.CheckRadioButton(IDC_COLFMT_TEXT_LEFT, IDC_COLFMT_TEXT_RIGHT, IDC_COLFMT_TEXT_CENTRE);
    ClickButton(dialog, IDOK);
  }, "现价");
  EXPECT_EQ(CString("Last"), def->name);
  // With -1 as the starting value all bits would already be set, and adding 0x40000 and 0x100
  // would still give -1.
  EXPECT_EQ(0x40000 | 0x100, def->altFormat);  // built from 0: the type and decoration 1
  EXPECT_EQ(1u, def->align & 3);
  // Row 3 of the colour combo is entry 2 of the colour list, as the combo has one more row in
  // front.
  ColorItem* chosen = data->GetColorList()->GetAt(2);
  EXPECT_EQ(chosen->id, def->colourItem);
  // A grid column of the field paints its values in the chosen colour.
  {
    CGridColumn column(10049);
    // Compares addresses: the grid column points at the colour inside the list item and holds no
    // copy.
    EXPECT_EQ(&chosen->colour, column.textColour);
  }
  // The saved line brings everything back after a restart of the catalogue.
  DestroyColumnCatalogue();
  BuildColumnCatalogue();
  // The old pointer led into the destroyed catalogue and must be looked up again before use.
  // `chosen` belongs to the colour list of `data`, so it is still valid.
  def = LookupColumnDef(10049);
  EXPECT_EQ(CString("Last"), def->name);
  EXPECT_EQ(0x40000 | 0x100, def->altFormat);
  EXPECT_EQ(chosen->id, def->colourItem);
}

TEST_F(ColumnFormatTest, AllFieldsWithoutChoicesKeepEachColumnAndItsBestFit) {
  CColumnDef* centred = LookupColumnDef(10048);
  // Together 0x421400. Saving clears 0x1000 and has to keep the rest, which leaves 0x420400.
  centred->altFormat = 0x20000 | 0x400 | 0x400000 | 0x1000;
  centred->altAlign = 1;
  centred->align = 0x25;
  centred->width = centred->savedWidth = 11;
  centred->colourItem = 9;
  CColumnDef* plain = LookupColumnDef(10050);
  plain->altFormat = 0x10000;
  Run([&](CDlgColumnFormat& d, HWND dialog) {
    d.CheckDlgButton(IDC_COLFMT_ALL_FIELDS, BST_CHECKED);
    ClickButton(dialog, IDC_COLFMT_ALL_FIELDS);
    EXPECT_EQ(CString(Gbk("保存").c_str()), ItemText(dialog, IDOK));
    EXPECT_EQ(CString(Gbk("关闭").c_str()), ItemText(dialog, IDCANCEL));
    // The choices now go to the whole group, so picking a single field is switched off.
    EXPECT_FALSE(d.m_FieldList.IsWindowEnabled());
    // "左对齐" for the fields: centred columns stay centred.
    d.CheckRadioButton(IDC_COLFMT_FIELD_LEFT, IDC_COLFMT_FIELD_RIGHT, IDC_COLFMT_FIELD_LEFT);
    ClickButton(dialog, IDOK);
    EXPECT_TRUE(::IsWindow(dialog));  // "保存" keeps the dialog open
    ClickButton(dialog, IDCANCEL);
  }, "开盘");
  EXPECT_EQ(CString(Gbk("开盘").c_str()), centred->name);
  EXPECT_EQ(0x20000 | 0x400 | 0x400000, centred->altFormat);  // only the unticked same-colour flag goes
  EXPECT_EQ(1, centred->altAlign);
  // The low two bits of 0x25 are 1, which is centred; the left alignment for the fields must not
  // change them.
  EXPECT_EQ(0x25u, centred->align);
  EXPECT_EQ(11, centred->width);
  EXPECT_EQ(9, centred->colourItem);
  EXPECT_EQ(0x10000, plain->altFormat);  // no best fit where there was none
  EXPECT_NE("", IniValue("ColProperty.cfg", Gbk("股票行情字段").c_str(), "10048"));
}

TEST_F(ColumnFormatTest, SwitchingTheGroupSavesTheShownField) {
  Run([&](CDlgColumnFormat& d, HWND dialog) {
    d.SetDlgItemText(IDC_COLFMT_WIDTH, "13");
    d.m_GroupCombo.SelectString(-1, Gbk("财务数据").c_str());
    // The switch itself saves the typed width, without OK. The Cancel below closes the dialog and
    // does not undo it.
    Notify(d, IDC_FIELDS_SOURCE_GROUP, CBN_SELCHANGE);
    // 11172 belongs to the new group, so finding it shows that the list was refilled.
    EXPECT_NE(-1, FindItemData(d.m_FieldList, 11172));
    ClickButton(dialog, IDCANCEL);
  }, "最高");
  EXPECT_EQ(13, LookupColumnDef(10053)->width);
  EXPECT_EQ(13, LookupColumnDef(10053)->savedWidth);
}

}  // namespace
