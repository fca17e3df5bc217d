// Formula management driven as a user does: the catalogue in a tree by kind, a new formula
// written in the editor, its compile error shown with the position, the saved formula found
// again by the engine after the component starts anew, and deleting it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/ExpValue.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/FormulaTree.h"
#include "quarn/kestrom/KestromComponent.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/files/PathMap.h"
#include "tests/FullDisk.h"

namespace {

class FormulaManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::DeleteFile(CFormulaStore::GetFilePath());
    CKestromComponent::Get().CloseCompile(nullptr);  // as a program that starts anew
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                CRect(0, 0, 800, 600), nullptr, 0));
  }
  void TearDown() override {
    CKestromComponent::Get().CloseCompile(nullptr);
    parent.DestroyWindow();
    PumpUntilIdle();
  }
  // Opens formula management as command 30006 does and starts a new formula in it.
  CFormulaEditorWnd* NewFormula(const char* name, const char* params, const char* source) {
    EXPECT_EQ(1, CKestromComponent::Get().OpenCompile(parent.GetSafeHwnd(), nullptr, nullptr));
    CFormulaManagerWnd* manager = CFormulaManagerWnd::GetOpen();
    if (!manager) return nullptr;
    manager->NewFormula();
    CFormulaEditorWnd* editor = CFormulaEditorWnd::GetOpen();
    if (!editor) return nullptr;
    editor->GetDlgItem(CFormulaEditorWnd::IDC_NAME)->SetWindowText(name);
    editor->GetDlgItem(CFormulaEditorWnd::IDC_PARAMS)->SetWindowText(params);
    editor->GetDlgItem(CFormulaEditorWnd::IDC_SOURCE)->SetWindowText(source);
    return editor;
  }
  static bool InCatalogue(const char* name) {
    CExpValue* value = nullptr;
    return GetFormulaCatalogue() && GetFormulaCatalogue()->Lookup(name, 1, value) && value &&
           value->GetCompiledExpression();
  }

  CWnd parent;
};

TEST_F(FormulaManagerTest, TheTreeHoldsTheCatalogueByKind) {
  ASSERT_EQ(1, CKestromComponent::Get().OpenCompile(parent.GetSafeHwnd(), nullptr, nullptr));
  CFormulaManagerWnd* manager = CFormulaManagerWnd::GetOpen();
  ASSERT_NE(nullptr, manager);
  const std::vector<CString> indicators = manager->GetNames(1);
  EXPECT_NE(indicators.end(), std::find(indicators.begin(), indicators.end(), CString("MACD")));
  EXPECT_NE(indicators.end(), std::find(indicators.begin(), indicators.end(), CString("KDJ")));
  const std::vector<CString> selections = manager->GetNames(2);
  EXPECT_NE(selections.end(), std::find(selections.begin(), selections.end(), CString("MACDJC")));
  // A built-in formula opens in the editor but is neither deleted nor overwritten.
  ASSERT_TRUE(manager->Select("MACD", 1));
  EXPECT_FALSE(manager->DeleteFormula());
  manager->EditFormula();
  CFormulaEditorWnd* editor = CFormulaEditorWnd::GetOpen();
  ASSERT_NE(nullptr, editor);
  CString source;
  editor->GetDlgItem(CFormulaEditorWnd::IDC_SOURCE)->GetWindowText(source);
  EXPECT_NE(-1, source.Find("EMA(CLOSE,SHORT)"));
  editor->GetDlgItem(CFormulaEditorWnd::IDC_SOURCE)->SetWindowText("X:CLOSE;");
  EXPECT_FALSE(editor->Save());
  EXPECT_FALSE(editor->GetStatusText().IsEmpty());
}

// On the screen as soon as it opens: the tree's own background where it stands, not the
// window's face painted over it.
TEST_F(FormulaManagerTest, TheTreeIsOnTheScreenAsSoonAsItOpens) {
  ASSERT_EQ(1, CKestromComponent::Get().OpenCompile(parent.GetSafeHwnd(), nullptr, nullptr));
  CFormulaManagerWnd* manager = CFormulaManagerWnd::GetOpen();
  ASSERT_NE(nullptr, manager);
  PumpUntilIdle();
  CWnd* tree = manager->GetDlgItem(CFormulaManagerWnd::IDC_TREE);
  ASSERT_NE(nullptr, tree);
  CRect rc;
  tree->GetClientRect(&rc);
  tree->ClientToScreen(&rc);
  HDC screen = ::GetDC(nullptr);
  // Right of the short names at the top, left of the scroll bar.
  const COLORREF pixel = ::GetPixel(screen, rc.left + rc.Width() * 3 / 4, rc.top + 4);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), pixel);
}

TEST_F(FormulaManagerTest, ACompileErrorIsShownWithItsPosition) {
  struct Case {
    const char* source;
    int position;  // where the error is reported, -1: compiles
  } cases[] = {
      {"X:MA(CLOSE,N);", -1},
      {"X:MA(CLOSE,N;", 12},
      {"X:CLOSE+;", 8},
  };
  for (const Case& c : cases) {
    CFormulaEditorWnd* editor = NewFormula("MYX", "N=5", c.source);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(c.position < 0, editor->Test() == TRUE) << c.source;
    const CString status = editor->GetStatusText();
    if (c.position >= 0) {
      CString where;
      where.Format(" %d)", c.position);
      EXPECT_NE(-1, status.Find(where)) << c.source << ": " << status.GetString();
      int start = -1, end = -1;
      static_cast<CEdit*>(editor->GetDlgItem(CFormulaEditorWnd::IDC_SOURCE))->GetSel(start, end);
      EXPECT_EQ(c.position, start) << c.source;
    }
    // A formula that does not compile is not saved.
    EXPECT_EQ(c.position < 0, editor->Save() == TRUE) << c.source;
    CFormulaStore::Get().DeleteUserFormula("MYX", 1);
  }
}

// The editor names its fields (名称, 类型, 描述, 参数, 公式) and offers the kinds the store
// keeps; the formula is saved under the kind chosen, with its description as written, and
// the description shows as written where the formula is offered.
TEST_F(FormulaManagerTest, TheEditorLabelsItsFieldsAndSavesTheChosenKindAndDescription) {
  CFormulaEditorWnd* editor = NewFormula("MYSEL", "N=5", "X:CLOSE>MA(CLOSE,N);");
  ASSERT_NE(nullptr, editor);
  const char* const labels[] = {"\xC3\xFB\xB3\xC6\xA3\xBA", "\xC0\xE0\xD0\xCD\xA3\xBA",
                                "\xC3\xE8\xCA\xF6\xA3\xBA", "\xB2\xCE\xCA\xFD\xA3\xBA",
                                "\xB9\xAB\xCA\xBD\xA3\xBA"};
  for (size_t i = 0; i < std::size(labels); ++i) {
    CWnd* label = editor->GetDlgItem(int(CFormulaEditorWnd::IDC_LABEL_FIRST + i));
    ASSERT_NE(nullptr, label) << i;
    CString text;
    label->GetWindowText(text);
    EXPECT_STREQ(labels[i], text);
  }
  auto* type = static_cast<CComboBox*>(editor->GetDlgItem(CFormulaEditorWnd::IDC_TYPE));
  ASSERT_NE(nullptr, type);
  ASSERT_EQ(4, type->GetCount());
  std::vector<int> kinds;
  for (int i = 0; i < type->GetCount(); ++i) kinds.push_back(int(type->GetItemData(i)));
  EXPECT_EQ((std::vector<int>{1, 2, 4, 8}), kinds);
  EXPECT_EQ(1, editor->GetType()) << "a new formula takes the kind selected in the tree";
  type->SetCurSel(1);  // 条件选股
  const char* description = "Close above its average, 5 days";
  editor->GetDlgItem(CFormulaEditorWnd::IDC_DESCRIPTION)->SetWindowText(description);
  ASSERT_TRUE(editor->Save()) << editor->GetStatusText().GetString();
  PumpUntilIdle();
  EXPECT_FALSE(CFormulaStore::Get().IsUserFormula("MYSEL", 1));
  CExpression* saved = CFormulaStore::Get().Find("MYSEL", 2);
  ASSERT_NE(nullptr, saved);
  EXPECT_STREQ(description, saved->description);
  EXPECT_EQ("Close above its average, 5 days\r\n(N=5)", std::string(FormulaNoteText(saved)));
  // Edited again, the editor shows its kind and description.
  CFormulaManagerWnd* manager = CFormulaManagerWnd::GetOpen();
  ASSERT_NE(nullptr, manager);
  ASSERT_TRUE(manager->Select("MYSEL", 2));
  manager->EditFormula();
  editor = CFormulaEditorWnd::GetOpen();
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(2, editor->GetType());
  CString shown;
  editor->GetDlgItem(CFormulaEditorWnd::IDC_DESCRIPTION)->GetWindowText(shown);
  EXPECT_STREQ(description, shown);
  // Saved under another kind, it moves there.
  ASSERT_TRUE(editor->SetType(8));
  ASSERT_TRUE(editor->Save());
  PumpUntilIdle();
  EXPECT_EQ(nullptr, CFormulaStore::Get().Find("MYSEL", 2));
  ASSERT_NE(nullptr, CFormulaStore::Get().Find("MYSEL", 8));
  CFormulaStore::Get().DeleteUserFormula("MYSEL", 8);
}

// The parameter field takes "NAME=number" items only: a description typed there is refused
// with the reason, not kept as a parameter of value 0 under its upper-cased text.
TEST_F(FormulaManagerTest, TheParameterFieldRefusesWhatIsNoNameAndNumber) {
  const struct {
    const char* params;
    int count;  // parameters saved, -1: refused
  } cases[] = {
      {"N=5", 1},          {" N = 5 , M=2.5 ", 2}, {"", 0},        {"N=5,,M=3", 2},
      {"moving up", -1},   {"N", -1},              {"N=", -1},     {"N=abc", -1},
      {"5N=3", -1},        {"N M=3", -1},          {"N=5,up", -1},
  };
  for (const auto& c : cases) {
    CFormulaEditorWnd* editor = NewFormula("MYP", c.params, "X:CLOSE;");
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(c.count >= 0, editor->Test() == TRUE) << c.params;
    EXPECT_EQ(c.count >= 0, editor->Save() == TRUE) << c.params;
    PumpUntilIdle();
    CExpression* saved = CFormulaStore::Get().Find("MYP", 1);
    if (c.count < 0) {
      EXPECT_EQ(nullptr, saved) << c.params;
      ASSERT_EQ(editor, CFormulaEditorWnd::GetOpen()) << c.params;
      // 参数应写作…
      EXPECT_EQ(0, editor->GetStatusText().Find("\xB2\xCE\xCA\xFD\xD3\xA6\xD0\xB4")) << c.params;
    } else {
      ASSERT_NE(nullptr, saved) << c.params;
      EXPECT_EQ(c.count, saved->GetParamCount()) << c.params;
    }
    CFormulaStore::Get().DeleteUserFormula("MYP", 1);
  }
}

// Escape closes the editor (its 取消) and then formula management, wherever the keyboard focus
// is inside them, as the message loop hands a key to the windows around the focus first.
TEST_F(FormulaManagerTest, EscapeClosesTheEditorThenTheManager) {
  const auto escape = [](CWnd* pFocus) {
    MSG msg{pFocus->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    PumpUntilIdle();
  };
  CFormulaEditorWnd* editor = NewFormula("MYX", "N=5", "X:CLOSE;");
  ASSERT_NE(nullptr, editor);
  escape(editor->GetDlgItem(CFormulaEditorWnd::IDC_SOURCE));
  EXPECT_EQ(nullptr, CFormulaEditorWnd::GetOpen());
  CFormulaManagerWnd* manager = CFormulaManagerWnd::GetOpen();
  ASSERT_NE(nullptr, manager) << "the editor's Escape leaves formula management open";
  escape(manager->GetDlgItem(CFormulaManagerWnd::IDC_TREE));
  EXPECT_EQ(nullptr, CFormulaManagerWnd::GetOpen());
  EXPECT_FALSE(CFormulaStore::Get().IsUserFormula("MYX", 1)) << "nothing saved";
}

TEST_F(FormulaManagerTest, ASavedFormulaIsFoundAgainAfterARestartAndCanBeDeleted) {
  CFormulaEditorWnd* editor = NewFormula("MYMA", "N=7", "M:MA(CLOSE,N);");
  ASSERT_NE(nullptr, editor);
  ASSERT_TRUE(editor->Save());
  PumpUntilIdle();
  EXPECT_EQ(nullptr, CFormulaEditorWnd::GetOpen());
  CFormulaManagerWnd* manager = CFormulaManagerWnd::GetOpen();
  ASSERT_NE(nullptr, manager);
  // The tree shows it, selected, and the engine knows it.
  ASSERT_NE(nullptr, manager->GetSelectedFormula());
  EXPECT_STREQ("MYMA", manager->GetSelectedFormula()->name);
  EXPECT_TRUE(InCatalogue("MYMA"));

  // The component starts anew: the formula comes back from its file, parameters and all.
  CKestromComponent::Get().CloseCompile(nullptr);
  PumpUntilIdle();
  EXPECT_FALSE(InCatalogue("MYMA"));
  CFormulaStore::Get().Load();
  ASSERT_TRUE(InCatalogue("MYMA"));
  CExpression* formula = CFormulaStore::Get().Find("MYMA", 1);
  ASSERT_NE(nullptr, formula);
  EXPECT_EQ(1, formula->GetParamCount());
  EXPECT_TRUE(CFormulaStore::Get().IsUserFormula("MYMA", 1));

  ASSERT_EQ(1, CKestromComponent::Get().OpenCompile(parent.GetSafeHwnd(), nullptr, nullptr));
  manager = CFormulaManagerWnd::GetOpen();
  ASSERT_TRUE(manager->Select("MYMA", 1));
  EXPECT_TRUE(manager->DeleteFormula());
  EXPECT_FALSE(InCatalogue("MYMA"));
  CKestromComponent::Get().CloseCompile(nullptr);
  PumpUntilIdle();
  CFormulaStore::Get().Load();
  EXPECT_FALSE(InCatalogue("MYMA"));
}

TEST_F(FormulaManagerTest, ADamagedFileKeepsTheBuiltInFormulas) {
  {
    CFile file;
    ASSERT_TRUE(file.Open(CFormulaStore::GetFilePath(), CFile::modeCreate | CFile::modeWrite));
    const char bytes[] = "QFML\x01\x00\x00\x00\x05\x00\x00\x00garbage";
    file.Write(bytes, sizeof bytes - 1);
  }
  CFormulaStore::Get().Load();
  EXPECT_NE(nullptr, CFormulaStore::Get().Find("MACD", 1));
  EXPECT_TRUE(CFormulaStore::Get().List(1).size() > 5);
  // The damaged file stays beside the one the next save writes.
  const CString bad = CFormulaStore::GetFilePath() + ".bad";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(bad));
  ::DeleteFile(bad);
}

// A disk that is full when the formula is saved: the editor says the save failed and stays
// open, the file written before is kept, and nothing is left beside it.
TEST_F(FormulaManagerTest, ASaveOnAFullDiskIsReportedAndKeepsTheOldFile) {
  CFormulaEditorWnd* editor = NewFormula("KEPT1", "N=5", "M:MA(CLOSE,N);");
  ASSERT_NE(nullptr, editor);
  ASSERT_TRUE(editor->Save());
  PumpUntilIdle();
  CKestromComponent::Get().CloseCompile(nullptr);
  PumpUntilIdle();
  const std::string path = QMapPath(CFormulaStore::GetFilePath());
  auto bytesOf = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytesOf(path);
  ASSERT_FALSE(before.empty());

  // The file with both formulas is longer than the room left.
  editor = NewFormula("KEPT2", "N=5", "M:MA(CLOSE,N);");
  ASSERT_NE(nullptr, editor);
  {
    FullDisk disk(before.size());
    EXPECT_FALSE(editor->Save());
  }
  PumpUntilIdle();
  ASSERT_EQ(editor, CFormulaEditorWnd::GetOpen());
  const CString status = editor->GetStatusText();
  EXPECT_NE(-1, status.Find("\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC")) << status.GetString();  // 保存失败
  EXPECT_EQ(before, bytesOf(path));
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.rfind("UserFormula.dat", 0) != 0 || name == "UserFormula.dat") << name << " left behind";
  }
}

}  // namespace
