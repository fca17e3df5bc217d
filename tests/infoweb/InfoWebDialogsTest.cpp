// The web dialogs in a headless program: the info-index dialog's add-account form and the
// files of its answers, the favourites tree and the history list, the info-provider settings,
// the real-time commentary page, and the break-even price.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "core/connections/CommDataManager.h"
#include "app/startup/app/PageTemplateMap.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/info/InfoProvider.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "frames/ChildFrame.h"
#include "views/info/KPDialogFavHis.h"
#include "tools/calculators/BreakEvenPrice.h"
#include "info/web/DlgRealTimeInfoSetting.h"
#include "views/info/KPDirTreeCtrl.h"
#include "info/web/KPDlgZiXunSetting.h"
#include "views/info/KPIERelationStrSetDlg.h"
#include "info/web/KPHtmlDlg.h"
#include "info/web/res/InfoWebIds.h"
#include "views/res/WebBrowserIds.h"
#include "platform/base/SysTime.h"
#include "platform/sys/shell/UrlHistory.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/commlib_windows/ModalScript.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// The records the page frame was asked to send.
std::vector<std::vector<BYTE>>& SentRecords() {
  // A function-local static is built on first use and is reachable both from the frame class below
  // and from the tests. It outlives each test, so SetUp empties it.
  static std::vector<std::vector<BYTE>> sent;
  return sent;
}
}  // namespace

// Page frame that records what the dialogs ask of it. The page template creates it by runtime
// class, so the tests hold no pointer to it, and it keeps its records in static storage.
class CRequestTestFrame : public CChildFrame {
  DECLARE_DYNCREATE(CRequestTestFrame)
 public:
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam) override {
    const auto* pData = reinterpret_cast<const DragData*>(lParam);
    m_Opened.push_back(std::to_string(wParam) + " " + pData->text);
    return 0;
  }
  // Not emptied by SetUp: a test that compares the whole list has to clear it first.
  static inline std::vector<std::string> m_Opened;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // wParam is the record's length in bytes and lParam its address. The bytes are copied, so a
    // test can read them after the sender's buffer is gone.
    if (message == g_nMsgZiXunDataRequest) {
      const BYTE* p = reinterpret_cast<const BYTE*>(lParam);
      SentRecords().emplace_back(p, p + wParam);
      return 0;
    }
    return CChildFrame::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CRequestTestFrame, CChildFrame)

namespace {

// Fixture with an open page whose frame records requests, a message-box hook that collects texts
// instead of stopping the test, and an empty temporary folder.
class WebDialogs : public HeadlessPageProgram {
 protected:
  WebDialogs() : HeadlessPageProgram(1000, 700) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    // The template must be registered before the next line opens a page by its number.
    AddPageTemplate(26201, RUNTIME_CLASS(CRequestTestFrame), RUNTIME_CLASS(CViewCutPage));
    ASSERT_NE(OpenPageByTemplate(26201, TRUE), nullptr);
    // The hook captures this fixture, so TearDown has to reset it before the object goes away.
    HtmlDlgMessageBox() = [this](CWnd*, LPCSTR text) { m_Messages.push_back(text); };
    std::error_code ec;
    // Leftovers would change the names given to saved files, which the tests compare exactly. The
    // error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(Installation::Path("SelfTemp"), ec);
    std::filesystem::create_directories(Installation::Path("SelfTemp"));
    SentRecords().clear();
  }
  void TearDown() override {
    // The dialog is a single instance that would otherwise carry over into the next test. It goes
    // first, while the message hook and the main window still exist, and the pump then handles
    // whatever its destruction posted.
    if (CKPHtmlDlg* pDialog = CKPHtmlDlg::Instance()) pDialog->DestroyWindow();
    PumpUntilIdle();
    HtmlDlgMessageBox() = nullptr;
    HeadlessPageProgram::TearDown();
  }
  // The form of the add-account tab, filled and submitted as the user does.
  void SubmitForm(const std::vector<std::pair<const char*, const char*>>& fields) {
    // Returns the dialog already open, if there is one, so a test may submit several times. A
    // failed ASSERT here leaves only this helper, not the calling test.
    CKPHtmlDlg* pDialog = ShowHtmlDialog(1);
    ASSERT_NE(pDialog, nullptr);
    // The page has to be loaded before its fields can be found.
    PumpUntilIdle();
    CWebBrowser2* pBrowser = pDialog->GetView()->GetApplication();
    for (const auto& [name, value] : fields) ASSERT_TRUE(pBrowser->SetFieldValue(name, value)) << name;
    // "user" is the name of the form here, although one of its fields has the same name.
    ASSERT_TRUE(pBrowser->SubmitForm("user"));
    PumpUntilIdle();
  }
  std::vector<std::string> m_Messages;
};

TEST_F(WebDialogs, SecondCommandShowsTheSameDialog) {
  CKPHtmlDlg* pFirst = ShowHtmlDialog(1);
  ASSERT_NE(pFirst, nullptr);
  PumpUntilIdle();
  // The second command must neither build another dialog nor add a second tab.
  EXPECT_EQ(ShowHtmlDialog(1), pFirst);
  EXPECT_TRUE(pFirst->IsWindowVisible());
  EXPECT_EQ(pFirst->m_Tabs.GetItemCount(), 1);
  EXPECT_NE(pFirst->GetView()->GetLocationURL().Find("10045"), -1);
}

TEST_F(WebDialogs, AddAccountFormReachesTheServerAsAnAddUserRecord) {
  SubmitForm({{"QevAddUsrCommand", "2"}, {"user", "u"}, {"password", "p"}, {"checkpassword", "p"},
              {"limit", "3"}, {"overtime", "10"}});
  ASSERT_EQ(SentRecords().size(), 1u);
  const std::vector<BYTE>& record = SentRecords()[0];
  ASSERT_EQ(record.size(), 190u);
  // The type is stored low byte first: 0x30 and then 0x0B give 0x0B30.
  EXPECT_EQ(record[0] | record[1] << 8, 0x0B30);
  EXPECT_EQ(record[18], 2);
  // Reads up to the first zero byte, so this also checks that the name is terminated right after
  // "u".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[23])), "u");
  EXPECT_TRUE(m_Messages.empty());
}

TEST_F(WebDialogs, RefusedFormsSendNothingAndSayWhy) {
  // Each case breaks one rule and leaves the other fields valid, so the message can only come from
  // that rule.
  struct Case {
    const char* user;
    const char* check;
    const char* limit;
    std::string message;
  } cases[] = {
      {"", "p", "3", Gbk("请输入用户名称！")},
      {"u", "q", "3", Gbk("密码不一致，请重新输入密码！")},
      {"u", "p", "", Gbk("请输入同时最大登录数！")},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so the messages of the previous case are dropped here.
    // The sent records need no clearing because they have to stay empty throughout.
    m_Messages.clear();
    SubmitForm({{"user", c.user}, {"password", "p"}, {"checkpassword", c.check}, {"limit", c.limit},
                {"overtime", "10"}});
    EXPECT_TRUE(SentRecords().empty()) << c.message;
    EXPECT_EQ(m_Messages, std::vector<std::string>{c.message});
  }
  // Differing passwords are cleared, as the form's own check would.
  CWebBrowser2* pBrowser = CKPHtmlDlg::Instance()->GetView()->GetApplication();
  SubmitForm({{"user", "u"}, {"password", "p"}, {"checkpassword", "x"}, {"limit", "1"}, {"overtime", "1"}});
  EXPECT_EQ(pBrowser->GetFieldValue("password"), CString());
  EXPECT_EQ(pBrowser->GetFieldValue("checkpassword"), CString());
}

// An answer of the type with one entry per (name, data).
std::vector<BYTE> AnswerWithFiles(WORD wType, const std::vector<std::pair<std::string, std::string>>& files) {
  // Layout: a 20-byte header with the type at 0 and the file count at 16, then one entry after
  // another.
  std::vector<BYTE> answer(20, 0);
  // Only the low byte of the type is written, which is enough for the values used here, up to
  // 0x18.
  answer[0] = BYTE(wType);
  const INT32 nCount = INT32(files.size());
  std::memcpy(&answer[16], &nCount, 4);
  for (const auto& [name, data] : files) {
    // An entry holds 260 bytes of name, a 4-byte length at 260, the data from 264 and one closing
    // zero byte. "one" therefore takes 268 bytes. The extra byte also keeps &entry[264] valid when
    // the data is empty.
    std::vector<BYTE> entry(265 + data.size(), 0);
    // At most 259 bytes are copied, so the name field always ends in a zero.
    std::memcpy(entry.data(), name.data(), std::min<size_t>(name.size(), 259));
    const INT32 n = INT32(data.size());
    std::memcpy(&entry[260], &n, 4);
    std::memcpy(&entry[264], data.data(), data.size());
    answer.insert(answer.end(), entry.begin(), entry.end());
  }
  return answer;
}

// Hands the answer to the dialog as the download notice does and returns the dialog's verdict, 1
// for taken and 0 for refused. A negative nLength means the real size; a smaller one simulates an
// answer that was cut off. SendMessage returns only after handling, so the notice may live on the
// stack.
LRESULT DeliverAnswer(CWnd* pDialog, const std::vector<BYTE>& answer, int nLength = -1) {
  DownloadOtherNotice notice{};
  notice.nKind = 0x400;
  notice.nLength = nLength < 0 ? INT32(answer.size()) : nLength;
  notice.pAnswer = answer.data();
  return pDialog->SendMessage(g_nMsgDownloadDataOther, 0, reinterpret_cast<LPARAM>(&notice));
}

TEST_F(WebDialogs, AnswerFilesStayInTheTemporaryFolderUnderNamesOfTheirOwn) {
  CKPHtmlDlg* pDialog = ShowHtmlDialog(1);
  ASSERT_NE(pDialog, nullptr);
  // One plain name, one that climbs out of the folder and one that is only a parent reference. The
  // last two must be replaced by generated names.
  const std::vector<BYTE> express =
      AnswerWithFiles(9, {{"a.txt", "one"}, {"..\\..\\evil.txt", "two"}, {"..", "three"}});
  EXPECT_EQ(DeliverAnswer(pDialog, express), 1);
  const CString strTemp = GetPathOfType(PATH_SELF_TEMP);
  const CString strTempName = "\xC1\xD9\xCA\xB1";  // 临时
  ASSERT_EQ(pDialog->m_SavedFiles.size(), 3u);
  EXPECT_EQ(pDialog->m_SavedFiles[0], strTemp + "a.txt");
  // The first generated name has no number; the next ones count up from 1 because the earlier
  // files are still there.
  EXPECT_EQ(pDialog->m_SavedFiles[1], strTemp + strTempName + ".tmp");
  EXPECT_EQ(pDialog->m_SavedFiles[2], strTemp + strTempName + "1.tmp");
  EXPECT_EQ(Installation::Read("SelfTemp/a.txt"), "one");
  EXPECT_EQ(Installation::Read("SelfTemp/临时1.tmp"), "three");
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("evil.txt")));

  // An index page whose name holds a folder part is shown from where it was saved.
  const std::vector<BYTE> index = AnswerWithFiles(0x18, {{"dir\\x.htm", "<html><title>ix</title></html>"}});
  EXPECT_EQ(DeliverAnswer(pDialog, index), 1);
  // The list starts anew with each answer, while the files of the previous answer stay on disk,
  // hence the number 2 below.
  ASSERT_EQ(pDialog->m_SavedFiles.size(), 1u);
  EXPECT_EQ(pDialog->m_SavedFiles[0], strTemp + strTempName + "2.tmp");
  PumpUntilIdle();
  EXPECT_NE(pDialog->GetView()->GetLocationURL().Find("2.tmp"), -1);
}

TEST_F(WebDialogs, AnswersOfOtherKindsOrBeyondTheirLengthAreRefused) {
  CKPHtmlDlg* pDialog = ShowHtmlDialog(1);
  ASSERT_NE(pDialog, nullptr);
  const std::vector<BYTE> answer = AnswerWithFiles(9, {{"b.txt", "data"}, {"c.txt", "more"}});
  // Built by hand because DeliverAnswer always uses kind 0x400. The content is valid, so only the
  // kind can cause the refusal.
  DownloadOtherNotice notice{};
  notice.nKind = 0x401;
  notice.nLength = INT32(answer.size());
  notice.pAnswer = answer.data();
  EXPECT_EQ(pDialog->SendMessage(g_nMsgDownloadDataOther, 0, reinterpret_cast<LPARAM>(&notice)), 0);
  EXPECT_EQ(DeliverAnswer(pDialog, AnswerWithFiles(7, {{"d.txt", "x"}})), 0);
  // Cut inside the second entry: the first is kept, nothing is read past the end.
  EXPECT_EQ(DeliverAnswer(pDialog, answer, 20 + 265 + 4 + 100), 1);
  ASSERT_EQ(pDialog->m_SavedFiles.size(), 1u);
  EXPECT_EQ(Installation::Read("SelfTemp/b.txt"), "data");
}

TEST(IndexDownload, AddressCarriesTheMarkedRecord) {
  const CString strAddress = BuildIndexDownloadAddress("http://a/i.htm", FALSE);
  ASSERT_EQ(strAddress.Left(19), CString("QevDownIndexCommand"));
  EXPECT_EQ(strAddress.Mid(20, 1), CString("&"));
  // The marker FE FE FE FE in the letter pairs of signed bytes, then type 8.
  EXPECT_EQ(strAddress.Mid(21, 12), CString("?A?A?A?AIAAA"));
  // 21 characters of prefix, then two letters for each of the 4 marker bytes and 276 record bytes,
  // 581 in all.
  EXPECT_EQ(strAddress.GetLength(), 21 + 2 * (4 + 276));
}

// ---- Favourites tree and history ----

class DirTree : public WebDialogs {
 protected:
  void SetUp() override {
    WebDialogs::SetUp();
    std::error_code ec;
    // Some tests add shortcuts of their own, so the folder is rebuilt for each test. The names mix
    // upper and lower case to show the sorting, and one extension is in capitals.
    std::filesystem::remove_all(Installation::Path("fav"), ec);
    Installation::Write("fav/a/.hidden", "x");
    Installation::Write("fav/B/note.txt", "x");
    Installation::Write("fav/Y.URL", "[InternetShortcut]\r\nURL=http://y/\r\n");
    Installation::Write("fav/z.url", "[InternetShortcut]\r\nURL=http://z/\r\n");
    ASSERT_TRUE(m_Tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 300, 400), m_pMain, IDC_FAV_TREE));
  }
  void TearDown() override {
    // The tree is a child of the main window, so it is destroyed before the base class tears that
    // down.
    m_Tree.DestroyWindow();
    WebDialogs::TearDown();
  }
  // Lists one level only, in display order; a null parent means the top level.
  std::vector<std::string> Texts(HTREEITEM hParent) {
    std::vector<std::string> texts;
    for (HTREEITEM h = hParent ? m_Tree.GetChildItem(hParent) : m_Tree.GetRootItem(); h; h = m_Tree.GetNextSiblingItem(h))
      texts.push_back(std::string(m_Tree.GetItemText(h)));
    return texts;
  }
  HTREEITEM Find(const char* text) { return m_Tree.FindChild(nullptr, text); }
  CKPDirTreeCtrl m_Tree;
};

TEST_F(DirTree, FoldersFirstThenShortcutsEachSortedWithoutCase) {
  ASSERT_TRUE(m_Tree.Populate(GetAppDirectory() + "fav", TRUE));
  // Sorting by character code would put "B" before "a". The shortcuts lose their extension in the
  // display, whichever case it has.
  EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"a", "B", "Y", "z"}));
  EXPECT_EQ(m_Tree.GetChildItem(Find("a")), nullptr);  // only a hidden file: no button
  // A visible file is enough for the expand button, even though it is no shortcut and will not be
  // listed.
  EXPECT_NE(m_Tree.GetChildItem(Find("B")), nullptr);
  // The item data tells folders (1) from shortcuts (0).
  EXPECT_EQ(m_Tree.GetItemData(Find("B")), 1u);
  EXPECT_EQ(m_Tree.GetItemData(Find("z")), 0u);
  // The path gets back the extension that the item text leaves out.
  EXPECT_EQ(m_Tree.GetFullPath(Find("z")), GetAppDirectory() + "fav\\z.url");
  EXPECT_EQ(m_Tree.GetFullPath(Find("B")), GetAppDirectory() + "fav\\B");
}

TEST_F(DirTree, ExpandingAFolderReadsItAgainEachTime) {
  ASSERT_TRUE(m_Tree.Populate(GetAppDirectory() + "fav", TRUE));
  HTREEITEM hB = Find("B");
  m_Tree.Expand(hB, TVE_EXPAND);
  EXPECT_TRUE(Texts(hB).empty());  // a plain file is no shortcut
  Installation::Write("fav/B/c.url", "[InternetShortcut]\r\nURL=http://c/\r\n");
  // Opened again as the tree does it after a reset: the folder tells again that it opened.
  m_Tree.Expand(hB, TVE_COLLAPSE | TVE_COLLAPSERESET);
  // An item without children cannot expand, so a placeholder stands in. The reading has to remove
  // it, since the result below holds only "c".
  m_Tree.InsertItem("", hB);
  m_Tree.Expand(hB, TVE_EXPAND);
  EXPECT_EQ(Texts(hB), std::vector<std::string>{"c"});
}

TEST_F(DirTree, WithoutAFolderTheDrivesAreListed) {
  ASSERT_TRUE(m_Tree.Populate("", TRUE));
  EXPECT_EQ(Texts(nullptr), std::vector<std::string>{"C:"});
  // A drive is marked as a folder, so it can be expanded like one.
  EXPECT_EQ(m_Tree.GetItemData(m_Tree.GetRootItem()), 1u);
}

TEST_F(DirTree, HistoryIsNewestFirstAndEqualTimesKeepTheirOrder) {
  CUrlHistory store;
  // The history is shared between CUrlHistory objects: the tree reads what this one stores, so
  // rows from earlier tests must go first.
  ASSERT_EQ(store.ClearHistory(), S_OK);
  auto row = [](const char* url, const char* title, time_t updated) {
    STATURL r;
    r.pwcsUrl = url;
    r.pwcsTitle = title;
    r.ftLastVisited = r.ftLastUpdated = QTimeToFileTime(updated);
    return r;
  };
  const time_t t = 1700000000;
  ASSERT_EQ(store.AddRow(row("http://a/", "A", t)), S_OK);
  // The newest row has no title, so the tree has to fall back on its address. The other two share
  // one time and must stay in the order they were added.
  ASSERT_EQ(store.AddRow(row("http://b/", "", t + 60)), S_OK);
  ASSERT_EQ(store.AddRow(row("http://c/", "C", t)), S_OK);
  ASSERT_TRUE(m_Tree.ShowHistory());
  EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"http://b/", "A", "C"}));
  // In the history list the item data is a pointer to the entry, not the 0 or 1 of the favourites.
  auto* pEntry = reinterpret_cast<HistoryEntry*>(m_Tree.GetItemData(m_Tree.GetRootItem()));
  ASSERT_NE(pEntry, nullptr);
  EXPECT_EQ(pEntry->strUrl, CString("http://b/"));
  // The time is kept as a number made of date and time digits. Checking only its size keeps the
  // test independent of the time zone.
  EXPECT_GT(pEntry->dLastUpdated, 20000000000000.0);  // fourteen digits
}

TEST_F(DirTree, BrowserRecordsWhatItShows) {
  CUrlHistory store;
  ASSERT_EQ(store.ClearHistory(), S_OK);
  CKPHtmlDlg* pDialog = ShowHtmlDialog(1);
  ASSERT_NE(pDialog, nullptr);
  PumpUntilIdle();
  std::unique_ptr<CEnumStatUrl> pEnum;
  // The history was emptied before the dialog opened, so the first row comes from the page it
  // loaded.
  ASSERT_EQ(store.EnumUrls(&pEnum), S_OK);
  STATURL first;
  ULONG n = 0;
  ASSERT_EQ(pEnum->Next(1, &first, &n), S_OK);
  EXPECT_NE(first.pwcsUrl.Find("10045"), -1);
  EXPECT_EQ(first.pwcsTitle, CString(Gbk("添加账户").c_str()));
}

TEST_F(DirTree, FavouritesWindowOpensShortcutsAndHistoryRows) {
  Installation::Write("fav/empty.url", "[InternetShortcut]\r\n");
  CUrlHistory store;
  ASSERT_EQ(store.ClearHistory(), S_OK);
  STATURL row;
  row.pwcsUrl = "http://h/";
  ASSERT_EQ(store.AddRow(row), S_OK);
  // The list is static and may hold entries from another test.
  CRequestTestFrame::m_Opened.clear();
  CKPDialogFavHis* pDialog = CKPDialogFavHis::ShowFor(nullptr, GetAppDirectory() + "fav");
  ASSERT_NE(pDialog, nullptr);
  EXPECT_EQ(CKPDialogFavHis::ShowFor(nullptr, ""), pDialog);  // one window, shown again
  CKPDirTreeCtrl& tree = pDialog->m_Tree;
  // The second call passed an empty folder, yet the favourites are still shown and not the drives.
  EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), CString("a"));
  tree.SelectItem(tree.FindChild(nullptr, "z"));
  // This shortcut has no address, so selecting it gives a message and opens nothing.
  tree.SelectItem(tree.FindChild(nullptr, "empty"));
  EXPECT_EQ(CRequestTestFrame::m_Opened, std::vector<std::string>{"4105 http://z/"});
  EXPECT_EQ(m_Messages, std::vector<std::string>{Gbk("不能打开！")});
  // The history, then the favourites again: rebuilding opens nothing.
  pDialog->SendMessage(WM_COMMAND, IDC_FAV_HISTORY);
  EXPECT_EQ(pDialog->m_nMode, CKPDialogFavHis::MODE_HISTORY);
  tree.SelectItem(tree.GetRootItem());
  // Rebuilding the tree changes the selection, which must not count as a choice by the user; the
  // list below still has just two entries.
  pDialog->SendMessage(WM_COMMAND, IDC_FAV_FAVOURITES);
  EXPECT_EQ(pDialog->m_nMode, CKPDialogFavHis::MODE_FAVOURITES);
  EXPECT_EQ(CRequestTestFrame::m_Opened, (std::vector<std::string>{"4105 http://z/", "4105 http://h/"}));
  // Closing keeps the place it had.
  pDialog->MoveWindow(10, 20, 300, 400);
  pDialog->SendMessage(WM_CLOSE);
  PumpUntilIdle();  // the dialog's close posts its cancel
  EXPECT_EQ(AfxGetApp()->GetProfileInt("Favorite", "NormalTop", 0), 20);
  // The object outlives its window, so Instance() alone does not tell whether the window is open.
  EXPECT_EQ(CKPDialogFavHis::Instance(), pDialog);
  EXPECT_FALSE(::IsWindow(pDialog->GetSafeHwnd()));
}

// ---- Settings ----

TEST_F(WebDialogs, ProviderSettingsCheckAndChooseProviders) {
  // Each section name is a provider. "kp" is a prefix of "kpinfo" on purpose, to catch a selection
  // made by prefix.
  Installation::Write("Setting/infopath.ini", "[kpinfo]\r\nx=1\r\n[kp]\r\nx=1\r\n[abc]\r\nx=1\r\n");
  const CString strProfile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  const char kSection[] = "\xD7\xCA\xD1\xB6\xC9\xCC\xC5\xE4\xD6\xC3";  // 资讯商配置
  // Only "abc" is given a stored value, and it is off; the other two rely on the default.
  WriteIniInt(kSection, "abc", 0, strProfile);
  SetInfoProviderConfig("kp", FALSE);
  // Filled from inside the dialog and compared afterwards, since the controls are gone once it
  // closes.
  std::vector<std::string> rows;
  CString strCurrent;
  int nAbcChecked = -1;
  ModalScript script({[&](HWND top) {
    // FromHandlePermanent finds only existing window objects, so the cast sees the real dialog and
    // not a temporary wrapper.
    auto* pDialog = dynamic_cast<CKPDlgZiXunSetting*>(CWnd::FromHandlePermanent(top));
    ASSERT_NE(pDialog, nullptr);
    for (int i = 0; i < pDialog->m_Providers.GetCount(); ++i) {
      CString s;
      pDialog->m_Providers.GetText(i, s);
      rows.push_back(std::string(s));
      if (s == "abc") nAbcChecked = pDialog->m_Providers.GetCheck(i);
    }
    pDialog->m_Current.GetLBText(pDialog->m_Current.GetCurSel(), strCurrent);
    // SelectString matches by prefix, which is unambiguous for "kpinfo" but would not be for "kp".
    pDialog->m_Current.SelectString(-1, "kpinfo");
    Click(top, IDOK);
  }});
  EXPECT_TRUE(ShowInfoProviderSettings(m_pMain));
  EXPECT_EQ(rows, (std::vector<std::string>{"abc", "kp", "kpinfo"}));
  EXPECT_EQ(nAbcChecked, 0);
  EXPECT_EQ(strCurrent, CString("kp"));  // "kp" starts "kpinfo" too
  // The default of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(ReadIniIntDefault(kSection, "kp", -1, strProfile), 1);  // missing, shown checked, written
  EXPECT_EQ(ReadIniIntDefault(kSection, "abc", -1, strProfile), 0);
  EXPECT_EQ(GetCurrentInfoProvider(), CString("kpinfo"));
}

// The browser's association strings: the caller's pair is stored and listed, a chosen name
// shows its string, "删" deletes the chosen name and else only clears, "加" refuses an empty
// name and stores a pair, OK hands the pair back.
TEST_F(WebDialogs, AssociationStringsAreEditedInTheProfile) {
  const CString strProfile = GetProgramProfileFile();
  // Other tests of the installation may have stored pairs of their own.
  ::WritePrivateProfileString(kAssociationSection, nullptr, nullptr, strProfile);
  WriteIniString(kAssociationSection, "sina", "http://s/%s", strProfile);
  CString strName = "mine", strString = "http://m/%s.htm";
  // The dialog gets pointers to both strings: they supply the first pair and receive the result on
  // OK, so they must outlive it.
  CKPIERelationStrSetDlg dialog(&strName, &strString, m_pMain);
  std::vector<std::string> names;
  std::string chosen, cleared;
  ModalScript script({
      [&](HWND top) {
        for (int i = 0; i < dialog.m_Names.GetCount(); ++i) {
          CString s;
          dialog.m_Names.GetLBText(i, s);
          names.push_back(std::string(s));
        }
        dialog.m_Names.SetCurSel(dialog.m_Names.FindStringExact(-1, "sina"));
        // SetCurSel sends no selection notification, so the handler is called directly.
        dialog.OnNameChosen();
        chosen = ItemText(top, IDC_RELATION_TEXT);
        dialog.OnDelete();
        dialog.OnDelete();  // nothing chosen: the fields are cleared
        cleared = ItemText(top, IDC_RELATION_TEXT);
        SetText(top, IDC_RELATION_TEXT, "http://n/%s");
        // Posted, not sent: the handler opens a message box, and a sent click would not return
        // until that box closed, while the step that answers it can run only after this one ends.
        PostMessage(Item(top, IDC_RELATION_ADD), BM_CLICK, 0, 0);
      },
      [&](HWND box) { script.AnswerBox()(box); },
      [&](HWND top) {
        // Only the name is filled in; the string typed in the first step is still in its field.
        dialog.m_Names.SetWindowText("new");
        PostMessage(Item(top, IDC_RELATION_ADD), BM_CLICK, 0, 0);
      },
      [&](HWND box) { script.AnswerBox()(box); },
      [&](HWND top) { Click(top, IDOK); },
  });
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(names, (std::vector<std::string>{"sina", "mine"}));
  EXPECT_EQ(chosen, "http://s/%s");
  EXPECT_EQ(cleared, "");
  EXPECT_EQ(script.prompts, (std::vector<std::string>{Gbk("\"关联名称\"不能为空!"), Gbk("加入成功!")}));
  EXPECT_EQ(strName, CString("new"));
  EXPECT_EQ(strString, CString("http://n/%s"));
  // An empty default, so a deleted key reads as an empty string.
  EXPECT_EQ(GetIniString(kAssociationSection, "sina", "", strProfile), CString()) << "deleted";
  EXPECT_EQ(GetIniString(kAssociationSection, "mine", "", strProfile), CString("http://m/%s.htm"));
  EXPECT_EQ(GetIniString(kAssociationSection, "new", "", strProfile), CString("http://n/%s"));
}

// Fixture with three categories in two sections, two of them hidden or gone: number 2 exists, 99
// does not, and the entry with an empty value is no category. The commentary starts switched on.
class CommentaryPage : public WebDialogs {
 protected:
  void SetUp() override {
    WebDialogs::SetUp();
    Installation::Write("Setting/serversetting.ini",
                        Gbk("[实时解盘-258]\r\n1=大盘;a\r\n2=个股;b\r\n3=\r\n[实时解盘-263]\r\n21=港股;c\r\n"));
    m_strProfile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
    WriteIniString("UserData", m_kHidden, "2;99", m_strProfile);
    WriteIniInt("UserData", "RealtimeInfoOpen", 1, m_strProfile);
  }
  // Runs the page in a sheet: the step sees the page, then the sheet is confirmed.
  void Run(const std::function<void(CDlgRealTimeInfoSetting&)>& step) {
    // Declared before the script, whose step refers to it, and before the sheet, which only gets a
    // pointer to it.
    CDlgRealTimeInfoSetting page;
    ModalScript script({[&](HWND top) {
      step(page);
      Click(top, IDOK);
    }});
    CPropertySheet sheet("\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3", m_pMain);
    sheet.AddPage(&page);
    sheet.DoModal();
  }
  const char* m_kHidden = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC";  // 实时解盘
  CString m_strProfile;
};

TEST_F(CommentaryPage, ListsCategoriesAndDropsRemovedHiddenOnes) {
  std::vector<std::string> rows;
  std::vector<int> images;
  Run([&](CDlgRealTimeInfoSetting& page) {
    for (int i = 0; i < page.m_List.GetItemCount(); ++i) {
      rows.push_back(std::string(page.m_List.GetItemText(i, 0)) + "/" + std::to_string(page.m_List.GetItemData(i)));
      LVITEM item{};
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      // The tick is drawn as an item image, so the state is read from the image index: 1 for
      // shown, 0 for hidden.
      page.m_List.GetItem(&item);
      images.push_back(item.iImage);
    }
    EXPECT_EQ(page.m_List.GetItemText(0, 1), CString("\xCE\xB4\xD6\xAA"));  // 未知: no connection
    EXPECT_TRUE(page.m_List.IsWindowEnabled());
  });
  // The rows of section 263 come before those of section 258, whatever their order in the file.
  EXPECT_EQ(rows, (std::vector<std::string>{Gbk("港股") + "/21", Gbk("大盘") + "/1", Gbk("个股") + "/2"}));
  EXPECT_EQ(images, (std::vector<int>{1, 1, 0}));
  // Confirming rewrites the hidden list from the rows, so "2;99" becomes "2".
  EXPECT_EQ(GetIniString("UserData", m_kHidden, "?", m_strProfile), CString("2"));
  EXPECT_EQ(ReadIniIntDefault("UserData", "RealtimeInfoOpen", -1, m_strProfile), 1);
}

TEST_F(CommentaryPage, UntickingEveryCategorySwitchesTheCommentaryOff) {
  Run([](CDlgRealTimeInfoSetting& page) {
    for (int i = 0; i < page.m_List.GetItemCount(); ++i) {
      LVITEM item{};
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      item.iImage = 0;
      page.m_List.SetItem(&item);
    }
    // Unticking the rows leaves the check box alone; the switch to off is made when the sheet is
    // confirmed.
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_REALTIME_OFF), 0u);
  });
  // The hidden numbers are written in row order, not sorted.
  EXPECT_EQ(GetIniString("UserData", m_kHidden, "?", m_strProfile), CString("21;1;2"));
  EXPECT_EQ(ReadIniIntDefault("UserData", "RealtimeInfoOpen", -1, m_strProfile), 0);
}

TEST_F(CommentaryPage, CheckBoxDisablesTheListAndTurnsTheCommentaryOff) {
  Run([](CDlgRealTimeInfoSetting& page) {
    Click(page.GetSafeHwnd(), IDC_REALTIME_OFF);
    EXPECT_FALSE(page.m_List.IsWindowEnabled());
  });
  // Turning the commentary off does not mark the categories as hidden, so the earlier choice
  // survives; only the unknown 99 is dropped.
  EXPECT_EQ(GetIniString("UserData", m_kHidden, "?", m_strProfile), CString("2"));
  EXPECT_EQ(ReadIniIntDefault("UserData", "RealtimeInfoOpen", -1, m_strProfile), 0);
}

// ---- Break-even price ----

TEST(BreakEven, PriceCoversTheCommissionOfBothTrades) {
  // With the rate on both trades the price is price * (1 + rate) / (1 - rate). For 1000 shares at
  // 10, buying costs 10000 + 30, and 10030 / 997 is about 10.0602. For 100 shares the rate gives
  // only 3, so the minimum of 5 applies twice: (1000 + 5 + 5) / 100 = 10.10. No shares, or a rate
  // of 1 that would divide by zero, give 0.
  struct Case {
    int shares;
    float price, rate, minimum;
    double expected;
  } cases[] = {
      {1000, 10.0f, 0.003f, 5.0f, 10.0f * 1.003f / 0.997f},  // the rate's commission reaches the minimum
      {100, 10.0f, 0.003f, 5.0f, 10.10},                      // the minimum on both trades
      {1000, 10.0f, 0.01f, 5.0f, 10.0f * 1.01f / 0.99f},      // a rate of 1% has a price like any other
      {0, 10.0f, 0.003f, 5.0f, 0},
      {1000, 10.0f, 1.0f, 5.0f, 0},                           // nothing is left to sell at
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CalcBreakEvenPrice(c.shares, c.price, c.rate, c.minimum), c.expected, 1e-4) << c.shares << " " << c.rate;
  // The first case again with a literal result, so the check does not rest on the formula in the
  // table alone.
  EXPECT_NEAR(CalcBreakEvenPrice(1000, 10.0f, 0.003f, 5.0f), 10.0602, 1e-4);
}

}  // namespace
