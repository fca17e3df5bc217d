// The info index page view beside an info page: a node asks for its titles, the answer's
// titles fill the list, a chosen title's text is asked for the browser; the favourites
// commands, their states, the reset and the browser question.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "info/service/InfoTreeServices.h"
#include "core/connections/QevComm.h"
#include "controls/lists/QevListCtrlBase.h"
#include "core/base/Folders.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoProvider.h"
#include "frames/ChildFrame.h"
#include "frames/PageFrameServices.h"
#include "chartlib/display/PublicData.h"
#include "views/info/InfoTextCtrl.h"
#include "views/info/ViewInfo.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "views/pages/ViewInfoIndex.h"
#include "tests/ModalAnswer.h"

namespace {
// Initialising a namespace-scope constant registers the environment before main runs, so the
// installation is set up ahead of the first test. GoogleTest takes ownership of the object, which
// is why nothing deletes it.
const testing::Environment* const g_indexHome = testing::AddGlobalTestEnvironment(new Installation);

// One outgoing record, copied by value so that a test can still read it after the view's call has
// returned.
struct IndexRequest {
  std::vector<BYTE> bytes;
  int flags;
};
}  // namespace

// An index view that keeps its requests instead of sending them.
class CTestInfoIndex : public CViewInfoIndex {
  DECLARE_DYNCREATE(CTestInfoIndex)
 public:
  // Oldest first. It keeps growing through a test, so back() is the request the view is waiting on
  // and a reference into it may dangle after the next send.
  std::vector<IndexRequest> sent;

 protected:
  // The base version is not called, so no answer comes by itself: a test has to build one from the
  // kept bytes and hand it over with Deliver.
  void SendInfoRequest(const BYTE* pRecord, int nLength, int nFlags) override {
    sent.push_back({std::vector<BYTE>(pRecord, pRecord + nLength), nFlags});
  }
};
IMPLEMENT_DYNCREATE(CTestInfoIndex, CViewInfoIndex)

namespace {

// An index node of the info tree: its file, the security at 256 and the key text at 264.
InfoItemRecord Node(const char* path, const char* key = " ;server;idx; ") {
  InfoItemRecord node{};
  std::strcpy(node.m_entry.m_szTitle, "node");
  std::strcpy(node.m_entry.m_szPath, path);
  StockKey stock{};
  stock.Set(0x1101, "600000");
  // Copies as many bytes as m_value holds, so StockKey must be no smaller than that field.
  std::memcpy(node.m_value, &stock, sizeof node.m_value);
  std::strcpy(node.m_szKey, key);
  return node;
}

// The answer to a request: its head, the data's length at 416 and the data from 420.
std::vector<BYTE> AnswerTo(const std::vector<BYTE>& request, const std::string& data) {
  std::vector<BYTE> answer(420 + data.size(), 0);
  // Echoing the first 20 bytes makes the answer match its request: they hold the type at 0, the
  // sequence at 2 and the requester at 4. Tests that want a mismatch patch one of these
  // afterwards.
  std::memcpy(answer.data(), request.data(), 20);
  const INT32 length = INT32(data.size());
  std::memcpy(answer.data() + 416, &length, 4);
  std::memcpy(answer.data() + 420, data.data(), data.size());
  return answer;
}

// Builds the titles block: 16 zero bytes, then 256 bytes for each title, so two titles make 528
// bytes. The title starts at 11 and the path at 75, so a title may have at most 63 characters if a
// zero is to stay between them.
std::string Titles(const std::vector<std::string>& titles) {
  std::string data(16, '\0');
  for (size_t i = 0; i < titles.size(); ++i) {
    // The zero fill supplies the terminators, because the copies below bring none.
    std::string entry(256, '\0');
    std::memcpy(&entry[11], titles[i].data(), titles[i].size());
    const std::string path = "news-" + std::to_string(i) + ".txt";
    std::memcpy(&entry[75], path.data(), path.size());
    data += entry;
  }
  return data;
}

// Reads up to the first zero with no check of the record's end, so the field must be terminated
// inside the record. In a request the key text is at 36, the title at 164 and the path at 228.
std::string Text(const std::vector<BYTE>& record, size_t offset) {
  return std::string(reinterpret_cast<const char*>(record.data() + offset));
}
INT32 Requester(const std::vector<BYTE>& record) {
  INT32 value = 0;
  std::memcpy(&value, record.data() + 4, 4);
  return value;
}

// Puts a test index beside a real info page in one frame. A test sends the index a node, takes the
// request from the view's list, turns it into an answer with AnswerTo and passes that to Deliver,
// then looks at the title list. No step waits for a connection, so the order of the calls in the
// test is the order the view sees.
class InfoIndex : public HeadlessPageProgram {
 protected:
  InfoIndex() : HeadlessPageProgram(900, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    // Chosen before the page opens. The tree test below writes its paths under a section of this
    // same name.
    SetInfoProviderConfig("server", FALSE);
    // The page itself is an info view, which gives the index a browser in the same frame to which
    // a chosen title's text can go.
    AddPageTemplate(28491, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewInfo));
    CKPChildFrame* pFrame = OpenPageByTemplate(28491, TRUE);
    ASSERT_NE(pFrame, nullptr);
    PumpUntilIdle();
    // A CView deletes itself once its window is destroyed, so the fixture keeps a plain pointer
    // and the end of the frame disposes of the view.
    m_pView = new CTestInfoIndex;
    ASSERT_TRUE(m_pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), pFrame, 30999, nullptr));
    m_pList = m_pView->GetTitleList();
    ASSERT_NE(m_pList, nullptr);
  }
  void TearDown() override {
    // Takes back what SetUp chose, so that a later test does not start with this provider.
    SetInfoProviderConfig("", FALSE);
    HeadlessPageProgram::TearDown();
  }
  // Calls the handler directly instead of posting a message. The notice lives on the stack, so the
  // view must finish with it within the call; total and done are equal, as for a transfer that has
  // fully arrived.
  void Deliver(const std::vector<BYTE>& answer) {
    CommNotify notice{};
    notice.size = sizeof notice;
    notice.code = COMM_COMPLETE;
    notice.total = notice.done = DWORD(answer.size());
    notice.data = answer.data();
    m_pView->OnCommData(0, reinterpret_cast<LPARAM>(&notice));
  }
  // A node given, its titles answered.
  void ShowTitles(const std::vector<std::string>& titles) {
    InfoItemRecord node = Node("idx-0.txt");
    m_pView->SendMessage(INFOINDEX_NODE_MESSAGE, 0, reinterpret_cast<LPARAM>(&node));
    // Guards back() on an empty vector. A failed assertion here leaves only this helper, not the
    // test that called it.
    ASSERT_FALSE(m_pView->sent.empty());
    Deliver(AnswerTo(m_pView->sent.back().bytes, Titles(titles)));
  }
  // Chooses an item as a click does (the list reports it to the view).
  void Select(int nItem) {
    // The mask covers this item's two bits only and no other item is cleared, so two calls in a
    // row can leave two titles chosen.
    m_pList->SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }

  CTestInfoIndex* m_pView = nullptr;
  CQevListCtrlBase* m_pList = nullptr;
  // Confirmation boxes get Yes unless a test changes the default.
  ModalAnswer m_boxes{IDYES};  // the boxes shown, answered as a user would
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(InfoIndex, ANodeListsItsTitlesAndATitlesTextGoesToTheBrowser) {
  auto node = std::make_unique<InfoItemRecord>(Node("idx-0.txt"));
  m_pView->SendMessage(INFOINDEX_NODE_MESSAGE, 0, reinterpret_cast<LPARAM>(node.get()));
  ASSERT_EQ(1u, m_pView->sent.size());
  // A copy, because choosing a title below adds to the sent list and may move its elements.
  const std::vector<BYTE> request = m_pView->sent[0].bytes;
  // The type is a little-endian word: the bytes 03 05 give 0x03 | 0x05 << 8 = 0x0503.
  EXPECT_EQ(0x0503, request[0] | request[1] << 8);
  EXPECT_EQ(1, m_pView->sent[0].flags);
  EXPECT_EQ("idx-0.txt", Text(request, 228));
  EXPECT_EQ(" ;server;idx; ", Text(request, 36)) << "the node's key fields";
  EXPECT_EQ("600000", std::string(reinterpret_cast<const char*>(request.data() + 10), 6));
  EXPECT_EQ(m_pView->GetRequesterKey(), Requester(request)) << "the titles come back to the index";
  // The sender's record may go: the view keeps its own copy.
  node.reset();
  ASSERT_NE(m_pView->GetCurrentNode(), nullptr);
  EXPECT_STREQ("idx-0.txt", m_pView->GetCurrentNode()->m_entry.m_szPath);

  // Another view's answer and an answer of an older request change nothing.
  std::vector<BYTE> other = AnswerTo(request, Titles({"x"}));
  // Only the requester differs, so nothing but that field can be the reason for the refusal.
  const INT32 stranger = Requester(request) + 1;
  std::memcpy(other.data() + 4, &stranger, 4);
  Deliver(other);
  EXPECT_EQ(0, m_pList->GetItemCount());
  std::vector<BYTE> older = AnswerTo(request, Titles({"x"}));
  // Byte 2 is the sequence. The cast wraps 0 to 255, which still differs from the current one.
  older[2] = BYTE(older[2] - 1);
  Deliver(older);
  EXPECT_EQ(0, m_pList->GetItemCount());

  // The unchanged answer is still accepted, so the two refused ones did not use up the pending
  // request.
  Deliver(AnswerTo(request, Titles({"first", "second"})));
  ASSERT_EQ(2, m_pList->GetItemCount());
  EXPECT_EQ("second", std::string(m_pList->GetItemText(1, 0)));
  const auto* pTitle = reinterpret_cast<const InfoItemRecord*>(m_pList->GetItemData(1));
  ASSERT_NE(pTitle, nullptr);
  EXPECT_STREQ(" ;server;idx; ", pTitle->m_szKey) << "a title keeps the node's key and security";
  // Compared with a newly built node, since the original was freed above.
  EXPECT_EQ(0, std::memcmp(pTitle->m_value, Node("idx-0.txt").m_value, 8));

  // Choosing a title (the list reports it with WM_USER+10) asks its text for the browser.
  Select(1);
  ASSERT_EQ(2u, m_pView->sent.size());
  const std::vector<BYTE> text = m_pView->sent[1].bytes;
  EXPECT_EQ("news-1.txt", Text(text, 228));
  EXPECT_EQ("second", Text(text, 164));
  auto* pBrowser = dynamic_cast<CViewInfo*>(m_pView->FindInfoBrowser(1));
  ASSERT_NE(pBrowser, nullptr);
  // The text request carries the browser's key instead of the index's, so its answer goes to the
  // page beside the list.
  EXPECT_EQ(pBrowser->GetRequesterKey(), Requester(text));
}

// A title-list item opened in the info-tree bar while the index is the page's current view
// is the index's node: the index asks its titles, and no info browser window opens beside.
TEST_F(InfoIndex, TheInfoTreeHandsTheCurrentIndexItsTitleNodes) {
  // 公司新闻=news\$code.lst;news\%s;txt in the provider's section
  Installation::Write("Setting/infopath.ini",
                      "[server]\r\n\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5=news\\$code.lst;news\\%s;txt\r\n");
  InstallInfoTreeServices();
  CKPChildFrame* pFrame = GetActiveChildFrame();
  ASSERT_NE(pFrame, nullptr);
  CNewsTreeCtrl tree;
  tree.m_nTreeKind = NEWSTREE_INFO_BAR;
  // With this set the items allocated below are left to the tree; the test itself never deletes
  // them.
  tree.m_bOwnsItemData = TRUE;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), m_pMain, 4000));
  auto add = [&](BYTE kind) {
    HTREEITEM hItem = tree.InsertItem("\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5");  // 公司新闻
    auto* pItem = new InfoTreeItem;
    pItem->kind = kind;
    pItem->value = "\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5";
    pItem->file = "\xD7\xCA\xD1\xB6\xD6\xD0\xD0\xC4";  // 资讯中心, a folder of the tree
    tree.SetItemData(hItem, DWORD_PTR(pItem));
    return hItem;
  };
  // Four fields parted by semicolons: the second is a blank, the third repeats the node's name and
  // the last names the ini file. The leading %s is expected literally, so the request must carry
  // it unexpanded.
  const std::string key = "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6; ;\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5;infopath.ini";

  // Another view current: the tree's own request goes out for the browser window.
  ASSERT_NE(pFrame->GetActiveView(), static_cast<CView*>(m_pView));
  tree.OnItemClicked(add(INFOTREE_TITLES));
  EXPECT_TRUE(m_pView->sent.empty());
  // A window left over from this first click would make the later check for no receiver fail.
  if (CDlgKPInfoDataBrowse* pBrowse = CDlgKPInfoDataBrowse::GetReceiver()) pBrowse->DestroyWindow();

  pFrame->SetActiveView(m_pView, FALSE);
  // Both sides are compared as the interface pointer, because a base subobject may have another
  // address than the view itself.
  ASSERT_EQ(pFrame->GetCurrentPageView(), static_cast<IPageView*>(m_pView));
  tree.OnItemClicked(add(INFOTREE_TITLES));
  ASSERT_EQ(1u, m_pView->sent.size());
  EXPECT_EQ(nullptr, CDlgKPInfoDataBrowse::GetReceiver()) << "the index lists the titles itself";
  const std::vector<BYTE> request = m_pView->sent[0].bytes;
  EXPECT_EQ(0x0503, request[0] | request[1] << 8);
  EXPECT_EQ(key, Text(request, 36));
  EXPECT_EQ("\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5", Text(request, 164)) << "the node's name";
  EXPECT_EQ(m_pView->GetRequesterKey(), Requester(request));
  Deliver(AnswerTo(request, Titles({"first", "second"})));
  EXPECT_EQ(2, m_pList->GetItemCount());
  // Destroyed while the object is still a CNewsTreeCtrl, so its own overrides can run; from a base
  // class destructor they no longer would.
  tree.DestroyWindow();
}

TEST_F(InfoIndex, TheRequestFlagsFollowTheConfigurationFileAndTheResetFlag) {
  // The key is the same in the three cases, so the differing results come from the reset flag
  // alone: '-' and 'n' give 1, 'Y' gives 9, which is 1 with the bit 8 added.
  const struct {
    const char* key;
    char flag;
    int flags;
  } cases[] = {{" ;server;idx; ", '-', 1}, {" ;server;idx; ", 'Y', 9}, {" ;server;idx; ", 'n', 1}};
  for (const auto& c : cases) {
    // Reset comes before the node because the flag is read when the request is made; clearing the
    // list lets each round expect exactly one request.
    m_pView->Reset(c.flag);
    m_pView->sent.clear();
    InfoItemRecord node = Node("idx-0.txt", c.key);
    m_pView->SendMessage(INFOINDEX_NODE_MESSAGE, 0, reinterpret_cast<LPARAM>(&node));
    ASSERT_EQ(1u, m_pView->sent.size()) << c.flag;
    EXPECT_EQ(c.flags, m_pView->sent[0].flags) << c.flag;
  }
  EXPECT_EQ('n', m_pView->GetRequestFlag());
}

TEST_F(InfoIndex, TheInfoModuleResetsAndTheBrowserIsAnsweredOnlyForAVisibleList) {
  ShowTitles({"a", "b"});
  ASSERT_EQ(2, m_pList->GetItemCount());
  // Windows gives the same number for the same text, so this string must match the view's exactly.
  static const UINT nMessage = ::RegisterWindowMessage("Info Module Operate Message");
  // An operation the view does not know answers -1 and leaves the titles alone.
  EXPECT_EQ(-1, m_pView->SendMessage(nMessage, 5, 0));
  EXPECT_EQ(2, m_pList->GetItemCount());
  EXPECT_EQ(0, m_pView->SendMessage(nMessage, INFOINDEX_RESET, 0));
  EXPECT_EQ(0, m_pList->GetItemCount());
  EXPECT_EQ(nullptr, m_pView->GetCurrentNode());

  EXPECT_EQ(-1, m_pView->SendMessage(INFOINDEX_NODE_MESSAGE, 1, 0));
  // With both parameters zero the message carries no node and asks for the browser instead; the
  // answer is a view pointer, or -1 once the list is hidden.
  const LRESULT browser = m_pView->SendMessage(INFOINDEX_NODE_MESSAGE, 0, 0);
  EXPECT_NE(0, browser);
  EXPECT_TRUE(dynamic_cast<CViewInfo*>(reinterpret_cast<CView*>(browser)));
  m_pList->ShowWindow(SW_HIDE);
  EXPECT_EQ(-1, m_pView->SendMessage(INFOINDEX_NODE_MESSAGE, 0, 0));
}

TEST_F(InfoIndex, TheTitlesReadInTheInfoFontAfterEveryRefresh) {
  CPublicData* data = GetPublicData();
  if (!data->FindListEntry(INFO_FONT)) data->LoadOptionCatalogue();
  const FontItem* font = data->FindListEntry(INFO_FONT);
  ASSERT_TRUE(font && font->font);
  // Drops the font first, so the check below can pass only if the refresh sets it again.
  m_pList->SendMessage(WM_SETFONT, 0, 0);
  m_pView->RefreshView(CPoint(0, 0));
  EXPECT_EQ(reinterpret_cast<LRESULT>(font->font->GetSafeHandle()), m_pList->SendMessage(WM_GETFONT));
}

TEST_F(InfoIndex, DeleteIsGreyUnlessTheFirstItemIsAFullRecord) {
  ShowTitles({"a"});
  EXPECT_EQ(0, m_pView->GetCommandState(ID_INFOINDEX_ADD_FAVOURITES)) << "nothing chosen";
  EXPECT_EQ(0, m_pView->GetCommandState(ID_INFOINDEX_DELETE));
  Select(0);
  EXPECT_EQ(1, m_pView->GetCommandState(ID_INFOINDEX_ADD_FAVOURITES));
  EXPECT_EQ(1, m_pView->GetCommandState(ID_INFOINDEX_DELETE));
  // A bare title in front (image 0).
  m_pList->InsertItem(LVIF_TEXT | LVIF_IMAGE, 0, "bare", 0, 0, 0, 0);
  EXPECT_EQ(1, m_pView->GetCommandState(ID_INFOINDEX_ADD_FAVOURITES));
  EXPECT_EQ(0, m_pView->GetCommandState(ID_INFOINDEX_DELETE));
  EXPECT_EQ(-1, m_pView->GetCommandState(ID_INFOINDEX_SELECT_ALL));
}

TEST_F(InfoIndex, DeletingRewritesTheFavouritesFileAndAnEmptiedFileGoes) {
  ShowTitles({"a", "b", "c"});
  const CString strFile = GetFavoritesPath("Favorites\\") + "mine.fav";
  // The second field is the file that DeleteSelected rewrites.
  m_pView->SetKeyFields("", strFile, "", "");
  Select(1);
  m_boxes.SetDefault(IDNO);
  m_pView->DeleteSelected();
  EXPECT_EQ(3, m_pList->GetItemCount()) << "No keeps everything";
  m_boxes.SetDefault(IDYES);
  m_pView->DeleteSelected();
  ASSERT_EQ(2, m_pList->GetItemCount());
  int nCount = 0;
  // Returns an array the caller frees with delete[]; the count is asserted before any record is
  // read.
  InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, strFile);
  ASSERT_EQ(2, nCount);
  EXPECT_STREQ("a", pRecords[0].m_entry.m_szTitle);
  EXPECT_STREQ("c", pRecords[1].m_entry.m_szTitle);
  delete[] pRecords;

  m_pView->SelectAll();
  m_pView->DeleteSelected();
  EXPECT_EQ(0, m_pList->GetItemCount());
  EXPECT_FALSE(PathExists(strFile)) << "the emptied file is removed";

  // A file that cannot be opened leaves the list as it is.
  ShowTitles({"x"});
  m_pView->SetKeyFields("", "", "", "");
  Select(0);
  // The box default is still Yes, so the title does not stay because of a refusal.
  m_pView->DeleteSelected();
  EXPECT_EQ(1, m_pList->GetItemCount());
}

TEST_F(InfoIndex, AddingToTheFavouritesWritesTheRecentFavouritesOnce) {
  ShowTitles({"a", "b"});
  Select(0);
  Select(1);
  m_pView->AddSelectedToFavourites();
  // The second call repeats the same two titles: it shows its own box, yet the file must still
  // hold two records, not four.
  m_pView->AddSelectedToFavourites();
  ASSERT_EQ(2u, Messages().size());
  EXPECT_NE(std::string::npos, Messages()[0].find("\xB3\xC9\xB9\xA6")) << "成功...";
  int nCount = 0;
  InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, GetFavoritesPath("") + "\xD7\xEE\xBD\xFC\xCA\xD5\xB2\xD8.fav");
  EXPECT_EQ(2, nCount) << "each title once";
  delete[] pRecords;
}

}  // namespace
