// The formula component and the program through the shared block: a formula the user writes
// in the component is offered by the program's indicator chooser at once and after a
// restart, and the common indicators chosen on the settings page come back after a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "tools/common/FormulaDllLoader.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "controls/dialogs/KPPropertySheetBase.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/KestromShell.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/ExpValue.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/NumericValue.h"
#include "formula/values/OrderedValueMap.h"
#include "frames/FormulaShell.h"
#include "frames/comm/ReceivedFiles.h"
#include "core/base/Paths.h"
#include "grid/ColumnCatalogue.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/ProgramLink.h"
#include "tests/techchart/PaneTestUtil.h"
#include "tools/common/DlgIndicatorPick.h"
#include "tools/common/res/CommonIds.h"
#include "tools/res/SettingsPageIds.h"
#include "tools/settings/CommonTechSetDlg.h"
#include "studies/StudyViewObject.h"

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
    CKestromComponent::Get().CloseCompile(nullptr);
    main.DestroyWindow();
    PumpUntilIdle();
    GetPublicData()->m_pFormulaMaps[0] = saved;
  }
  // The component as the program starts it: it takes the shared block from the main window.
  void RestartComponent() {
    CKestromComponent::Get().CloseCompile(nullptr);
    ASSERT_EQ(1, CKestromComponent::Get().OpenCompile(main.GetSafeHwnd(), nullptr, reinterpret_cast<void*>(2)));
    ASSERT_TRUE(CProgramLink::Get().IsAttached());
  }
  // What a restarted program has: its built-ins, nothing marked, nothing of the user's.
  void RestartProgram() {
    IndicatorListCommand(nullptr, 'd', nullptr);
    RemoveUserFormula("MYIND", 1);
    program.ForEach([](CExpValue* v) { v->GetExpression()->ClearStyle(0x3); });
  }
  // Saves the user formula MYIND with the source, as the component's editor does.
  static ::testing::AssertionResult SaveMyInd(const char* source) {
    CExpression written;
    written.name = "MYIND";
    written.type = 1;
    written.source = source;
    CString error;
    int position = -1;
    if (CFormulaStore::Get().SaveUserFormula(written, error, position)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.GetString();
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
  ASSERT_TRUE(SaveMyInd("M:MA(CLOSE,5);"));

  // The program holds a copy of its own, compiled, that its pages and chooser find.
  auto* pFound = static_cast<CExpression*>(GetPublicData()->FindNamedItem("myind", 1));
  ASSERT_NE(nullptr, pFound);
  EXPECT_NE(pFound, CFormulaStore::Get().Find("MYIND", 1));
  EXPECT_TRUE(pFound->IsCompiled());
  EXPECT_EQ(pFound, Choose("MYIND"));

  // Saved again (edited), the program's copy is replaced; a built-in is never replaced.
  ASSERT_TRUE(SaveMyInd("M:MA(CLOSE,10);"));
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

// A view that counts the panes it was asked to redraw.
class RedrawCountingView : public CStudyViewObject {
 public:
  void RedrawObject(CKPBase*) override { ++redraws; }
  int redraws = 0;
};

// An open K-line pane of an indicator, fed daily bars whose close rises by 100 a day, in a
// view that counts its redraws.
struct FedPane {
  FedPane(const char* name, int nBars) : pane(CRect(0, 0, 600, 200), nullptr, name, 4, nullptr, nullptr) {
    bars.resize(size_t(nBars));
    for (int i = 0; i < nBars; ++i) {
      bars[size_t(i)].m_dwTime = DWORD(20240101 + i);
      bars[size_t(i)].m_lOpen = bars[size_t(i)].m_lHigh = bars[size_t(i)].m_lLow = 10000 + 100 * i;
      bars[size_t(i)].m_lClose = 10050 + 100 * i;
      bars[size_t(i)].m_lVolume = 500;
    }
    pane.SetOwner(&view);
    panetest::FeedPane(pane, data, bars, &view);
  }
  // The newest bar's value of an output line; -1 without it.
  double LastValue(int line) {
    FormulaLineData* pLine = pane.GetTechObject() ? pane.GetTechObject()->GetLine(line) : nullptr;
    const int n = int(bars.size());
    return pLine && pLine->values && pLine->count == n ? pLine->values[n - 1].value : -1.0;
  }

  CDrawTechKLine pane;
  std::vector<KLineRecord> bars;
  FigureDataRecord data;
  RedrawCountingView view;
};

TEST_F(FormulaComponentLinkTest, AnOpenKLinePaneShowsAUserFormulaAndTakesEveryEdit) {
  // The block the component reads: the column groups after the fixed entries, the program's
  // record last.
  const CPtrArray& block = *GetPublicData()->GetSharedBlock();
  ASSERT_GT(block.GetSize(), 8);
  EXPECT_EQ(block[7], static_cast<const void*>(&GetColumnCatalogue()));
  EXPECT_EQ(block[block.GetSize() - 1], GetFormulaShellRecord());

  // What the program's start-up installs: the price series and their storage.
  InstallDefaultAllocHooks();
  InstallFormulaLibrary();
  // The page shows the name before the user has written it: nothing to draw yet.
  FedPane fed("MYIND", 30);
  CDrawTechKLine& pane = fed.pane;
  const RedrawCountingView& view = fed.view;
  ASSERT_NE(nullptr, pane.GetTechObject());
  EXPECT_EQ(0, pane.GetTechObject()->GetLineCount());
  auto lastValue = [&](int line) { return fed.LastValue(line); };

  ASSERT_TRUE(SaveMyInd("M:CLOSE;"));
  ASSERT_EQ(1, pane.GetTechObject()->GetLineCount()) << "the open pane takes the new formula";
  const double close = lastValue(0);
  EXPECT_GT(close, 0.0);
  const int redraws = view.redraws;
  EXPECT_GT(redraws, 0);

  // An edit with another line: the pane computes and redraws it without being asked.
  ASSERT_TRUE(SaveMyInd("M:CLOSE*2;N:CLOSE;"));
  ASSERT_EQ(2, pane.GetTechObject()->GetLineCount());
  EXPECT_DOUBLE_EQ(2 * close, lastValue(0));
  EXPECT_DOUBLE_EQ(close, lastValue(1));
  EXPECT_GT(view.redraws, redraws);

  // A pane of another indicator is left alone.
  CDrawTechKLine other(CRect(0, 0, 600, 200), nullptr, "MA", 4, nullptr, nullptr);
  EXPECT_EQ(1, CDrawTechKLine::NotifyFormulaChanged(FindProgramFormula("MYIND", 1)->GetExpression()));
}

// 调整指标参数 on a built-in: the program's open pane of it computes with the values the user
// gave and shows them in its title, the program keeping its own text of the built-in; a
// program started again takes the values from the component; the component never removes it.
TEST_F(FormulaComponentLinkTest, ABuiltInsAdjustedParametersReachTheProgramsPanesAndComeBack) {
  InstallDefaultAllocHooks();
  InstallFormulaLibrary();
  // The program's own MACD: a text of two lines, with the built-in's parameters.
  const auto programMacd = [&] {
    auto* f = new CExpression();
    f->name = "MACD";
    f->type = 1;
    f->source = "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);";
    f->AddParam("SHORT", new CNumericValue(12));
    f->AddParam("LONG", new CNumericValue(26));
    f->AddParam("MID", new CNumericValue(9));
    program.SetAt("MACD", 1, new CExpValue(f));
  };
  programMacd();
  FedPane fed("MACD", 40);
  const CDrawTechKLine& pane = fed.pane;
  ASSERT_NE(nullptr, pane.GetTechObject());
  const auto lastDif = [&] { return fed.LastValue(0); };
  EXPECT_EQ("(12,26,9)", std::string(pane.GetTechObject()->GetLink().altCaption));
  const double dif = lastDif();
  // What the component's editor saves: the built-in under its own name, other values.
  const auto withValues = [](double s, double l, double m) {
    auto f = std::make_unique<CExpression>();
    f->CopyFrom(CFormulaStore::Get().Find("MACD", 1));
    const double values[] = {s, l, m};
    for (int i = 0; i < 3; ++i) dynamic_cast<CNumericValue*>(f->GetParamTable()->GetAt(i))->SetValue(values[i]);
    return f;
  };
  CString error;
  ASSERT_TRUE(CFormulaStore::Get().SaveBuiltInParams(*withValues(10, 20, 5), error)) << error.GetString();
  EXPECT_EQ("(10,20,5)", std::string(pane.GetTechObject()->GetLink().altCaption)) << "the open pane's title";
  EXPECT_EQ(2, pane.GetTechObject()->GetLineCount()) << "the program's own text";
  EXPECT_NE(dif, lastDif()) << "computed with the new values";
  const auto programValue = [](int i) {
    return FindProgramFormula("MACD", 1)->GetExpression()->GetParamTable()->GetAt(i)->GetValue(nullptr);
  };
  EXPECT_EQ(20.0, programValue(1));
  EXPECT_EQ(0, RemoveUserFormula("MACD", 1));
  EXPECT_NE(nullptr, FindProgramFormula("MACD", 1)) << "a built-in stays";

  // Started again: the program's built-in as it ships, then the values from the component.
  RestartProgram();
  programMacd();
  RestartComponent();
  EXPECT_EQ(10.0, programValue(0));
  EXPECT_EQ(5.0, programValue(2));
  EXPECT_EQ(std::string("DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);"),
            std::string(FindProgramFormula("MACD", 1)->GetExpression()->source));
  // Its defaults again.
  ASSERT_TRUE(CFormulaStore::Get().SaveBuiltInParams(*withValues(12, 26, 9), error)) << error.GetString();
  EXPECT_EQ(26.0, programValue(1));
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

// A formula file the server sends (0x0708 "*.fun") reaches the loaded component library as
// an import: its formula is the user's in the program at once and after a restart, and the
// file goes. One the component refuses stays where it was received, with an error line.
TEST_F(FormulaComponentLinkTest, AReceivedFormulaFileIsImportedOrKept) {
  // The file's bytes: the form in which the component keeps the user's formulas.
  {
    CExpression written;
    written.name = "FUNIND";
    written.type = 1;
    written.source = "F:MA(CLOSE,3);";
    CString error;
    int position = -1;
    ASSERT_TRUE(CFormulaStore::Get().SaveUserFormula(written, error, position)) << error.GetString();
  }
  const std::string fun = ReadFile(SettingFile("UserFormula.dat"));
  ASSERT_FALSE(fun.empty());
  ASSERT_TRUE(CFormulaStore::Get().DeleteUserFormula("FUNIND", 1));
  ASSERT_EQ(nullptr, GetPublicData()->FindNamedItem("FUNIND", 1));

  CFormulaDllLoader& loader = GetFormulaDllLoader();
  ASSERT_TRUE(loader.Load());
  loader.CloseCompile(nullptr);  // what earlier tests left in the library
  ASSERT_EQ(1, loader.OpenCompile(main.GetSafeHwnd(), nullptr, reinterpret_cast<void*>(2)));
  ::CreateDirectory(GetPathOfType(PATH_EXTERN_DLL), nullptr);
  const auto received = [](const char* name, const std::string& bytes) {
    std::vector<BYTE> answer(284, 0);
    const WORD type = 0x0708;
    std::memcpy(answer.data(), &type, 2);
    std::strcpy(reinterpret_cast<char*>(answer.data() + 24), name);
    const INT32 length = INT32(bytes.size());
    std::memcpy(answer.data() + 280, &length, 4);
    answer.insert(answer.end(), bytes.begin(), bytes.end());
    return SaveFormulaFileAnswer(answer.data(), int(answer.size()));
  };
  const CString good = GetPathOfType(PATH_EXTERN_DLL) + "good.fun";
  const CString bad = GetPathOfType(PATH_EXTERN_DLL) + "bad.fun";

  EXPECT_TRUE(received("good.fun", fun));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(good)) << "imported, then deleted";
  auto* pFound = static_cast<CExpression*>(GetPublicData()->FindNamedItem("FUNIND", 1));
  ASSERT_NE(nullptr, pFound) << "the program has the formula at once";
  EXPECT_TRUE(pFound->IsCompiled());

  std::filesystem::remove(SettingFile("runlog.dat"));
  EXPECT_FALSE(received("bad.fun", fun.substr(0, fun.size() - 5)));
  EXPECT_EQ(fun.substr(0, fun.size() - 5), ReadFile(TestHome() + "/ExternDll/bad.fun")) << "kept as received";
  EXPECT_NE(std::string::npos, ReadFile(SettingFile("runlog.dat")).find("bad.fun"));
  loader.CloseCompile(nullptr);

  RemoveUserFormula("FUNIND", 1);
  RestartComponent();
  EXPECT_TRUE(CFormulaStore::Get().IsUserFormula("FUNIND", 1)) << "kept for the next start";
  EXPECT_NE(nullptr, GetPublicData()->FindNamedItem("FUNIND", 1));
  EXPECT_TRUE(CFormulaStore::Get().DeleteUserFormula("FUNIND", 1));
  ::DeleteFile(bad);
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
