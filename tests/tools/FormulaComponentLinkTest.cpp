// The formula component and the program through the shared block: a formula the user writes
// in the component is offered by the program's indicator chooser at once and after a
// restart, and the common indicators chosen on the settings page come back after a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "app/startup/FormulaDllLoader.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "controls/dialogs/KPPropertySheetBase.h"
#include "formula/batch/ComponentRecords.h"
#include "formula/batch/KestromShell.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/ExpValue.h"
#include "frames/FormulaShell.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/ProgramLink.h"
#include "tools/common/DlgIndicatorPick.h"
#include "tools/common/res/CommonIds.h"
#include "tools/res/SettingsPageIds.h"
#include "tools/settings/CommonTechSetDlg.h"

namespace {

// The main window as the component sees it: "Compile Data" 0 answers the shared block.
class CSharedBlockWnd : public CWnd {
 public:
  BOOL Create() {
    return CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
  }

 protected:
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM) {
    return wParam == 0 ? reinterpret_cast<LRESULT>(GetPublicData()->GetSharedBlock()) : 0;
  }
  DECLARE_MESSAGE_MAP()
};

const UINT g_nLinkTestCompileData = ::RegisterWindowMessage("Compile Data");

BEGIN_MESSAGE_MAP(CSharedBlockWnd, CWnd)
  ON_REGISTERED_MESSAGE(g_nLinkTestCompileData, OnCompileData)
END_MESSAGE_MAP()

class FormulaComponentLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    ::DeleteFile(CFormulaStore::GetFilePath());
    ::DeleteFile(CProgramLink::GetMarksPath());
    saved = GetPublicData()->m_pFormulaMaps[0];
    // The program's own catalogue, apart from the component's.
    GetPublicData()->m_pFormulaMaps[0] = &program;
    for (const char* name : {"MA", "MACD", "VOL"}) {
      auto* f = new CExpression();
      f->name = name;
      f->type = 1;
      f->source = "X:CLOSE;";
      program.SetAt(name, 1, new CExpValue(f));
    }
    IndicatorListCommand(nullptr, 'd', nullptr);
    BuildProgramSharedBlock();
    ASSERT_TRUE(main.Create());
    RestartComponent();
  }
  void TearDown() override {
    IndicatorListCommand(nullptr, 'd', nullptr);
    RemoveUserFormula("MYIND", 1);
    CKestromComponent::Get().Reset();
    CFormulaStore::Get().Unload();
    main.DestroyWindow();
    PumpUntilIdle();
    GetPublicData()->m_pFormulaMaps[0] = saved;
  }
  // The component as the program starts it: it takes the shared block from the main window.
  void RestartComponent() {
    CKestromComponent::Get().Reset();
    CFormulaStore::Get().Unload();
    ASSERT_EQ(1, CKestromComponent::Get().OpenCompile(main.GetSafeHwnd(), nullptr, reinterpret_cast<void*>(2)));
    ASSERT_TRUE(CProgramLink::Get().IsAttached());
  }
  // What a restarted program has: its built-ins, nothing marked, nothing of the user's.
  void RestartProgram() {
    IndicatorListCommand(nullptr, 'd', nullptr);
    RemoveUserFormula("MYIND", 1);
    program.ForEach([](CExpValue* v) { v->GetExpression()->ClearStyle(0x3); });
  }
  // The common list's names in order.
  static std::vector<std::string> CommonList() {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
      CString name;
      GetIndicatorListName(name, i);
      if (name.IsEmpty()) return names;
      names.push_back(name.GetString());
    }
  }
  // Chooses a formula by name in the program's indicator chooser; null when it is not listed.
  CExpression* Choose(const char* name) {
    KestromOpenInfo request;
    request.Init(WORD(FORMULA_PICK_INDICATOR));
    ModalScript owner({[&](HWND dialog) {
      HWND list = ::GetDlgItem(dialog, IDC_PICK_LIST);
      const int n = int(::SendMessage(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char text[256] = {};
        ::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        if (std::string(text).rfind(name, 0) == 0) {
          ::SendMessage(list, LB_SETCURSEL, i, 0);
          ClickButton(dialog, IDOK);
          return;
        }
      }
      ClickButton(dialog, IDCANCEL);
    }});
    return RunIndicatorPick(&request, CWnd::FromHandle(owner.hwnd()));
  }

  CExpressionMap program;
  CExpressionMap* saved = nullptr;
  CSharedBlockWnd main;
};

TEST_F(FormulaComponentLinkTest, AUserFormulaIsChosenInTheProgramAtOnceAndAfterARestart) {
  EXPECT_EQ(nullptr, Choose("MYIND"));
  CExpression written;
  written.name = "MYIND";
  written.type = 1;
  written.source = "M:MA(CLOSE,5);";
  CString error;
  int position = -1;
  ASSERT_TRUE(CFormulaStore::Get().SaveUserFormula(written, error, position)) << error.GetString();

  // The program holds a copy of its own, compiled, that its pages and chooser find.
  auto* pFound = static_cast<CExpression*>(GetPublicData()->FindNamedItem("myind", 1));
  ASSERT_NE(nullptr, pFound);
  EXPECT_NE(pFound, CFormulaStore::Get().Find("MYIND", 1));
  EXPECT_TRUE(pFound->IsCompiled());
  EXPECT_EQ(pFound, Choose("MYIND"));

  // Saved again (edited), the program's copy is replaced; a built-in is never replaced.
  written.source = "M:MA(CLOSE,10);";
  ASSERT_TRUE(CFormulaStore::Get().SaveUserFormula(written, error, position));
  auto* pEdited = static_cast<CExpression*>(GetPublicData()->FindNamedItem("MYIND", 1));
  ASSERT_NE(nullptr, pEdited);
  EXPECT_EQ(pEdited->source, CString("M:MA(CLOSE,10);"));
  CExpression builtIn;
  builtIn.name = "VOL";
  builtIn.type = 1;
  builtIn.source = "X:OPEN;";
  EXPECT_EQ(0, EnterSavedFormula("not a formula", 13));
  CExpValue* pVol = FindProgramFormula("vol", 1);
  CProgramLink::Get().HandFormula(builtIn);
  EXPECT_EQ(pVol, FindProgramFormula("VOL", 1));
  EXPECT_EQ(pVol->GetExpression()->source, CString("X:CLOSE;"));

  RestartProgram();
  EXPECT_EQ(nullptr, GetPublicData()->FindNamedItem("MYIND", 1));
  RestartComponent();
  pFound = static_cast<CExpression*>(GetPublicData()->FindNamedItem("MYIND", 1));
  ASSERT_NE(nullptr, pFound);
  EXPECT_EQ(pFound, Choose("MYIND"));

  // Deleted in the component, it leaves the program too.
  EXPECT_TRUE(CFormulaStore::Get().DeleteUserFormula("MYIND", 1));
  EXPECT_EQ(nullptr, GetPublicData()->FindNamedItem("MYIND", 1));
}

TEST_F(FormulaComponentLinkTest, CommonIndicatorsChosenOnTheSettingsPageComeBackAfterARestart) {
  // The page talks to the loaded component library, which keeps the marks; the component
  // started again reads them.
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  ASSERT_TRUE(loader.Load());
  ASSERT_EQ(1, loader.OpenCompile(main.GetSafeHwnd(), nullptr, reinterpret_cast<void*>(2)));
  auto choose = [](std::vector<int> rows) {
    CCommonTechSetDlg page;
    ModalScript owner({[&](HWND) {
      page.RemoveAll();
      for (int row : rows) {  // the all list: MA, MACD, VOL
        page.m_listAll.SetCurSel(row);
        page.MoveSelected(TRUE);
      }
      ClickButton(::GetParent(page.GetSafeHwnd()), IDOK);
    }});
    CKPPropertySheetBase sheet("test", CWnd::FromHandle(owner.hwnd()), 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page);
    sheet.DoModal();
  };
  choose({2, 1});
  EXPECT_EQ(CommonList(), (std::vector<std::string>{"VOL", "MACD"}));
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(CProgramLink::GetMarksPath()));

  RestartProgram();
  EXPECT_TRUE(CommonList().empty());
  RestartComponent();
  EXPECT_EQ(CommonList(), (std::vector<std::string>{"VOL", "MACD"})) << "in the order chosen";
  EXPECT_TRUE(FindProgramFormula("VOL", 1)->GetExpression()->TestStyle(1));
  EXPECT_FALSE(FindProgramFormula("MA", 1)->GetExpression()->TestStyle(1));

  // None chosen: none comes back.
  choose({});
  RestartProgram();
  RestartComponent();
  EXPECT_TRUE(CommonList().empty());
}

TEST_F(FormulaComponentLinkTest, ADamagedMarksFileKeepsTheWholeRecords) {
  CommonMarksHeader header{0x4B52414D, 1, 3};  // three announced, one and a half written
  CommonMarkRecord record{};
  record.type = 1;
  std::strcpy(record.name, "MACD");
  CFile file;
  ASSERT_TRUE(file.Open(CProgramLink::GetMarksPath(), CFile::modeCreate | CFile::modeWrite));
  file.Write(&header, sizeof header);
  file.Write(&record, sizeof record);
  file.Write(&record, sizeof record / 2);
  file.Close();
  RestartComponent();
  EXPECT_EQ(CommonList(), (std::vector<std::string>{"MACD"}));
  // A file of another kind gives nothing and no crash.
  ASSERT_TRUE(file.Open(CProgramLink::GetMarksPath(), CFile::modeCreate | CFile::modeWrite));
  file.Write("garbage!", 8);
  file.Close();
  RestartProgram();
  RestartComponent();
  EXPECT_TRUE(CommonList().empty());
}

}  // namespace
