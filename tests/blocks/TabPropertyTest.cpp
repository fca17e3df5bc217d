// The tab property dialog: its lists and their orders, the definition it reads and writes,
// and OK refused without a page flag or a market class; the name dialog of a new category.
#include <gtest/gtest.h>

#include "BlocksTestUtil.h"
#include "blocks/TabPropertySet.h"
#include "blocks/res/BlockIds.h"

using namespace blockstest;

namespace {

std::vector<std::string> ComboTexts(CComboBox& combo) {
  std::vector<std::string> texts;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    texts.emplace_back(text);
  }
  return texts;
}
std::string Selected(CComboBox& combo) {
  CString text;
  if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
  return std::string(text);
}

class TabPropertyTest : public BlocksTest {
 protected:
  // Runs the dialog on a definition; the step sees it, then presses OK (or what it likes).
  INT_PTR Run(const char* name, const char* definition, std::function<void(HWND, MekTabPropertySet&)> step) {
    ModalScript owner({[&](HWND hwnd) {
      step(hwnd, *static_cast<MekTabPropertySet*>(CWnd::FromHandle(hwnd)));
      if (::IsWindow(hwnd)) ClickButton(hwnd, IDOK);
    }});
    MekTabPropertySet dialog(CWnd::FromHandle(owner.hwnd()));
    dialog.m_strName = name;
    dialog.m_strDefinition = definition;
    const INT_PTR result = dialog.DoModal();
    definitionOut = std::string(dialog.m_strDefinition);
    return result;
  }
  std::string definitionOut;
};

TEST_F(TabPropertyTest, ListsInTheirOrdersAndTheDefinitionReadAndWritten) {
  // A name that begins a listed one is not added; one that a listed name begins is.
  AddMarket(0x2000, {{"X", {"HSI"}}, {Gbk("上证A"), {"000001"}}, {Gbk("上证A股X"), {"000002"}}}, {0x2000, 0x2001, 0x2002});
  EXPECT_EQ(IDOK, Run(Gbk("上证A股").c_str(), Gbk("82;8100;1101;股票;1").c_str(), [](HWND hwnd, MekTabPropertySet& d) {
    EXPECT_EQ(Gbk("上证A股属性设置"), Caption(hwnd));
    EXPECT_EQ((std::vector<std::string>{Gbk("自选股"), Gbk("板块股"), Gbk("分类股")}), ComboTexts(d.m_comboPageFlag));
    EXPECT_EQ(Gbk("分类股"), Selected(d.m_comboPageFlag));
    EXPECT_EQ((std::vector<std::string>{Gbk("上证A股"), Gbk("上证A股X"), Gbk("深证A股")}), ComboTexts(d.m_comboMarket));
    EXPECT_EQ(Gbk("上证A股"), Selected(d.m_comboMarket));
    EXPECT_EQ((std::vector<std::string>{"", Gbk("外汇"), Gbk("外盘"), Gbk("期货"), Gbk("港股"), Gbk("沪深股票"), Gbk("排名"),
                                        Gbk("自定义菜单"), Gbk("市场一级")}),
              ComboTexts(d.m_comboPopup));
    EXPECT_EQ(Gbk("沪深股票"), Selected(d.m_comboPopup));
  }));
  EXPECT_EQ(Gbk("82;8100;1101;上证A股;1;"), definitionOut);
}

TEST_F(TabPropertyTest, PopupsFollowThePageFlag) {
  const struct {
    int flag;
    std::vector<std::string> popups;
  } cases[] = {{200, {"", Gbk("板块")}}, {300, {"", Gbk("自选股")}}};
  for (const auto& c : cases) {
    Run("T", ("82;" + std::to_string(c.flag) + ";1201;T").c_str(), [&](HWND, MekTabPropertySet& d) {
      EXPECT_EQ(c.popups, ComboTexts(d.m_comboPopup)) << c.flag;
      EXPECT_EQ(Gbk("深证A股"), Selected(d.m_comboMarket));
      d.m_comboPopup.SetCurSel(1);
    });
    EXPECT_EQ("82;" + std::to_string(c.flag) + ";1201;T;" + (c.flag == 200 ? "20;" : "40;"), definitionOut);
  }
  // Too few fields: the first page flag and the empty popup item.
  Run("T", "82;300", [](HWND, MekTabPropertySet& d) {
    EXPECT_EQ(Gbk("自选股"), Selected(d.m_comboPageFlag));
    EXPECT_EQ("", Selected(d.m_comboPopup));
  });
}

TEST_F(TabPropertyTest, OkWithoutAMarketClassIsRefused) {
  FreeAllMarketInfos();
  EXPECT_EQ(IDCANCEL, Run("T", "82;300;;40", [&](HWND hwnd, MekTabPropertySet& d) {
    EXPECT_EQ(0, d.m_comboMarket.GetCount());
    ClickButton(hwnd, IDOK);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(Gbk("请选择市场类别!"), Messages()[0]);
    ClickButton(hwnd, IDCANCEL);
  }));
  EXPECT_EQ("82;300;;40", definitionOut) << "the definition stays as it was";
}

TEST_F(TabPropertyTest, TheNameDialogTakesAnyName) {
  for (const char* name : {"", "NEW"}) {
    ModalScript owner({[&](HWND hwnd) {
      EXPECT_EQ(Gbk("输入"), Caption(hwnd));
      ::SetWindowText(::GetDlgItem(hwnd, IDC_NEW_TAB_NAME), name);
      ClickButton(hwnd, IDOK);
    }});
    CNewTabDlg dialog(CWnd::FromHandle(owner.hwnd()));
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(name, std::string(dialog.m_strNewName));
  }
}

}  // namespace
