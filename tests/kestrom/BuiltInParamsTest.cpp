// A built-in indicator's parameters adjusted in place, as 调整指标参数 of a chart pane does:
// the built-in keeps its text and takes the values, the user's formula file keeps them over a
// restart, the defaults typed again make it the built-in as it ships, and a file cut short
// keeps every formula before the cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/ExpValue.h"
#include "formula/values/NumericValue.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/files/MemFile.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "tests/kestrom/ComponentWindowTest.h"

namespace {

const char kMacdDefaults[] = "SHORT=12,LONG=26,MID=9";

class BuiltInParamsTest : public ComponentWindowTest<CWnd> {
 protected:
  // The catalogue's formula as it stands, without the store loading its file first.
  static const CExpression* InCatalogue(const char* name) {
    CExpValue* value = nullptr;
    return GetFormulaCatalogue() && GetFormulaCatalogue()->Lookup(name, 1, value) && value ? value->GetExpression()
                                                                                        : nullptr;
  }
  static std::string ParamsOf(const char* name) { return std::string(FormulaParamsText(InCatalogue(name))); }
  // 调整指标参数 on a pane of the indicator: the editor on its formula.
  CFormulaEditorWnd* AdjustParams(const char* name) {
    CExpression item;
    item.name = name;
    item.type = 1;
    KestromOpenInfo info;
    info.Init(0x300);
    info.window = &item;
    auto* editor = static_cast<CFormulaEditorWnd*>(CKestromComponent::Get().OpenExpress(nullptr, &info));
    PumpUntilIdle();
    return editor;
  }
  static void Restart() {
    CKestromComponent::Get().CloseCompile(nullptr);
    PumpUntilIdle();
    CFormulaStore::Get().Load();
  }
  static void WriteBytes(const std::string& bytes) {
    CFile file;
    ASSERT_TRUE(file.Open(CFormulaStore::GetFilePath(), CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes.data(), UINT(bytes.size()));
  }
};

TEST_F(BuiltInParamsTest, AdjustedParametersAreKeptOverARestartAndTheDefaultsUndoThem) {
  CFormulaStore::Get().Load();
  const CString source = InCatalogue("MACD")->source;
  CFormulaEditorWnd* editor = AdjustParams("MACD");
  ASSERT_NE(nullptr, editor);
  CWnd* params = editor->GetDlgItem(CFormulaEditorWnd::IDC_PARAMS);
  EXPECT_EQ(params->GetSafeHwnd(), ::GetFocus()) << "the window opens on the parameters";
  CString shown;
  params->GetWindowText(shown);
  EXPECT_STREQ(kMacdDefaults, shown);

  params->SetWindowText("SHORT=10, LONG=20, MID=5");
  ASSERT_TRUE(editor->Save()) << editor->GetStatusText().GetString();
  PumpUntilIdle();
  EXPECT_EQ(nullptr, CFormulaEditorWnd::GetOpen()) << "saved, the editor closes";
  EXPECT_EQ("SHORT=10,LONG=20,MID=5", ParamsOf("MACD"));
  EXPECT_EQ(source, InCatalogue("MACD")->source);
  EXPECT_TRUE(CFormulaStore::Get().IsBuiltIn("MACD", 1)) << "still the built-in, not a formula of the user's";
  EXPECT_EQ(kMacdDefaults, std::string(FormulaParamsText(CFormulaStore::Get().GetBuiltInDefaults("MACD", 1))));

  // The component's close gives the catalogue the built-in as it ships; the file brings the
  // values back.
  CKestromComponent::Get().CloseCompile(nullptr);
  PumpUntilIdle();
  EXPECT_EQ(kMacdDefaults, ParamsOf("MACD"));
  CFormulaStore::Get().Load();
  EXPECT_EQ("SHORT=10,LONG=20,MID=5", ParamsOf("MACD"));
  EXPECT_EQ(source, InCatalogue("MACD")->source);

  // Its defaults typed again: nothing of it is kept, after a restart too.
  editor = AdjustParams("MACD");
  ASSERT_NE(nullptr, editor);
  editor->GetDlgItem(CFormulaEditorWnd::IDC_PARAMS)->SetWindowText(kMacdDefaults);
  ASSERT_TRUE(editor->Save()) << editor->GetStatusText().GetString();
  PumpUntilIdle();
  EXPECT_EQ(kMacdDefaults, ParamsOf("MACD"));
  EXPECT_TRUE(CFormulaStore::Get().GetAdjustedBuiltIns().empty());
  Restart();
  EXPECT_EQ(kMacdDefaults, ParamsOf("MACD"));
}

// Under its own name a built-in changes its values only: another text, description or set of
// parameter names is refused with the reason and changes nothing.
TEST_F(BuiltInParamsTest, OnlyTheValuesOfABuiltInChange) {
  const char kNoCover[] = "\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xB2\xBB\xC4\xDC\xB8\xB2\xB8\xC7";  // 系统公式不能覆盖
  // 系统公式只能调整参数数值
  const char kValuesOnly[] =
      "\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xD6\xBB\xC4\xDC\xB5\xF7\xD5\xFB\xB2\xCE\xCA\xFD\xCA\xFD\xD6\xB5";
  const struct {
    int field;
    const char* text;
    const char* why;
  } cases[] = {
      {CFormulaEditorWnd::IDC_SOURCE, "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);", kNoCover},
      {CFormulaEditorWnd::IDC_DESCRIPTION, "my own MACD", kNoCover},
      {CFormulaEditorWnd::IDC_PARAMS, "S=10,LONG=20,MID=5", kValuesOnly},
      {CFormulaEditorWnd::IDC_PARAMS, "SHORT=10,LONG=20", kValuesOnly},
      {CFormulaEditorWnd::IDC_PARAMS, "SHORT=10,LONG=20,MID=5,N=3", kValuesOnly},
  };
  for (const auto& c : cases) {
    CFormulaEditorWnd* editor = AdjustParams("MACD");
    ASSERT_NE(nullptr, editor);
    editor->GetDlgItem(CFormulaEditorWnd::IDC_PARAMS)->SetWindowText("SHORT=10,LONG=20,MID=5");
    editor->GetDlgItem(c.field)->SetWindowText(c.text);
    EXPECT_FALSE(editor->Save()) << c.text;
    PumpUntilIdle();
    EXPECT_EQ(editor, CFormulaEditorWnd::GetOpen()) << c.text;
    EXPECT_NE(-1, editor->GetStatusText().Find(c.why)) << c.text << ": " << editor->GetStatusText().GetString();
    EXPECT_EQ(kMacdDefaults, ParamsOf("MACD")) << c.text;
    editor->DestroyWindow();
    PumpUntilIdle();
  }
  EXPECT_TRUE(CFormulaStore::Get().GetAdjustedBuiltIns().empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(CFormulaStore::GetFilePath())) << "nothing written";
}

// The file as another version wrote it: the values of a built-in come back onto the running
// version's text (a parameter it no longer has is left out, one that is no built-in now is
// dropped), and a file cut short keeps every formula before the cut, the file itself beside.
TEST_F(BuiltInParamsTest, TheFileGivesBackValuesOnlyAndReadsAsFarAsItIsWhole) {
  CFormulaStore::Get().Load();
  const CString source = InCatalogue("MACD")->source;
  CKestromComponent::Get().CloseCompile(nullptr);
  auto formula = [](const char* name, const char* text, const char* params, bool builtInValues) {
    auto f = std::make_unique<CExpression>();
    f->name = name;
    f->type = 1;
    f->source = text;
    CString list(params);
    int start = 0;
    for (CString item = list.Tokenize(",", start); !item.IsEmpty(); item = list.Tokenize(",", start))
      f->AddParam(item.Left(item.Find('=')), new CNumericValue(std::atof(item.Mid(item.Find('=') + 1))));
    if (builtInValues) f->SetStyle(0x40000000);
    return f;
  };
  std::vector<std::unique_ptr<CExpression>> entries;
  entries.push_back(formula("UA", "A:CLOSE;", "N=3", false));
  entries.push_back(formula("MACD", "DIF:CLOSE;", "SHORT=7,LONG=30,OLD=1", true));
  entries.push_back(formula("GONE", "G:CLOSE;", "N=2", true));
  entries.push_back(formula("UB", "B:OPEN;", "", false));
  // The file's bytes, and where each entry ends.
  std::string bytes;
  std::vector<size_t> ends;
  {
    CMemFile memory(4096);
    CArchive ar(&memory, CArchive::store);
    ar << DWORD(0x4C4D4651) << DWORD(1) << DWORD(entries.size());
    for (const auto& f : entries) {
      f->Serialize(ar);
      ar.Flush();
      ends.push_back(size_t(memory.GetLength()));
    }
    ar.Close();
    const size_t length = size_t(memory.GetLength());
    BYTE* data = memory.Detach();
    bytes.assign(reinterpret_cast<const char*>(data), length);
    std::free(data);
  }
  const struct {
    size_t length;
    bool ub, macd;
  } cases[] = {
      {bytes.size(), true, true},
      {ends[2] + (ends[3] - ends[2]) / 2, false, true},  // inside UB
      {ends[0] + (ends[1] - ends[0]) / 2, false, false},  // inside the values of MACD
  };
  const CString bad = CFormulaStore::GetFilePath() + ".bad";
  for (const auto& c : cases) {
    ::DeleteFile(bad);
    WriteBytes(bytes.substr(0, c.length));
    CFormulaStore::Get().Load();
    // A file cut short stays beside the one the next save writes, as it was.
    CFile kept;
    std::string keptBytes;
    if (kept.Open(bad, CFile::modeRead)) {
      keptBytes.resize(size_t(kept.GetLength()));
      kept.Read(keptBytes.data(), UINT(keptBytes.size()));
    }
    EXPECT_EQ(c.length < bytes.size() ? bytes.substr(0, c.length) : std::string(), keptBytes) << c.length;
    EXPECT_TRUE(CFormulaStore::Get().IsUserFormula("UA", 1)) << c.length;
    EXPECT_EQ(c.ub, CFormulaStore::Get().IsUserFormula("UB", 1) == TRUE) << c.length;
    EXPECT_EQ(c.macd ? "SHORT=7,LONG=30,MID=9" : kMacdDefaults, ParamsOf("MACD")) << c.length;
    EXPECT_EQ(source, InCatalogue("MACD")->source) << "the running version's text";
    EXPECT_EQ(nullptr, InCatalogue("GONE"));
    EXPECT_TRUE(CFormulaStore::Get().IsBuiltIn("KDJ", 1));
    CKestromComponent::Get().CloseCompile(nullptr);
  }
}

}  // namespace
