// A formula file handed to the component for import (window type 0x910 with its path, as a
// received ".fun" is): its formulas become the user's, kept for the next start; a file that
// cannot be taken whole changes nothing and says why in the run log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Paths.h"
#include "core/base/ComponentRecords.h"
#include "formula/evaluation/Expression.h"
#include "platform/platform.h"
#include "platform/sys/files/Archive.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"

namespace {

struct Formula {
  const char* name;
  int type;
  const char* source;
};

class FormulaImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::DeleteFile(CFormulaStore::GetFilePath());
    ::DeleteFile(GetRunLogPath());
    CKestromComponent::Get().CloseCompile(nullptr);  // as a program that starts anew
    path = GetPathOfType(PATH_SETTING) + "sent.fun";
  }
  void TearDown() override {
    CKestromComponent::Get().CloseCompile(nullptr);
    ::DeleteFile(CFormulaStore::GetFilePath());
    ::DeleteFile(path);
  }
  // A formula file as the component keeps the user's: its mark, version and count, then the
  // formulas in their saved form.
  void WriteFunFile(const std::vector<Formula>& formulas) const {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    ar << DWORD(0x4C4D4651) << DWORD(1) << DWORD(formulas.size());
    for (const Formula& f : formulas) {
      CExpression e;
      e.name = f.name;
      e.type = f.type;
      e.source = f.source;
      e.Serialize(ar);
    }
    ar.Close();
    file.Close();
  }
  void* Import() {
    KestromOpenInfo info;
    info.Init(WORD(KESTROM_IMPORT_FILE));
    info.text = &path;
    info.value1 = KESTROM_IMPORT_RECEIVED;
    return CKestromComponent::Get().OpenExpress(nullptr, &info);
  }
  // The installation's files by the program's own paths.
  static std::string ReadBytes(const CString& strPath) {
    CFile file;
    if (!file.Open(strPath, CFile::modeRead)) return {};
    std::string bytes(size_t(file.GetLength()), '\0');
    if (!bytes.empty()) bytes.resize(file.Read(bytes.data(), UINT(bytes.size())));
    return bytes;
  }
  static void WriteBytes(const CString& strPath, const std::string& bytes) {
    CFile file;
    ASSERT_TRUE(file.Open(strPath, CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes.data(), UINT(bytes.size()));
  }
  static std::string RunLog() { return ReadBytes(GetRunLogPath()); }
  static bool SavedAlready(const char* name, const char* source) {
    CExpression e;
    e.name = name;
    e.type = 1;
    e.source = source;
    CString error;
    int position = -1;
    return CFormulaStore::Get().SaveUserFormula(e, error, position);
  }

  CString path;
};

TEST_F(FormulaImportTest, TheFormulasOfTheFileBecomeTheUsersAndStayAfterARestart) {
  ASSERT_TRUE(SavedAlready("OLDONE", "A:CLOSE;"));
  WriteFunFile({{"FUNIND", 1, "M:MA(CLOSE,5);"}, {"FUNSEL", 2, "XG:CLOSE>OPEN;"}, {"OLDONE", 1, "A:OPEN;"}});
  EXPECT_NE(nullptr, Import());

  CKestromComponent::Get().CloseCompile(nullptr);  // the next start reads the user's file
  CFormulaStore& store = CFormulaStore::Get();
  store.Load();
  EXPECT_TRUE(store.IsUserFormula("FUNIND", 1));
  EXPECT_TRUE(store.IsUserFormula("FUNSEL", 2));
  ASSERT_NE(nullptr, store.Find("FUNIND", 1));
  EXPECT_NE(-1, store.Find("FUNIND", 1)->source.Find("M:MA(CLOSE,5);"));
  // A formula of the same name and type is replaced by the file's.
  ASSERT_NE(nullptr, store.Find("OLDONE", 1));
  EXPECT_NE(-1, store.Find("OLDONE", 1)->source.Find("A:OPEN;"));
}

TEST_F(FormulaImportTest, AFileThatCannotBeTakenWholeChangesNothingAndIsLogged) {
  struct Case {
    const char* what;
    std::vector<Formula> formulas;
    const char* bytes;  // written in place of the formulas when given
    int cut;            // bytes cut off the end of the written file
  };
  const std::vector<Case> cases = {
      {"not a formula file", {}, "FORMULA", 0},
      {"cut short", {{"FUNIND", 1, "M:MA(CLOSE,5);"}, {"FUNTWO", 1, "N:CLOSE;"}}, nullptr, 6},
      {"a formula that does not compile", {{"FUNIND", 1, "M:MA(CLOSE,5);"}, {"FUNBAD", 1, "M:MA(CLOSE,;"}}, nullptr, 0},
      {"a built-in's name", {{"FUNIND", 1, "M:MA(CLOSE,5);"}, {"MACD", 1, "X:CLOSE;"}}, nullptr, 0},
      {"no file", {}, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::DeleteFile(GetRunLogPath());
    ASSERT_TRUE(SavedAlready("OLDONE", "A:CLOSE;"));
    ::DeleteFile(path);
    if (c.bytes) {
      WriteBytes(path, c.bytes);
    } else if (c.cut >= 0) {
      WriteFunFile(c.formulas);
      const std::string whole = ReadBytes(path);
      WriteBytes(path, whole.substr(0, whole.size() - size_t(c.cut)));
    }
    EXPECT_EQ(nullptr, Import());
    EXPECT_NE(std::string::npos, RunLog().find("sent.fun")) << RunLog();

    CKestromComponent::Get().CloseCompile(nullptr);
    CFormulaStore& store = CFormulaStore::Get();
    store.Load();
    EXPECT_FALSE(store.IsUserFormula("FUNIND", 1)) << "none of the file's formulas is kept";
    ASSERT_TRUE(store.IsUserFormula("OLDONE", 1)) << "the user's formulas stay";
    EXPECT_NE(-1, store.Find("OLDONE", 1)->source.Find("A:CLOSE;"));
    ASSERT_NE(nullptr, store.Find("MACD", 1));
    EXPECT_FALSE(store.IsUserFormula("MACD", 1)) << "the built-in is not replaced";
  }
}

}  // namespace
