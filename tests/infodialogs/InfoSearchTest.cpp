// The info search over a fixture InfoData tree: keywords joined by "+", a date range, the
// publisher, result names and the combos' earlier results, a second search without the
// first's hits, and the dialog's refusals and questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "InfoDialogsProgram.h"
#include "ModalScript.h"
#include "core/base/Folders.h"
#include "core/info/InfoItemFile.h"
#include "info/web/DlgInfoSearch.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "info/web/res/InfoDialogIds.h"

namespace {

// Builds one list record as raw bytes. The entry starts zeroed, so copying at most size less one
// bytes of the title leaves a terminator. The author takes at most 8 bytes with no terminator of
// its own. The length is passed to the string because the record holds zero bytes; records can
// thus be joined with + into one list file.
std::string SearchEntry(const char* title, INT32 date, DWORD id, const char* author = "") {
  InfoListEntry entry{};
  entry.m_lDate = date;
  entry.m_dwId = id;
  std::strncpy(entry.m_szTitle, title, sizeof entry.m_szTitle - 1);
  std::memcpy(entry.m_reserved, author, std::min<size_t>(std::strlen(author), 8));
  return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

class InfoSearch : public InfoDialogsProgram {
 protected:
  void SetUp() override {
    InfoDialogsProgram::SetUp();
    // Results that another test saved under InfoData/Search would otherwise appear in
    // ListEarlierResults, where one test expects exactly one name.
    std::filesystem::remove_all(Installation::Path("InfoData"));
    Installation::Write("Setting/infopath.ini",
                        "[Prov]\r\nNews=news\\list.lst;news\\%s;txt\r\nBare=one-field\r\n[Late]\r\nMore=m\\mlist.lst;x\r\n");
    Installation::Write("InfoData/Late/More/mlist.lst", SearchEntry("Late bank profit", 20260301, 7));
    Installation::Write("Setting/InfoTree.ini", "[Tree]\r\nColumn=col;info\r\n");
    Installation::Write("InfoData/Prov/News/a/list.lst",
                        SearchEntry("Bank profit rises", 20260105, 1, "Zhang") +
                            SearchEntry("Bank loss", 20260106, 2, "Li") +
                            SearchEntry("Steel profit", 20260110, 3, "Zhang"));
    // The file is list.dat while the source names list.lst, and its row is expected among the
    // hits, so the extension does not decide.
    Installation::Write("InfoData/Prov/News/b/list.dat", SearchEntry("Bank profit again", 20260201, 4));
    // The title holds both "Bank" and "profit", so only the file's name, other instead of list,
    // can keep this row out of the keyword search.
    Installation::Write("InfoData/Prov/News/b/other.lst", SearchEntry("Bank profit elsewhere", 20260105, 5));
    Installation::Write("InfoData/Tree/Column/col.lst", SearchEntry("Tree bank profit", 20260107, 6));
  }
  void TearDown() override {
    // The dialog, the browser and the search state are reached through statics and outlive a test,
    // so they are cleared here while the main frame still exists. A state left at SEARCH_RUNNING
    // would change what StartSearch does in the next test.
    if (CDlgInfoSearch::s_pWindow) CDlgInfoSearch::s_pWindow->DestroyWindow();
    if (CDlgKPInfoDataBrowse* p = CDlgKPInfoDataBrowse::GetTopLevel()) p->DestroyWindow();
    InfoSearchState() = SEARCH_IDLE;
    InfoDialogsProgram::TearDown();
  }
  static std::vector<std::string> Titles(const CString& path) {
    std::vector<std::string> titles;
    int n = 0;
    // The loader hands over an array that the caller must release with delete[]; n bounds the
    // reading and starts at 0.
    InfoItemRecord* records = LoadInfoItemFile(&n, path);
    for (int i = 0; i < n; ++i) titles.push_back(records[i].m_entry.GetTitle().GetString());
    delete[] records;
    return titles;
  }
  static std::vector<std::string> Search(const std::vector<const char*>& words, INT32 from, INT32 to,
                                         int match = INFO_MATCH_TITLE) {
    CStringArray keywords;
    for (const char* w : words) keywords.Add(w);
    const CString path = CDlgInfoSearch::MakeResultPath(keywords, from, to);
    // MakeResultPath gives a path, so its folder is made before the search writes there. An old
    // file of that name is deleted too, so the titles read back come from this search alone.
    CreatePathFolders(GetFolderOfPath(path), TRUE);
    ::DeleteFile(path);
    CDlgInfoSearch::SearchAllSources(keywords, from, to, match, path, nullptr);
    return Titles(path);
  }
};

using TitleList = std::vector<std::string>;

// A step that answers the message box on top with the button, keeping its text.
ModalScript::Step AnswerWith(std::vector<std::string>& prompts, int button) {
  // The step keeps a reference to prompts, so the vector must outlive the script. The button is
  // posted, not sent, which lets the step return before the box handles it and closes.
  return [&prompts, button](HWND box) {
    // 0xFFFF is the control id of the text in a standard message box.
    prompts.push_back(ItemText(box, 0xFFFF));
    ::PostMessage(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
  };
}

TEST_F(InfoSearch, KeywordsDatesAndPublishersFindTheirRows) {
  // Every keyword in the title, only lists of the named list; infopath.ini before InfoTree.ini,
  // the last section first.
  TitleList found = Search({"profit", "ank"}, 0, 0);
  ASSERT_EQ(4u, found.size());
  EXPECT_EQ("Late bank profit", found.front());
  EXPECT_EQ("Tree bank profit", found.back());
  // The first and last rows are checked before sorting. The order of the two rows from folders a
  // and b is left open.
  std::sort(found.begin(), found.end());
  EXPECT_EQ((TitleList{"Bank profit again", "Bank profit rises", "Late bank profit", "Tree bank profit"}), found);
  // With no keywords the dates alone decide: 20260106 and 20260107 are in, while 20260105 and
  // 20260110 fall just outside. The other searches pass 0 and 0 to set no date limit.
  EXPECT_EQ((TitleList{"Bank loss", "Tree bank profit"}), Search({}, 20260106, 20260107)) << "both ends included";
  EXPECT_EQ((TitleList{"Bank profit rises", "Steel profit"}), Search({"Zhang"}, 0, 0, INFO_MATCH_AUTHOR));
  EXPECT_EQ(TitleList{}, Search({"Zhang"}, 0, 0)) << "a title search does not look at the publisher";
}

TEST_F(InfoSearch, ResultFilesAreNamedByTheSearchAndOfferedAgain) {
  CStringArray words;
  words.Add("a/b");
  words.Add("..\\c");
  // Slash and backslash each become "_" and the dots stay, so "..\c" gives ".._c" and the result
  // cannot leave the Search folder.
  EXPECT_EQ(GetPathOfType(PATH_INFO_DATA) + "Search\\a_b+.._c.fav", CDlgInfoSearch::MakeResultPath(words, 0, 0));
  words.RemoveAll();
  CString dated;
  dated.Format(Gbk("%sSearch\\时间查找：从%i到%i.fav").c_str(), LPCSTR(GetPathOfType(PATH_INFO_DATA)), 20260101, 20260131);
  EXPECT_EQ(dated, CDlgInfoSearch::MakeResultPath(words, 20260101, 20260131));

  // Both searches have hits and write a file, so the single name expected below shows that the
  // dated one is filtered out. The name comes back without folder or ".fav".
  Search({"Bank", "profit"}, 0, 0);
  Search({}, 20260101, 20260131);
  CStringArray names;
  CDlgInfoSearch::ListEarlierResults(names);
  ASSERT_EQ(1, names.GetSize()) << "date searches are not offered";
  EXPECT_EQ(CString("Bank+profit"), names[0]);
}

TEST_F(InfoSearch, TheDialogRefusesBadInputAndShowsItsHits) {
  new CDlgInfoSearch(m_pMain, &CDlgInfoSearch::s_pWindow);
  CDlgInfoSearch* dialog = CDlgInfoSearch::s_pWindow;
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(IDC_SEARCH_BY_TITLE, dialog->GetMode());
  {
    std::vector<std::string> prompts;
    // The script must exist before StartSearch, which does not return until its message box has
    // been answered.
    ModalScript script({AnswerWith(prompts, IDOK)});
    dialog->StartSearch();
    EXPECT_EQ((std::vector<std::string>{Gbk("请输入关键字!")}), prompts);
  }
  dialog->SetMode(IDC_SEARCH_BY_DATE);
  SYSTEMTIME later{}, earlier{};
  later.wYear = earlier.wYear = 2026;
  later.wMonth = 2;
  earlier.wMonth = 1;
  later.wDay = earlier.wDay = 1;
  // The range is set backwards, from 2026-02-01 to 2026-01-01, to bring up the refusal.
  reinterpret_cast<CDateTimeCtrl*>(dialog->GetDlgItem(IDC_SEARCH_FROM))->SetTime(&later);
  reinterpret_cast<CDateTimeCtrl*>(dialog->GetDlgItem(IDC_SEARCH_TO))->SetTime(&earlier);
  {
    std::vector<std::string> prompts;
    ModalScript script({AnswerWith(prompts, IDOK)});
    dialog->StartSearch();
    EXPECT_EQ((std::vector<std::string>{Gbk("日期输入不合法!")}), prompts);
  }
  // Neither refusal may leave the state busy, or the real search below could not start.
  EXPECT_EQ(SEARCH_IDLE, InfoSearchState().load());

  // An earlier search of the same name leaves nothing behind in the new one.
  Installation::Write("InfoData/Search/Bank+loss.fav", std::string(520, 'x'));
  dialog->SetMode(IDC_SEARCH_BY_TITLE);
  // The blanks around the words and the plus must go, since the result is looked up as
  // "Bank+loss.fav".
  dialog->GetDlgItem(IDC_SEARCH_KEYWORDS)->SetWindowText(" Bank + loss ");
  // The handle is taken first because the dialog closes itself after a search with hits;
  // afterwards IsWindow can test the handle without touching the dialog object.
  const HWND hDialog = dialog->GetSafeHwnd();
  dialog->StartSearch();
  EXPECT_TRUE(PumpFor([&] { return !::IsWindow(hDialog) && InfoSearchState() == SEARCH_IDLE; }))
      << "a search with hits shows them and closes the dialog";
  EXPECT_EQ(TitleList{"Bank loss"}, Titles(GetPathOfType(PATH_INFO_DATA) + "Search\\Bank+loss.fav"));
  CDlgKPInfoDataBrowse* browser = CDlgKPInfoDataBrowse::GetTopLevel();
  ASSERT_NE(nullptr, browser);
  CString caption;
  browser->GetWindowText(caption);
  EXPECT_NE(-1, caption.Find("Bank+loss")) << caption.GetString();
}

TEST_F(InfoSearch, ASearchWithoutHitsSaysSoAndStaysOpen) {
  new CDlgInfoSearch(m_pMain, &CDlgInfoSearch::s_pWindow);
  CDlgInfoSearch* dialog = CDlgInfoSearch::s_pWindow;
  ASSERT_NE(nullptr, dialog);
  dialog->GetDlgItem(IDC_SEARCH_KEYWORDS)->SetWindowText("nothing like this");
  dialog->StartSearch();
  // Being idle is not enough: the status may still read "查找完毕!" at that moment, and the text
  // checked next comes after it.
  EXPECT_TRUE(PumpFor([&] { return InfoSearchState() == SEARCH_IDLE && dialog->GetStatusText() != Gbk("查找完毕!").c_str(); }));
  EXPECT_EQ(CString(Gbk("没有找到任何数据!").c_str()), dialog->GetStatusText());
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("InfoData/Search/nothing like this.fav")));

  // "停止检索" answered No lets the search go on.
  dialog->SetDlgItemText(IDOK, Gbk("停止检索").c_str());
  // No search runs here. The button text and the state are set by hand to look like one, so
  // StartSearch asks its question instead of starting.
  InfoSearchState() = SEARCH_RUNNING;
  {
    std::vector<std::string> prompts;
    ModalScript script({AnswerWith(prompts, IDNO)});
    dialog->StartSearch();
    EXPECT_EQ((std::vector<std::string>{Gbk("是否停止检索?")}), prompts);
  }
  EXPECT_EQ(SEARCH_RUNNING, InfoSearchState().load());
  // Nothing else would end the pretended search, so the state is put back by hand.
  InfoSearchState() = SEARCH_IDLE;
}

}  // namespace
