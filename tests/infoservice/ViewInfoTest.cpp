// The info page in a headless program: its requests by provider and page, the answers it takes
// (only its own, only of the current sequence), the title bar and the text shown as text or
// as a written page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "reports/tables/QevCoolTab.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoProvider.h"
#include "frames/ChildFrame.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "core/info/BlockFileReader.h"
#include "core/info/InfoItemFile.h"
#include "core/connections/DataWindowRegistry.h"
#include "views/info/InfoTextCtrl.h"
#include "info/service/InfoTreeServices.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "info/web/DlgAutoInfoPrompt.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "tests/formula/Gbk.h"
#include "tests/grid_table/ListedMarket.h"

namespace {
// Registered during static initialisation, so the installation is set up before the first test
// runs. GoogleTest owns and deletes the object; the pointer just gives the call a place at
// namespace scope.
const testing::Environment* const g_home = testing::AddGlobalTestEnvironment(new Installation);

// The requests the views sent, as bytes.
std::vector<std::vector<BYTE>>& Sent() {
  // Requests are kept in the order they were sent, as copies. The list lasts across tests, so it
  // is cleared wherever a count starts.
  static std::vector<std::vector<BYTE>> sent;
  return sent;
}
}  // namespace

// The info page with its last step replaced: requests are built by the real code but end in Sent()
// instead of going to a server, and the tests hand the answers back themselves.
class CTestViewInfo : public CViewInfo {
  DECLARE_DYNCREATE(CTestViewInfo)
 public:
  // Changes the page id alone. Going through SetPageParams would start the page's requests as
  // well.
  void SetPageId(int nId) { m_PageParams.selector = nId; }

 protected:
  // The record belongs to this method once it is called: it is copied if it holds anything and
  // freed in either case. A null record is harmless to delete[].
  void SendInfoRequest(BYTE* pRecord, int nLength, int) override {
    if (pRecord && nLength > 0) Sent().emplace_back(pRecord, pRecord + nLength);
    delete[] pRecord;
  }
};
IMPLEMENT_DYNCREATE(CTestViewInfo, CViewInfo)

namespace {

class InfoPage : public HeadlessPageProgram {
 protected:
  InfoPage() : HeadlessPageProgram(900, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    // The codes have to be in the market's list, because a profile of an unlisted security sends
    // no request.
    AddMarket(0x1101, 100, {{"600000", 1000}, {"600003", 2000}});
    // Three sections give three providers: "server" with paths for the info server, "web" with an
    // address that has a place for the code, and "half" with an address that has none. The file is
    // written before the provider is chosen and the page opened.
    Installation::Write("Setting/infopath.ini",
                        Gbk("[server]\r\n上证F10资讯路径=f10\\$code.lst;f10\\%s;txt\r\n"
                            "[web]\r\n上证F10资讯路径=http://127.0.0.1:1/f10/%s.htm\r\n"
                            "[half]\r\n上证F10资讯路径=http://127.0.0.1:1/f10/index.htm\r\n"));
    SetInfoProviderConfig("server", FALSE);
    AddPageTemplate(28491, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CTestViewInfo));
    ASSERT_NE(OpenPageByTemplate(28491, TRUE), nullptr);
    PumpUntilIdle();
    CWnd* pView = GetActiveChildFrame()->GetActiveView();
    m_pView = dynamic_cast<CViewInfo*>(pView);
    // The active view can be a pane inside the info page; then the page is its parent.
    if (!m_pView && pView) m_pView = dynamic_cast<CViewInfo*>(pView->GetParent());
    ASSERT_NE(m_pView, nullptr);
    // Whatever the page asked for while it opened is dropped, so a test's first request is at
    // index 0.
    Sent().clear();
  }
  void TearDown() override {
    // The provider is set outside the page and would otherwise carry over into the next test.
    SetInfoProviderConfig("", FALSE);
    HeadlessPageProgram::TearDown();
  }
  // Takes the whole way of a page change: parameters are cleared, filled and set, then the
  // messages are pumped so that any request is in Sent() when this returns.
  void ShowProfileOf(const char* code) {
    PageParams params;
    params.Clear();
    params.type = 80;
    params.selector = INFOPAGE_F10;
    params.stock.Set(0x1101, code);
    m_pView->SetPageParams(&params);
    PumpUntilIdle();
  }
  // An answer to a request as the info server gives it: the request's head, the data's length
  // at 416 and the data from 420.
  std::vector<BYTE> AnswerTo(const std::vector<BYTE>& request, const std::string& data, WORD wType = 0) {
    // The zero fill matters: fields that are not copied below read as 0, and the key stays
    // terminated. With 5 bytes of data the answer is 425 bytes long.
    std::vector<BYTE> answer(420 + data.size(), 0);
    // These 20 bytes carry the type at 0, the sequence at 2, the requester's key at 4 and the
    // security's code at 10. The view compares them with its own state, so copying them makes the
    // answer acceptable.
    std::memcpy(answer.data(), request.data(), 20);
    // A type other than 0 replaces the request's, so a title-list request can be answered with a
    // text (0x0503).
    if (wType) std::memcpy(answer.data(), &wType, 2);
    // The key sits at 36 in a request but at 32 in an answer.
    std::memcpy(answer.data() + 32, request.data() + 36, 128);
    const INT32 length = INT32(data.size());
    std::memcpy(answer.data() + 416, &length, 4);
    std::memcpy(answer.data() + 420, data.data(), data.size());
    return answer;
  }
  // A complete transfer of the answer.
  static CommNotify NoticeOf(const std::vector<BYTE>& answer) {
    CommNotify notice{};
    notice.size = sizeof notice;
    notice.code = COMM_COMPLETE;
    // Equal totals mark the transfer as finished. The notice points into the answer and does not
    // own it, so the vector must outlive the notice and must not be resized.
    notice.total = notice.done = DWORD(answer.size());
    notice.data = answer.data();
    return notice;
  }
  // Answers enter through the text control even when they are title lists; the tests then find the
  // titles in the page. The call is direct, so the local notice lives long enough.
  void Deliver(const std::vector<BYTE>& answer) {
    CommNotify notice = NoticeOf(answer);
    m_pView->GetTextCtrl()->OnCommData(0, reinterpret_cast<LPARAM>(&notice));
    PumpUntilIdle();
  }
  static std::string Titles(const std::vector<std::string>& titles) {
    // Builds 16 bytes of head and then one 256-byte entry per title, with the title at 11 and its
    // path at 75. Two titles make 16 + 2 * 256 = 528 bytes. A title has to stay below 64 bytes or
    // the path would overwrite its end.
    std::string data(16, '\0');
    int n = 0;
    for (const std::string& title : titles) {
      std::string entry(256, '\0');
      std::memcpy(&entry[11], title.data(), title.size());
      const std::string path = "f10-" + std::to_string(n++) + ".txt";
      std::memcpy(&entry[75], path.data(), path.size());
      data += entry;
    }
    return data;
  }
  // Reads up to the first zero byte, so the field must be terminated inside the record.
  static std::string Text(const std::vector<BYTE>& record, size_t offset) {
    return std::string(reinterpret_cast<const char*>(record.data() + offset));
  }
  CViewInfo* m_pView = nullptr;
};

TEST_F(InfoPage, ProfileAsksTitlesThenTheSelectedTitlesText) {
  ShowProfileOf("600000");
  ASSERT_EQ(1u, Sent().size());
  const std::vector<BYTE> list = Sent()[0];
  // A request has no data part, so its size is the 420 bytes that stand before the data in an
  // answer.
  ASSERT_EQ(420u, list.size());
  // The type is stored low byte first: 0x02 at 0 and 0x05 at 1 give 0x0502, the request for a
  // title list. 0x0503 asks for a text.
  EXPECT_EQ(0x0502, list[0] | list[1] << 8);
  // The key keeps its "%s" unfilled, while in the path below "$code" is already replaced:
  // f10\$code.lst becomes f10\600000.lst.
  EXPECT_EQ(Gbk("%sF10资讯路径; ; ;infopath.ini"), Text(list, 36));
  EXPECT_EQ("f10\\600000.lst", Text(list, 228));

  // Cleared before the delivery, so the one request counted next can only come from the arrival of
  // the titles.
  Sent().clear();
  Deliver(AnswerTo(list, Titles({Gbk("公司概况"), Gbk("财务分析")})));
  ASSERT_EQ(2, m_pView->GetTitleCount());
  // The "^" tab, the two titles, the provider tab of the three providers.
  EXPECT_EQ(4, m_pView->GetTitleBar()->GetItemCount());
  ASSERT_EQ(1u, Sent().size()) << "the first title is asked at once";
  const std::vector<BYTE> text = Sent()[0];
  EXPECT_EQ(0x0503, text[0] | text[1] << 8);
  EXPECT_EQ(Gbk("公司概况"), Text(text, 164));
  // The entry's own path fills the provider's second pattern: f10\%s with f10-0.txt gives
  // f10\f10-0.txt.
  EXPECT_EQ("f10\\f10-0.txt", Text(text, 228));

  Deliver(AnswerTo(text, Gbk("【公司概况】\r\n浦发")));
  // The text has no markup and is no address, so it stays in the text control.
  EXPECT_FALSE(m_pView->IsWebMode());
  EXPECT_EQ(Gbk("【公司概况】\r\n浦发"), std::string(m_pView->GetTextCtrl()->GetInfoText()));
}

TEST_F(InfoPage, AnswersOfOtherViewsAndOlderRequestsChangeNothing) {
  ShowProfileOf("600000");
  ASSERT_EQ(1u, Sent().size());
  std::vector<BYTE> list = Sent()[0];
  // Another view's title list.
  std::vector<BYTE> other = AnswerTo(list, Titles({"x"}));
  // One more than the page's own key is sure to differ from it. It overwrites bytes 4 to 7, where
  // the answer names its requester.
  const INT32 stranger = m_pView->GetRequesterKey() + 1;
  std::memcpy(other.data() + 4, &stranger, 4);
  Deliver(other);
  EXPECT_EQ(0, m_pView->GetTitleCount());
  // An older request's list.
  std::vector<BYTE> older = AnswerTo(list, Titles({"x"}));
  // One behind the number that NextPacketSequence(0) gives, which is the number accepted answers
  // carry. The cast to BYTE keeps this right at the wrap: 0 - 1 becomes 255.
  older[2] = BYTE(NextPacketSequence(0) - 1);
  Deliver(older);
  EXPECT_EQ(0, m_pView->GetTitleCount());
  // Another view's text.
  other = AnswerTo(list, "other view", 0x0503);
  std::memcpy(other.data() + 4, &stranger, 4);
  Deliver(other);
  EXPECT_EQ("", std::string(m_pView->GetTextCtrl()->GetInfoText()));
}

TEST_F(InfoPage, PlainTextHidesTheTitleBarUntilTheNextTitles) {
  ShowProfileOf("600000");
  const std::vector<BYTE> list = Sent()[0];
  // A text answers the title-list request here, so the page has no titles to show in the bar.
  Deliver(AnswerTo(list, "plain", 0x0503));
  EXPECT_FALSE(m_pView->GetTitleBar()->IsWindowVisible());
  Deliver(AnswerTo(list, Titles({"a", "b"})));
  EXPECT_TRUE(m_pView->GetTitleBar()->IsWindowVisible()) << "the bar is back with the titles";
}

// Page-down scrolls page by page while text lies below the window and stops by itself when a
// step finds nothing more to show.
TEST_F(InfoPage, PageDownStopsOnAShortText) {
  ShowProfileOf("600000");
  const std::vector<BYTE> list = Sent()[0];
  Deliver(AnswerTo(list, Titles({"a"})));
  const std::vector<BYTE> text = Sent().back();
  std::string lines;
  // 300 lines are far more than the window holds, so text still lies below it after one page.
  for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\r\n";
  Deliver(AnswerTo(text, lines));
  CInfoTextCtrl* pText = m_pView->GetTextCtrl();
  ASSERT_TRUE(pText->IsWindowVisible());
  // The command just sets the scroll step. The test then calls the tick itself and need not wait
  // for time to pass.
  pText->SendMessage(WM_COMMAND, ID_INFOTEXT_PAGE_DOWN);
  ASSERT_GT(pText->GetScrollStep(), 0);
  pText->ScrollTick();
  EXPECT_GT(pText->SendMessage(EM_GETFIRSTVISIBLELINE), 0);
  EXPECT_GT(pText->GetScrollStep(), 0) << "a long text goes on";
  // Stops the running scroll, so the step seen after the second command was started by that
  // command and is not left over.
  pText->StartAutoScroll(0);

  pText->SetInfoText("short");
  pText->SendMessage(WM_COMMAND, ID_INFOTEXT_PAGE_DOWN);
  // The command starts scrolling for a short text as well; it takes the first tick to find that
  // nothing moves.
  ASSERT_GT(pText->GetScrollStep(), 0);
  pText->ScrollTick();
  EXPECT_EQ(0, pText->GetScrollStep()) << "nothing below the window: the scrolling stops";
}

TEST_F(InfoPage, PagesAreWrittenToThePagesFile) {
  ShowProfileOf("600000");
  const std::vector<BYTE> list = Sent()[0];
  Deliver(AnswerTo(list, Titles({"a"})));
  const std::vector<BYTE> text = Sent().back();
  Deliver(AnswerTo(text, "<P>page</P>"));
  EXPECT_TRUE(m_pView->IsWebMode());
  const std::string page = Installation::Read("html/96.htm");
  // Position 0 means that the head opens the file, with nothing before it.
  EXPECT_EQ(0u, page.find("<HEAD><meta http-equiv=Content-Type content=text/html;charset=gb2312>")) << page;
  EXPECT_NE(std::string::npos, page.find("</body><P>page</P>"));
}

// A page's text goes to the file of the page's id ("content.htm" without one) under the head
// of the selected title's charset; an address is shown as it is; plain text is no page.
TEST_F(InfoPage, TextsAreShownAsPagesByTheirKind) {
  ShowProfileOf("600000");
  std::string titles = Titles({"gb", "big5"});
  // 16 bytes of head, the 256 of the first entry and 199 into the second give byte 471. The first
  // title keeps 0 there and stays gb2312.
  titles[16 + 256 + 199] = 1;  // the second title is BIG5
  Deliver(AnswerTo(Sent()[0], titles));
  auto* pView = static_cast<CTestViewInfo*>(m_pView);
  struct Case {
    int title, page;
    const char* text;
    bool web;
    const char* file;
    const char* head;
  } cases[] = {
      {0, INFOPAGE_F10, "<P>a</P>", true, "html/96.htm", "charset=gb2312>"},
      {1, INFOPAGE_F10, "<P>b</P>", true, "html/96.htm", "charset=BIG5>"},
      {0, 0, "<P>c</P>", true, "html/content.htm", "charset=gb2312>"},
      {0, INFOPAGE_F10, "http://127.0.0.1:1/page.htm", true, nullptr, nullptr},
      {0, INFOPAGE_F10, "plain", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The title goes first and the page id second, because WriteInfoHtml takes the charset from
    // the one and the file name from the other.
    m_pView->SelectTitle(c.title);
    pView->SetPageId(c.page);
    // Both files go before each case, so a page left by the case before cannot pass for this
    // one's.
    for (const char* file : {"html/96.htm", "html/content.htm"}) std::remove(Installation::Path(file).c_str());
    // With -1 for the length, the text runs to its terminating zero.
    m_pView->WriteInfoHtml(c.text, -1, nullptr);
    EXPECT_EQ(c.web, bool(m_pView->IsWebMode())) << c.text;
    if (!c.file) {
      // Reading a file that is not there gives an empty string, so this shows that the file
      // removed above was not written again.
      EXPECT_EQ("", Installation::Read("html/96.htm")) << c.text << ": no page is written";
      continue;
    }
    const std::string page = Installation::Read(c.file);
    EXPECT_NE(std::string::npos, page.find(c.head)) << c.text << ": " << page;
    EXPECT_NE(std::string::npos, page.find(c.text)) << page;
  }
}

// The key names the security's market; a user-defined page asks for its file or opens its
// address; a security the list does not hold asks nothing.
TEST_F(InfoPage, RequestsFollowTheMarketAndTheUserEntries) {
  // A second market, so that the same page id leads to two different entries: 0x1101 takes the
  // first path below and 0x1201 the second.
  AddMarket(0x1201, 100, {{"000001", 1000}});
  Installation::Write("Setting/infopath.ini", Gbk("[server]\r\n上证F10资讯路径=f10\\$code.lst;f10\\%s;txt\r\n"
                                                  "深证F10资讯路径=sz\\$code.lst;sz\\%s;txt\r\n"));
  // The cases below show how the entries are numbered: the address is INFOPAGE_USER_FIRST + 1 and
  // the notes file + 2, so the empty entry between them takes no number.
  Installation::Write("Setting/userdefinfo.ini", Gbk("[mine]\r\n网页=1,http://127.0.0.1:1/u.htm\r\n空=\r\n"
                                                     "笔记=notes\\b.txt\r\n"));
  struct Case {
    WORD market;
    const char* code;
    int page;
    WORD type;            // 0: nothing is asked
    const char* address;  // at 228
    bool web;
  } cases[] = {
      {0x1101, "600000", INFOPAGE_F10, 0x0502, "f10\\600000.lst", false},
      {0x1201, "000001", INFOPAGE_F10, 0x0502, "sz\\000001.lst", false},
      {0x1101, "600000", INFOPAGE_USER_FIRST + 1, 0, nullptr, true},
      {0x1101, "600000", INFOPAGE_USER_FIRST + 2, 0x0504, "notes\\b.txt", false},
      {0x1101, "600000", INFOPAGE_USER_FIRST, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    // Requests of the case before would break the count of one.
    Sent().clear();
    PageParams params;
    params.Clear();
    params.type = 80;
    params.selector = c.page;
    params.stock.Set(c.market, c.code);
    m_pView->SetPageParams(&params);
    PumpUntilIdle();
    if (c.web) {
      EXPECT_TRUE(m_pView->IsWebMode()) << c.page << ": the entry's address is shown";
    }
    // Type 0 marks a case that must send nothing, so there is no request to look into.
    if (!c.type) {
      EXPECT_TRUE(Sent().empty()) << c.code << " " << c.page;
      continue;
    }
    ASSERT_EQ(1u, Sent().size()) << c.code << " " << c.page;
    EXPECT_EQ(c.type, Sent()[0][0] | Sent()[0][1] << 8);
    EXPECT_EQ(c.address, Text(Sent()[0], 228)) << c.code << " " << c.page;
  }
}

TEST_F(InfoPage, WebProvidersNeedTheCodesPlace) {
  // With "%s" the provider's page of the security opens and nothing is asked.
  SetInfoProviderConfig("web", FALSE);
  ShowProfileOf("600003");
  // SetInfoProviderConfig works on the open page: the next profile already follows the new
  // provider, without the page being opened again.
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(m_pView->IsWebMode());
  // The code takes the place of "%s": f10/%s.htm becomes f10/600003.htm.
  EXPECT_EQ("http://127.0.0.1:1/f10/600003.htm", std::string(m_pView->m_strHomeAddress));
  // Without it the info server is asked.
  SetInfoProviderConfig("half", FALSE);
  // The same security as before is shown again, so the request comes from the change of provider
  // and not from a change of security.
  ShowProfileOf("600003");
  EXPECT_EQ(1u, Sent().size());
  // A security the list does not hold asks nothing.
  Sent().clear();
  // This code is not among the two that SetUp listed.
  ShowProfileOf("699999");
  EXPECT_TRUE(Sent().empty());
}

}  // namespace

namespace {
// The date is a number such as 20240102 and the time one such as 93005, which the list shows as
// 09:30:05: the leading zero is not stored.
InfoItemRecord SavedRecord(INT32 date, INT32 time, const std::string& title, const char* code, const std::string& key) {
  // Zeroed first, because the copies below bring no terminating zero. They are not bounded either,
  // so the strings given must be shorter than their fields.
  InfoItemRecord record{};
  record.m_entry.m_lDate = date;
  record.m_entry.m_dwId = DWORD(time);
  std::memcpy(record.m_entry.m_szTitle, title.data(), title.size());
  const std::string path = "f10-1.txt";
  std::memcpy(record.m_entry.m_szPath, path.data(), path.size());
  StockKey stock;
  stock.Set(0x1101, code);
  // The security is stored as the raw bytes of its key. It belongs to the record and need not be
  // the one the page shows.
  std::memcpy(record.m_value, &stock, sizeof stock);
  std::memcpy(record.m_szKey, key.data(), key.size());
  return record;
}
CString RowText(CListCtrl* pList, int nRow) { return pList->GetItemText(nRow, 0); }
}  // namespace

// Saved records list with their dates and times; an activated row asks for its text under the
// record's own key and security.
TEST_F(InfoPage, SavedItemsAreListedAndAnActivatedRowAsksItsOwnText) {
  const std::string key = Gbk("%sF10资讯路径; ; ;infopath.ini");
  const InfoItemRecord records[2] = {SavedRecord(20240102, 93005, "first", "600000", key),
                                     SavedRecord(0, 0, "second", "600003", key)};
  // The list is built from two records, and the entry inside the second one is given as the row to
  // select.
  m_pView->ShowInfoList("", &records[1].m_entry, nullptr, nullptr, nullptr, "mine", nullptr, nullptr, nullptr, records, 2);
  CListCtrl* pList = m_pView->GetListPane();
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(2, pList->GetItemCount());
  EXPECT_EQ(Gbk("2024年01月02日09:30:05   first"), std::string(RowText(pList, 0)));
  EXPECT_EQ("second", std::string(RowText(pList, 1))) << "no date and time: the title alone";
  EXPECT_EQ(1, pList->GetNextItem(-1, LVNI_SELECTED)) << "the given record's row is selected";
  EXPECT_TRUE(m_pView->IsListFocused());
  EXPECT_TRUE(pList->IsWindowVisible());
  EXPECT_FALSE(m_pView->GetTextCtrl()->IsWindowVisible());

  Sent().clear();
  // The row's item data tells the page which record is meant. Row 1 is the record of 600003, so
  // its title and code must turn up in the request.
  m_pView->SendMessage(WM_USER + 10, INFOLIST_ACTIVATE, LPARAM(pList->GetItemData(1)));
  ASSERT_EQ(1u, Sent().size());
  const std::vector<BYTE>& request = Sent()[0];
  EXPECT_EQ(0x0503, request[0] | request[1] << 8);
  EXPECT_EQ("second", Text(request, 164));
  // The code is read with a fixed length of six, since the field is not taken to end in a zero.
  EXPECT_EQ("600003", std::string(reinterpret_cast<const char*>(request.data() + 10), 6));
  // Enter shows the content, Escape the list again.
  m_pView->SendMessage(WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(m_pView->IsListFocused());
  EXPECT_TRUE(m_pView->GetTextCtrl()->IsWindowVisible());
  m_pView->SendMessage(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_TRUE(m_pView->IsListFocused());
  // An F10 mode ends list mode.
  m_pView->SetF10Mode(1);
  EXPECT_FALSE(m_pView->IsListMode());
}

// Title records: dated ones newest first, others by their leading word, largest first.
TEST_F(InfoPage, TitleRecordsAreListedNewestFirst) {
  InfoListEntry a{}, b{};
  a.m_lDate = 20240101;
  b.m_lDate = 20240301;
  std::memcpy(a.m_szTitle, "old", 3);
  std::memcpy(b.m_szTitle, "new", 3);
  CPtrArray dated;
  dated.Add(&a);
  // The older entry is added first, so the newest-first order cannot simply be the order of entry.
  // The array holds pointers, so both entries must live as long as it is used.
  dated.Add(&b);
  m_pView->ShowInfoList(INFO_KEY_F10, nullptr, nullptr, &dated, nullptr, "", nullptr, nullptr, nullptr, nullptr, 0);
  CListCtrl* pList = m_pView->GetListPane();
  ASSERT_EQ(2, pList->GetItemCount());
  // A dated row starts with its date, so the title is searched for and not compared with the whole
  // text.
  EXPECT_NE(-1, RowText(pList, 0).Find("new"));
  EXPECT_EQ(0, pList->GetNextItem(-1, LVNI_SELECTED)) << "without a given record the first row";
}

// With the frame flag the items are listed in the page frame's info view; without it, in the
// top-level info browser.
TEST_F(InfoPage, ShowInfoItemListsInTheFramesInfoViewWhenAsked) {
  InfoListEntry a{};
  a.m_lDate = 20240101;
  std::memcpy(a.m_szTitle, "one", 3);
  CPtrArray items;
  items.Add(&a);
  CKPChildFrame* pFrame = GetActiveChildFrame();
  ASSERT_NE(nullptr, pFrame);
  CWnd* pShown = ShowInfoItem(pFrame, INFO_KEY_F10, nullptr, nullptr, nullptr, &items, "", nullptr, nullptr, nullptr,
                              nullptr, 0, 1, 1);
  EXPECT_EQ(m_pView, pShown);
  EXPECT_TRUE(m_pView->IsListMode());
  ASSERT_NE(nullptr, m_pView->GetListPane());
  EXPECT_EQ(1, m_pView->GetListPane()->GetItemCount());
  // Shows that the items went to the page alone and that no browser was opened beside it.
  EXPECT_EQ(nullptr, CDlgKPInfoDataBrowse::GetTopLevel());

  // The same call with the last argument 0 instead of 1: that flag alone decides where the items
  // go.
  pShown = ShowInfoItem(pFrame, INFO_KEY_F10, nullptr, nullptr, nullptr, &items, "", nullptr, nullptr, nullptr,
                        nullptr, 0, 1, 0);
  ASSERT_NE(nullptr, CDlgKPInfoDataBrowse::GetTopLevel());
  EXPECT_EQ(CDlgKPInfoDataBrowse::GetTopLevel(), pShown);
  EXPECT_EQ(1, CDlgKPInfoDataBrowse::GetTopLevel()->GetList().GetItemCount());
  // The browser is a window of its own and does not end with the page. Left open, it would upset
  // tests that expect none.
  CDlgKPInfoDataBrowse::GetTopLevel()->DestroyWindow();
}

// A click on the prompt window's link goes to the page frame as drag data 4105: the info page
// shows the address, and the window closes.
TEST_F(InfoPage, APromptsLinkOpensInTheInfoPage) {
  AddPageTemplate(28691, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CTestViewInfo));
  CDlgAutoInfoPrompt* pPrompt = ShowAutoInfoPrompt(m_pMain, TRUE);
  ASSERT_NE(nullptr, pPrompt);
  pPrompt->SetPromptTarget("see", "http://127.0.0.1:1/notice.htm", m_pMain);
  // The middle of the text's rectangle is on the link whatever size the font gives it.
  const CPoint pt = pPrompt->GetTextRect().CenterPoint();
  pPrompt->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(pt.x, pt.y));
  PumpUntilIdle();
  // The static pointer is cleared when the window closes, so the dialog pointer above may not be
  // used from here on.
  EXPECT_EQ(nullptr, CDlgAutoInfoPrompt::s_pWindow);
  CKPChildFrame* pFrame = GetActiveChildFrame();
  ASSERT_NE(nullptr, pFrame);
  // The page may have been opened by the click, so the frame and view are looked up anew instead
  // of using m_pView.
  CWnd* pView = pFrame->GetCurrentView();
  auto* pInfo = dynamic_cast<CViewInfo*>(pView);
  if (!pInfo && pView) pInfo = dynamic_cast<CViewInfo*>(pView->GetParent());
  ASSERT_NE(nullptr, pInfo);
  EXPECT_TRUE(pInfo->IsWebMode()) << "the info page shows the link";
}

class InfoTreeClicks : public InfoPage {
 protected:
  void SetUp() override {
    InfoPage::SetUp();
    InstallInfoTreeServices();
    m_pTree = new CNewsTreeCtrl;
    // The kind is set before the window is created, so it is in place when the first messages
    // arrive.
    m_pTree->m_nTreeKind = NEWSTREE_INFO_BAR;
    ASSERT_TRUE(m_pTree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), m_pMain, 4000));
  }
  void TearDown() override {
    // The tree is a child of the main window and goes before the base tear-down closes that
    // window. Its object was made with new and is deleted here.
    m_pTree->DestroyWindow();
    delete m_pTree;
    InfoPage::TearDown();
  }
  HTREEITEM Add(const char* text, BYTE kind, const char* value, const char* file, const char* check = "",
                const char* extra = "") {
    HTREEITEM hItem = m_pTree->InsertItem(text);
    auto* pItem = new InfoTreeItem;
    pItem->kind = kind;
    pItem->value = value;
    pItem->file = file;
    pItem->check = check;
    pItem->extra = extra;
    m_pTree->SetItemData(hItem, DWORD_PTR(pItem));
    // The tree now owns the InfoTreeItem behind the item data, so the tests never delete it.
    m_pTree->m_bOwnsItemData = TRUE;
    return hItem;
  }
  CNewsTreeCtrl* m_pTree = nullptr;
};

// A title-list item asks the info server; its list comes to the info browser, which lists it.
TEST_F(InfoTreeClicks, TitleItemsAreListedInTheInfoBrowser) {
  // The section is the provider chosen in SetUp, and the entry's name equals the item's value.
  Installation::Write("Setting/InfoTree.ini", Gbk("[server]\r\n公司新闻=news\\$code.lst;news\\%s;txt\r\n"));
  HTREEITEM hItem = Add(Gbk("公司新闻").c_str(), INFOTREE_TITLES, Gbk("公司新闻").c_str(), "InfoTree.ini");
  m_pTree->OnItemClicked(hItem);
  CDlgKPInfoDataBrowse* pBrowse = CDlgKPInfoDataBrowse::GetReceiver();
  ASSERT_NE(pBrowse, nullptr) << "a browser waits for the list";
  // The click's request does not pass through the test view, so Sent() has no copy of it. The
  // fields that an answer takes over are written by hand.
  std::vector<BYTE> request(420, 0);
  const WORD wType = 0x0502;
  std::memcpy(request.data(), &wType, 2);
  // The sequence and the requester must match what the click used, or the answer would be taken as
  // old or as someone else's.
  request[2] = NextPacketSequence(0);
  std::memcpy(request.data() + 4, &INFOTREE_REQUESTER, 4);
  // The key names the entry, the item's value and the tree file, parted by semicolons.
  const std::string key = Gbk("%s特色资讯路径; ;公司新闻;InfoTree.ini");
  std::memcpy(request.data() + 36, key.data(), key.size());
  const std::vector<BYTE> answer = AnswerTo(request, Titles({"one", "two"}));
  CommNotify notice = NoticeOf(answer);
  // Broadcast, because the list is meant for the waiting browser and not for the info page's text
  // control.
  BroadcastToDataWindows(0, &notice);
  PumpUntilIdle();
  EXPECT_EQ(2, pBrowse->GetList().GetItemCount());
  pBrowse->DestroyWindow();
  EXPECT_EQ(nullptr, CDlgKPInfoDataBrowse::GetReceiver());
}

// A protected item's check value is put back into the tree file when it was changed.
TEST_F(InfoTreeClicks, ProtectedItemsRestoreTheirCheckValue) {
  // The section is named after the item's file and the entry after the item itself; the value
  // differs from the item's check value "abc".
  Installation::Write("Setting/InfoTree.ini", "[secrettree.ini]\r\nsecret=tampered\r\n");
  HTREEITEM hItem = Add("secret", INFOTREE_TITLES, "secret", "secrettree.ini", "abc");
  m_pTree->OnItemClicked(hItem);
  EXPECT_NE(std::string::npos, Installation::Read("Setting/InfoTree.ini").find("secret=abc"));
  // The click on a title item can leave a browser waiting for its list.
  if (CDlgKPInfoDataBrowse* pBrowse = CDlgKPInfoDataBrowse::GetReceiver()) pBrowse->DestroyWindow();
}

// A query's answer of this tree's item becomes a block; one for no item of the tree is left.
TEST_F(InfoTreeClicks, QueryAnswersBecomeBlocks) {
  // Ties the exchange word of the answer's lines to market 1101, written in hex without a prefix.
  Installation::Write("Setting/SelectStockType.ini", Gbk("[交易所代码]\r\nSH=1101\r\n"));
  HTREEITEM hItem = Add("picks", INFOTREE_QUERY, "pe<10", "InfoTree.ini", "", "treepicks");
  // Each line has a leading field, the exchange and the code. The second has one field more, and
  // its security still counts.
  const std::string text = "A,SH,600000\r\nA,SH,600003,x\r\n";
  // A query's answer holds its text from 280, not from 420. With 28 bytes of text the record is
  // 308 bytes long, and that size travels in the notice.
  std::vector<BYTE> answer(280 + text.size(), 0);
  const WORD wType = 0x0506;
  std::memcpy(answer.data(), &wType, 2);
  answer[2] = NextPacketSequence(0);
  INT32 lStranger = 12345;
  std::memcpy(answer.data() + 4, &lStranger, 4);
  std::memcpy(answer.data() + 280, text.data(), text.size());
  // The notice points at the answer's bytes, so the new requester written below is seen through
  // the same notice.
  const CommNotify notice = NoticeOf(answer);
  OnInfoTreeAnswer(m_pTree, &notice);
  CByteArray keys;
  // 0 or less covers both an empty block and one that does not exist.
  EXPECT_LE(ReadBlockKeys(keys, "treepicks"), 0);
  // An answer names its item by the item's address, cut to the four bytes of the field.
  const INT32 lItem = INT32(reinterpret_cast<INT_PTR>(m_pTree->GetInfoItem(hItem)));
  std::memcpy(answer.data() + 4, &lItem, 4);
  OnInfoTreeAnswer(m_pTree, &notice);
  EXPECT_EQ(2, ReadBlockKeys(keys, "treepicks"));
}
