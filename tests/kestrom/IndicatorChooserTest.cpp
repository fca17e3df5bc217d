// The indicator chooser as the page frame's commands open it: the kinds of its window type,
// a formula written in formula management listed with the built-in ones, and the choice sent
// back to the frame that asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/ComponentRecords.h"
#include "formula/evaluation/Expression.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/IndicatorChooserWnd.h"
#include "quarn/kestrom/KestromComponent.h"
#include "tests/kestrom/ComponentWindowTest.h"

namespace {

// A page frame's window that keeps the formulas it is sent.
class CFormulaReceiver : public CWnd {
 public:
  std::vector<std::pair<WPARAM, std::string>> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    static const UINT s_nDragData = ::RegisterWindowMessage("Compile Drag Data");
    if (message == s_nDragData) {
      received.emplace_back(wParam, lParam ? reinterpret_cast<const CExpression*>(lParam)->name.GetString() : "");
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class IndicatorChooserTest : public ComponentWindowTest<CFormulaReceiver> {
 protected:
  // Opens the chooser as a command of the page frame does.
  CIndicatorChooserWnd* Open(DWORD dwType, const char* prompt) {
    return static_cast<CIndicatorChooserWnd*>(OpenWindow(dwType, prompt));
  }
  static bool Has(const std::vector<CString>& names, const char* name) {
    return std::find(names.begin(), names.end(), CString(name)) != names.end();
  }
};

TEST_F(IndicatorChooserTest, TheWindowTypeNamesTheKindsAndThePromptTheTitle) {
  const struct {
    DWORD type;
    std::vector<int> kinds;
  } cases[] = {
      {0x701, {1}}, {0x711, {1}}, {0x704, {4}}, {0x708, {8}}, {0x70E, {2, 4, 8}},
      {0x721, {1}}, {0x731, {1}},  // an analysis report changes or adds its indicator
  };
  for (const auto& c : cases) {
    CIndicatorChooserWnd* chooser = Open(c.type, "\xCF\xB5\xCD\xB3\xD6\xB8\xCA\xBE");  // 系统指示
    ASSERT_NE(nullptr, chooser) << std::hex << c.type;
    EXPECT_EQ(c.kinds, chooser->GetKinds()) << std::hex << c.type;
    CString title;
    chooser->GetWindowText(title);
    EXPECT_STREQ("\xCF\xB5\xCD\xB3\xD6\xB8\xCA\xBE", title);
  }
  // Only one chooser at a time: each request replaced the one before.
  CIndicatorChooserWnd* chooser = Open(0x701, nullptr);
  ASSERT_NE(nullptr, chooser);
  EXPECT_EQ(chooser, CIndicatorChooserWnd::GetOpen());
  CString title;
  chooser->GetWindowText(title);
  EXPECT_STREQ("\xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA", title);  // 请选择技术指标
  EXPECT_TRUE(Has(chooser->GetNames(1), "MACD"));
  // The chosen formula's description and parameters show below the tree.
  ASSERT_TRUE(chooser->Select("MACD", 1));
  CString note;
  chooser->GetDlgItem(CIndicatorChooserWnd::IDC_NOTE)->GetWindowText(note);
  EXPECT_NE(-1, note.Find("SHORT=12,LONG=26,MID=9"));
  // A window type of no kind is not the chooser's.
  EXPECT_EQ(nullptr, Open(0x700, nullptr));
}

// Each kind lists the component's own formulas; the indicators are those a user picks, not
// the measures the reports compute their columns with.
TEST_F(IndicatorChooserTest, EachKindListsItsBuiltInFormulasAndNoReportMeasures) {
  const struct {
    DWORD type;
    int kind;
    std::vector<const char*> listed;
    std::vector<const char*> unlisted;
  } cases[] = {
      {0x701, 1, {"MACD", "KDJ", "BOLL"}, {"BetweenAmount", "BETWEENBEGINDATE", "ZHANGDIEFUDU", "HUANSHOULV", "TLFX"}},
      {0x704, 4, {"MASYS", "MACDSYS"}, {"MACD"}},
      {0x708, 8, {"KSTAR", "UPGAP"}, {}},
      {0x70E, 2, {"MACDJC", "UPN"}, {}},
  };
  for (const auto& c : cases) {
    CIndicatorChooserWnd* chooser = Open(c.type, nullptr);
    ASSERT_NE(nullptr, chooser) << std::hex << c.type;
    const std::vector<CString> names = chooser->GetNames(c.kind);
    for (const char* name : c.listed) EXPECT_TRUE(Has(names, name)) << std::hex << c.type << " " << name;
    for (const char* name : c.unlisted) EXPECT_FALSE(Has(names, name)) << std::hex << c.type << " " << name;
  }
  // A trading system shows what it does below the tree.
  CIndicatorChooserWnd* chooser = Open(0x704, nullptr);
  ASSERT_NE(nullptr, chooser);
  ASSERT_TRUE(chooser->Select("MASYS", 4));
  CString note;
  chooser->GetDlgItem(CIndicatorChooserWnd::IDC_NOTE)->GetWindowText(note);
  EXPECT_NE(-1, note.Find("\xBE\xF9\xCF\xDF\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3")) << note.GetString();  // 均线交易系统
  EXPECT_NE(-1, note.Find("N1=5,N2=20"));
}

TEST_F(IndicatorChooserTest, AWrittenFormulaIsListedAndTheChoiceGoesToTheFrame) {
  CExpression formula;
  formula.name = "MYIND";
  formula.type = 1;
  formula.source = "X:CLOSE-OPEN;";
  CString error;
  int position = -1;
  ASSERT_TRUE(CFormulaStore::Get().SaveUserFormula(formula, error, position)) << error.GetString();
  // The component starts anew: the formula is read back from its file.
  CKestromComponent::Get().CloseCompile(nullptr);

  CIndicatorChooserWnd* chooser = Open(0x701, nullptr);
  ASSERT_NE(nullptr, chooser);
  EXPECT_TRUE(Has(chooser->GetNames(1), "MYIND"));
  EXPECT_FALSE(chooser->Choose()) << "nothing chosen yet";
  EXPECT_TRUE(frame.received.empty());
  ASSERT_TRUE(chooser->Select("MYIND", 1));
  chooser->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  PumpUntilIdle();
  EXPECT_EQ(nullptr, CIndicatorChooserWnd::GetOpen());
  ASSERT_EQ(1u, frame.received.size());
  EXPECT_EQ(WPARAM(4099), frame.received[0].first);
  EXPECT_EQ("MYIND", frame.received[0].second);

  // Cancel sends nothing.
  chooser = Open(0x704, nullptr);
  ASSERT_NE(nullptr, chooser);
  chooser->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  PumpUntilIdle();
  EXPECT_EQ(nullptr, CIndicatorChooserWnd::GetOpen());
  EXPECT_EQ(1u, frame.received.size());
}

}  // namespace
