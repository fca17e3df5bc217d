// The page list 页面设置.cfg: the page record's keys, system pages, broken pages that stay,
// market types and codes that choose a page, deletion, renaming.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"
#include "core/securities/DragData.h"
#include "frames/PageFrameServices.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "tests/ModalAnswer.h"

namespace {

// Returns the file's raw bytes, CR LF pairs and GBK text unchanged, because of the binary mode. A
// file that cannot be opened reads as an empty string, so RunLogCount then answers 0.
std::string ReadAll(const CString& path) {
  std::ifstream in(std::string(QMapPath(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Touch(const CString& path) { std::ofstream(std::string(QMapPath(path, true)), std::ios::binary) << "x"; }

BOOL Exists(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

class PageList : public testing::Test {
 protected:
  void SetUp() override {
    m_strPath = GetPathOfType(PATH_SELF_DIR) + "pagelist-test.cfg";
    ::DeleteFile(m_strPath);
    m_pConfig = new CPageConfig(m_strPath);
  }
  void TearDown() override {
    delete m_pConfig;
    ::DeleteFile(m_strPath);
  }
  // Writes straight into the ini file, past m_pConfig. The tests expect the next call to see the
  // new value, so CPageConfig must not answer from a copy kept since an earlier load.
  void Write(LPCSTR section, LPCSTR key, LPCSTR value) { ::WritePrivateProfileString(section, key, value, m_strPath); }
  BOOL HasSection(LPCSTR section) { return m_pConfig->PageExists(section) == 1; }
  size_t RunLogCount(const std::string& text) {
    const std::string log = ReadAll(GetRunLogPath());
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  CString m_strPath;
  CPageConfig* m_pConfig = nullptr;
  ModalAnswer m_boxes{IDOK};  // the boxes shown, answered as a user would
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

const char kTemplateKey[] = "\xD2\xB3\xC3\xE6ID";     // 页面ID
const char kGroupKey[] = "\xCB\xF9\xCA\xF4\xD7\xE9\xB1\xF0";  // 所属组别
const char kTypesKey[] = "\xB4\xF2\xBF\xAA\xC0\xE0\xD0\xCD";  // 打开类型
const char kCodesKey[] = "\xB4\xF2\xBF\xAA\xB4\xFA\xC2\xEB";  // 打开代码

TEST_F(PageList, TheWrittenKeysReadBack) {
  CPageRecord record;
  record.m_strName = "\xCE\xD2\xB5\xC4";  // 我的
  record.m_strShortcut = "88";
  record.m_strDescription = "d";
  record.m_nTemplateId = 26201;
  record.m_strFixedTabName = "tab";
  record.m_bFixedSize = 1;
  ASSERT_TRUE(m_pConfig->SavePageInfo(&record, FALSE));
  CPageRecord loaded;
  // LoadPageInfo has three answers: 1 for a page of the list, -1 for a built-in system page and 0
  // for a page that cannot open.
  ASSERT_EQ(1, m_pConfig->LoadPageInfo(record.m_strName, &loaded));
  EXPECT_EQ(loaded.m_strShortcut, "88");
  EXPECT_EQ(loaded.m_strDescription, "d");
  EXPECT_EQ(loaded.m_nTemplateId, 26201);
  EXPECT_EQ(loaded.m_strFixedTabName, "tab");
  EXPECT_EQ(loaded.m_bFixedSize, 1);
  EXPECT_EQ(loaded.m_bNoOverwrite, 0);
  // The keys the page list does not write keep their defaults.
  EXPECT_EQ(loaded.m_bShowInMainMenu, 1);
  EXPECT_EQ(loaded.m_nStyleMask, 0xFFFF);
  EXPECT_EQ(loaded.m_nMinWidth, 600);
  EXPECT_EQ(loaded.m_nMinHeight, 400);
  EXPECT_EQ(loaded.m_bAutoZoom, 1);
  // Loading gives 600 whether the width was written or merely left at its default, so the file's
  // own bytes are searched for the key.
  const std::string file = ReadAll(m_strPath);
  EXPECT_EQ(file.find("\xD7\xEE\xD0\xA1\xBF\xED\xB6\xC8"), std::string::npos) << "最小宽度 is not written";

  // A page that must not be overwritten is written only when forced.
  record.m_bNoOverwrite = 1;
  record.m_strShortcut = "99";
  // The stored page still has the flag at 0, so it is the flag of the record passed in that stops
  // the unforced save.
  EXPECT_FALSE(m_pConfig->SavePageInfo(&record, FALSE));
  m_pConfig->LoadPageInfo(record.m_strName, &loaded);
  EXPECT_EQ(loaded.m_strShortcut, "88");
  EXPECT_TRUE(m_pConfig->SavePageInfo(&record, TRUE));
  m_pConfig->LoadPageInfo(record.m_strName, &loaded);
  EXPECT_EQ(loaded.m_strShortcut, "99");
}

TEST_F(PageList, SystemPagesAreBuiltIn) {
  CPageRecord record;
  EXPECT_EQ(-1, m_pConfig->LoadPageInfo("\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6", &record));  // 技术分析
  EXPECT_EQ(record.m_nTemplateId, -1);
  EXPECT_EQ(record.m_bShowInMainMenu, 0);
  EXPECT_EQ(-1, m_pConfig->LoadPageInfo("\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6.qte", &record));
  EXPECT_EQ(record.m_nTemplateId, -1);
  EXPECT_EQ(GetSystemPageName(28791), "\xB0\xE5\xBF\xE9\xC8\xC8\xB5\xE3\xD7\xB7\xD7\xD9");  // 板块热点追踪
  CString list;
  EXPECT_TRUE(IsSystemPageName("\xD6\xF7\xB2\xCB\xB5\xA5", &list));  // 主菜单
  int lines = 0;
  for (int at = list.Find("\r\n"); at >= 0; at = list.Find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 18) << "a heading and 17 numbered lines";
  EXPECT_GE(list.Find("(17)"), 0);
  EXPECT_FALSE(IsSystemPageName("x"));
}

TEST_F(PageList, ABrokenPageDoesNotOpenButStays) {
  // The split page without its document.
  CPageRecord record;
  record.m_strName = "\xB2\xF0\xB7\xD6\xD2\xB3\xC3\xE6";  // 拆分页面
  ::DeleteFile(record.GetFilePath(".qte"));
  // Taken as a starting count, since the log may already hold the name; the failed load must add
  // exactly one entry. The name is read from the record again afterwards, so the load must leave
  // it in place.
  const size_t before = RunLogCount(std::string(record.m_strName));
  EXPECT_EQ(0, m_pConfig->LoadPageInfo(record.m_strName, &record));
  EXPECT_EQ(RunLogCount(std::string(record.m_strName)), before + 1);

  // A user page without a template id, and a user split page whose document is away.
  Write("nodoc", kTemplateKey, "26043");
  Write("noid", "\xBF\xEC\xBC\xFC", "12");  // 快键
  EXPECT_EQ(0, m_pConfig->LoadPageInfo("noid", &record));
  EXPECT_EQ(0, m_pConfig->LoadPageInfo("nodoc", &record));
  // The sections have to outlive the failed loads: a page dropped here could not open again once
  // its document is back, as nodoc does below.
  EXPECT_TRUE(HasSection("noid"));
  EXPECT_TRUE(HasSection("nodoc"));
  // Its document back, the page opens again.
  record.m_strName = "nodoc";
  // GetFilePath builds the path from m_strName, hence the name is set first. The single byte x is
  // enough for loading, which does not reject the document for its content.
  Touch(record.GetFilePath(".qte"));
  EXPECT_EQ(1, m_pConfig->LoadPageInfo("nodoc", &record));
  ::DeleteFile(record.GetFilePath(".qte"));
}

// An entry whose lower hex digits are zero covers the whole range under it. 4352 is 0x1100 and
// takes 0x1101; 4608 is 0x1200 and takes 0x1203; 4096 is 0x1000 and takes 0x1A05 but not 0x2000.
// An empty list takes 0x8105, so it sets no limit.
TEST_F(PageList, OpenTypesAcceptMarketTypesByPart) {
  struct Case {
    const char* types;
    WORD type;
    BOOL accepted;
  } cases[] = {
      {"4352,4608", 0x1101, TRUE},  {"4352,4608", 0x1203, TRUE}, {"4352,4608", 0x2001, FALSE},
      {"4096", 0x1A05, TRUE},       {"4096", 0x2000, FALSE},     {"", 0x8105, TRUE},
  };
  for (const Case& c : cases) {
    Write("p", kTemplateKey, "-1");
    Write("p", kTypesKey, c.types);
    CPageRecord record;
    ASSERT_EQ(1, m_pConfig->LoadPageInfo("p", &record));
    EXPECT_EQ(PageAcceptsMarketType(&record, c.type), c.accepted) << c.types << " " << std::hex << c.type;
  }
}

TEST_F(PageList, TheSecurityChoosesItsPage) {
  Write("hk", kTemplateKey, "-1");
  Write("hk", kGroupKey, "1");
  Write("hk", kTypesKey, "8192");
  Write("code", kTemplateKey, "-1");
  Write("code", kGroupKey, "1");
  Write("code", kTypesKey, "8192");
  Write("code", kCodesKey, "600000,600036");
  Write("other", kTemplateKey, "-1");
  Write("other", kGroupKey, "3");
  DragData data;
  CPageRecord found;
  // 0x1101 does not fit 8192 (0x2000), yet "code" is found: a listed code counts even where the
  // market type does not match.
  data.stock.Set(0x1101, "600036");
  ASSERT_TRUE(m_pConfig->FindPageForSecurity(&data, &found, nullptr));
  EXPECT_EQ(found.m_strName, "code");
  // Both group 1 pages name this type, but 00005 is not among the codes of "code", so the page
  // without a code list is expected.
  data.stock.Set(0x2001, "00005");
  ASSERT_TRUE(m_pConfig->FindPageForSecurity(&data, &found, nullptr));
  EXPECT_EQ(found.m_strName, "hk");
  // Group 3 has only a page for every type.
  CPageRecord current;
  current.m_nGroup = 3;
  ASSERT_TRUE(m_pConfig->FindPageForSecurity(&data, &found, &current));
  EXPECT_EQ(found.m_strName, "other");
  // Group 1 has no listed code and no fitting type for this one. "other" sets no limit on types,
  // but it is in group 3, and without a current page that group is not searched.
  data.stock.Set(0x4101, "CU05");
  EXPECT_FALSE(m_pConfig->FindPageForSecurity(&data, &found, nullptr));
}

TEST_F(PageList, PagesOfTheFixedGroupsStay) {
  Write("fixed", kTemplateKey, "-1");
  Write("fixed", kGroupKey, "5");
  EXPECT_FALSE(m_pConfig->DeletePageByName("fixed"));
  EXPECT_FALSE(m_pConfig->RenamePage("fixed", "moved"));
  EXPECT_TRUE(HasSection("fixed"));
  EXPECT_FALSE(HasSection("moved"));
}

TEST_F(PageList, RenamingMovesSectionAndDocument) {
  CPageRecord record;
  record.m_strName = "old";
  record.m_nTemplateId = 26043;
  ASSERT_TRUE(m_pConfig->SavePageInfo(&record, FALSE));
  Touch(record.GetFilePath(".qte"));
  Write("taken", kTemplateKey, "-1");

  EXPECT_FALSE(m_pConfig->RenamePage("old", "a/b"));
  EXPECT_FALSE(m_pConfig->RenamePage("old", "taken"));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], "\xD2\xB3\xC3\xE6 [taken] \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA,\xC7\xEB\xBB\xBB\xB8\xF6\xC3\xFB\xB3\xC6\xA1\xA3");

  ASSERT_TRUE(m_pConfig->RenamePage("old", "new"));
  CPageRecord moved;
  moved.m_strName = "new";
  EXPECT_TRUE(Exists(moved.GetFilePath(".qte")));
  EXPECT_FALSE(Exists(record.GetFilePath(".qte")));
  // A page with template 26043 loads as 0 without its document, as nodoc showed, so the 1 here
  // also confirms that the document moved along.
  EXPECT_EQ(1, m_pConfig->LoadPageInfo("new", &moved));
  EXPECT_FALSE(HasSection("old"));
  const size_t deletions = RunLogCount("\xC9\xBE\xB3\xFD\xD2\xB3\xC3\xE6:old");  // 删除页面:old
  EXPECT_EQ(deletions, 1u);
  ::DeleteFile(moved.GetFilePath(".qte"));
}

}  // namespace
