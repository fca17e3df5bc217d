// The windows of a chart indicator's menu: its usage note, the editor on its formula (to change
// it or its parameters) and the editor on a new indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/evaluation/Expression.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaFolderWnd.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/IndicatorItemWnd.h"
#include "tests/kestrom/ComponentWindowTest.h"

namespace {

class IndicatorItemTest : public ComponentWindowTest<CWnd> {
 protected:
  void* Open(DWORD dwType, const CExpression* pItem, const char* name) {
    CString strName(name ? name : "");
    KestromOpenInfo info;
    info.Init(WORD(dwType));
    info.window = const_cast<CExpression*>(pItem);
    info.text = name ? &strName : nullptr;
    void* pWindow = CKestromComponent::Get().OpenExpress(nullptr, &info);
    PumpUntilIdle();
    return pWindow;
  }
};

TEST_F(IndicatorItemTest, TheMenuOpensTheNoteAndTheEditorOfTheIndicator) {
  CFormulaStore::Get().Load();
  const CExpression* pMacd = CFormulaStore::Get().Find("MACD", 1);
  ASSERT_NE(nullptr, pMacd);
  // The program's item of the chart: a formula of the same name and type.
  CExpression item;
  item.name = "MACD";
  item.type = 1;
  auto* pNote = static_cast<CIndicatorNoteWnd*>(Open(0x200, &item, nullptr));
  ASSERT_NE(nullptr, pNote);
  const std::string text(pNote->GetText());
  EXPECT_EQ(0u, text.find("MACD"));
  EXPECT_NE(std::string::npos, text.find("\xD3\xC3\xB7\xA8\xD7\xA2\xCA\xCD")) << "用法注释";
  EXPECT_NE(std::string::npos, text.find(std::string(FormulaParamsText(pMacd)))) << "its parameters";
  EXPECT_EQ(nullptr, Open(0x200, nullptr, nullptr));

  // 修改指标公式 from the note: the editor on the formula, the note gone.
  pNote->SendMessage(WM_COMMAND, MAKEWPARAM(CIndicatorNoteWnd::IDC_EDIT, BN_CLICKED), 0);
  PumpUntilIdle();
  EXPECT_EQ(nullptr, CIndicatorNoteWnd::GetOpen());
  CFormulaEditorWnd* pEditor = CFormulaEditorWnd::GetOpen();
  ASSERT_NE(nullptr, pEditor);
  CExpression edited;
  CString strError;
  EXPECT_TRUE(pEditor->BuildFormula(edited, strError)) << strError.GetString();
  EXPECT_EQ("MACD", std::string(edited.name));
  pEditor->DestroyWindow();

  CExpression unknown;
  unknown.name = "NOSUCH";
  unknown.type = 1;
  EXPECT_EQ(nullptr, Open(0x100, &unknown, "NOSUCH"));
  EXPECT_NE(nullptr, Open(0x100, &unknown, "MACD")) << "the record's name decides";
  CFormulaEditorWnd::GetOpen()->DestroyWindow();
  PumpUntilIdle();

  // 调整指标参数 and the quick formula item: the editor on the indicator, or on a new one.
  const struct {
    DWORD type;
    const CExpression* item;
    const char* name;
  } editors[] = {{0x300, &item, "MACD"}, {0xF00, &item, "MACD"}, {0xF00, &unknown, ""}, {0xF00, nullptr, ""}};
  for (const auto& e : editors) {
    ASSERT_NE(nullptr, Open(e.type, e.item, nullptr)) << e.type << " " << e.name;
    CExpression shown;
    CString strError;
    CFormulaEditorWnd::GetOpen()->BuildFormula(shown, strError);
    EXPECT_EQ(e.name, std::string(shown.name)) << e.type;
    EXPECT_EQ(1, shown.type);
    CFormulaEditorWnd::GetOpen()->DestroyWindow();
    PumpUntilIdle();
  }
}

}  // namespace

namespace {

// The navigation bar's formula folder: a child of the bar's window with every kind, whose
// chosen formula opens in the editor.
TEST_F(IndicatorItemTest, TheNavigationFolderListsTheFormulasAndEditsTheChosenOne) {
  const auto hFolder = static_cast<HWND>(Open(0x400, nullptr, ""));
  EXPECT_EQ(nullptr, hFolder) << "no window to stand in";
  KestromOpenInfo info;
  info.Init(0x400);
  info.window = &frame;
  const HWND hWnd = static_cast<HWND>(CKestromComponent::Get().OpenExpress(nullptr, &info));
  ASSERT_TRUE(hWnd && ::IsWindow(hWnd));
  EXPECT_EQ(frame.GetSafeHwnd(), ::GetParent(hWnd));
  CFormulaFolderWnd* pFolder = CFormulaFolderWnd::GetOpen();
  ASSERT_NE(nullptr, pFolder);
  EXPECT_EQ(hWnd, pFolder->GetSafeHwnd());
  EXPECT_EQ((std::vector<int>{1, 2, 4, 8}), pFolder->GetKinds());
  EXPECT_FALSE(pFolder->EditSelected()) << "nothing chosen";
  ASSERT_TRUE(pFolder->Select("MASYS", 4));
  ASSERT_TRUE(pFolder->EditSelected());
  CExpression shown;
  CString strError;
  CFormulaEditorWnd::GetOpen()->BuildFormula(shown, strError);
  EXPECT_EQ("MASYS", std::string(shown.name));
  CFormulaEditorWnd::GetOpen()->DestroyWindow();
  PumpUntilIdle();
}

}  // namespace
