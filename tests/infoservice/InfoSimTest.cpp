// The info page, the info browser and the attachment download against quelbo-sim, as the
// program runs them: the views' requests leave through the page frame's sending, the
// simulator's answers come back through the page frame's answer handling, which routes them
// to the page view and the data windows. The download window talks to the simulator over a
// connection of its own. The watchdog runs on the fake timer clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoProvider.h"
#include "core/settings/IniSettings.h"
#include "frames/ChildFrame.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/InfoItemContent.h"
#include "views/info/InfoTextCtrl.h"
#include "info/service/InfoTreeServices.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "info/web/res/InfoBrowseIds.h"
#include "platform/sys/shell/Shell.h"
#include "platform/win/TimerClock.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "tests/formula/Gbk.h"
#include "tests/grid_table/ListedMarket.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "reports/tables/QevCoolTab.h"

namespace {
const testing::Environment* const g_simHome = testing::AddGlobalTestEnvironment(new Installation);

constexpr int kSimDate = 20261211;

// The simulator's link of the page frames, and the types of the records they sent.
SimClient*& FrameLink() {
  static SimClient* link = nullptr;
  return link;
}
std::vector<std::vector<BYTE>>& FrameSent() {
  static std::vector<std::vector<BYTE>> sent;
  return sent;
}
}  // namespace

// A page frame whose requests go to the simulator; everything before the last step (the
// view's request, the frame's routing by the request's header) is the program's own.
class CSimLinkedFrame : public CChildFrame {
  DECLARE_DYNCREATE(CSimLinkedFrame)
 public:
  void SendRequest(const void* pPacket, int nLength, int, int) override {
    SimClient* pLink = FrameLink();
    if (!pLink || !pPacket || nLength < 2) return;
    const BYTE* p = static_cast<const BYTE*>(pPacket);
    FrameSent().emplace_back(p, p + nLength);
    pLink->Send(ByteBuffer(p, p + nLength));
  }
};
IMPLEMENT_DYNCREATE(CSimLinkedFrame, CChildFrame)

namespace {

WORD RecordType(const std::vector<BYTE>& r) { return r.size() >= 2 ? WORD(r[0] | r[1] << 8) : 0; }

class InfoSim : public HeadlessPageProgram {
 protected:
  InfoSim() : HeadlessPageProgram(900, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    ASSERT_GT(m_sim.Port(), 0);
    ASSERT_TRUE(m_client.LogInAndTakeAnswer("u", "p"));
    FrameLink() = &m_client;
    FrameSent().clear();
    AddMarket(0x1101, 100, {{"600000", 1000}});
    // A server provider and a web one: the page gets its provider tab.
    Installation::Write("Setting/infopath.ini", Gbk("[server]\r\n上证F10资讯路径=f10\\$code.lst;f10\\%s;txt\r\n"
                                                    "[web]\r\n上证F10资讯路径=http://127.0.0.1:1/f10/%s.htm\r\n"));
    Installation::Write("Setting/InfoTree.ini", Gbk("[server]\r\n公司新闻=news\\$code.lst;news\\%s;txt\r\n"));
    SetInfoProviderConfig("server", FALSE);
    AddPageTemplate(28491, RUNTIME_CLASS(CSimLinkedFrame), RUNTIME_CLASS(CViewInfo));
    ASSERT_NE(OpenPageByTemplate(28491, TRUE), nullptr);
    PumpUntilIdle();
    CWnd* pView = GetActiveChildFrame()->GetActiveView();
    m_pView = dynamic_cast<CViewInfo*>(pView);
    if (!m_pView && pView) m_pView = dynamic_cast<CViewInfo*>(pView->GetParent());
    ASSERT_NE(m_pView, nullptr);
    FrameSent().clear();
  }
  void TearDown() override {
    if (CDlgKPInfoDataBrowse* p = CDlgKPInfoDataBrowse::GetTopLevel()) p->DestroyWindow();
    FrameLink() = nullptr;
    SetInfoProviderConfig("", FALSE);
    HeadlessPageProgram::TearDown();
  }
  // Runs the program's messages and hands every record the simulator sends to the page frame,
  // as its connection does, until `done` holds or `ms` passed (a loaded machine is slow).
  template <class Done>
  bool RunUntil(Done done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      PumpUntilIdle(50);
      if (done()) return true;
      ByteBuffer r;
      if (!m_client.ReadInflated(r, 30)) continue;
      CommNotify n{};
      n.size = sizeof n;
      n.kind = COMM_RECEIVED;
      n.code = COMM_COMPLETE;
      n.data = r.data();
      n.total = n.done = DWORD(r.size());
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->ProcessAnswer(&n);
    }
    return done();
  }
  int SentOf(WORD wType) const {
    int n = 0;
    for (const auto& r : FrameSent()) n += RecordType(r) == wType;
    return n;
  }
  const std::vector<BYTE>* LastSentOf(WORD wType) const {
    for (auto it = FrameSent().rbegin(); it != FrameSent().rend(); ++it)
      if (RecordType(*it) == wType) return &*it;
    return nullptr;
  }

  // Seed 4 makes a universe that lists 600000.
  SimProcess m_sim{{"--user", "u:p", "--init-seed", "4", "--init-date", std::to_string(kSimDate)}};
  SimClient m_client{m_sim.Port()};
  CViewInfo* m_pView = nullptr;
};

TEST_F(InfoSim, TheProfilePageListsItsTitlesAndShowsTheirTexts) {
  PageParams params;
  params.Clear();
  params.type = 80;
  params.selector = INFOPAGE_F10;
  params.stock.Set(0x1101, "600000");
  m_pView->SetPageParams(&params);
  ASSERT_TRUE(RunUntil([&] { return m_pView->GetTitleCount() > 0; })) << "the simulator's title list";
  const std::vector<BYTE>* pList = LastSentOf(0x0502);
  ASSERT_NE(nullptr, pList);
  ASSERT_EQ(420u, pList->size());
  EXPECT_EQ(1, SentOf(0x0502));
  EXPECT_EQ("f10\\600000.lst", std::string(reinterpret_cast<const char*>(pList->data() + 228)));

  // The profile's four sections, between the "^" tab and the provider tab "配置^".
  ASSERT_EQ(4, m_pView->GetTitleCount());
  CQevCoolTab* pBar = m_pView->GetTitleBar();
  ASSERT_NE(nullptr, pBar);
  EXPECT_EQ(6, pBar->GetItemCount());
  EXPECT_EQ(Gbk("配置^"), std::string(pBar->GetItemText(pBar->FindItemByData(INFOTAB_PROVIDER))));
  ASSERT_NE(nullptr, m_pView->GetSelectedTitle());
  EXPECT_EQ(Gbk("公司概况"), std::string(m_pView->GetSelectedTitle()->GetTitle()));

  // The first title is asked at once; its plain text comes into the text pane.
  ASSERT_EQ(1, SentOf(0x0503));
  CInfoTextCtrl* pText = m_pView->GetTextCtrl();
  ASSERT_TRUE(RunUntil([&] { return std::string(pText->GetInfoText()).find("600000") != std::string::npos; }))
      << "the first section's text";
  EXPECT_FALSE(m_pView->IsWebMode());

  // The second section is a page: it is written to the page's file and shown in the browser.
  const std::string file = "html/" + std::to_string(INFOPAGE_F10) + ".htm";
  std::filesystem::remove(Installation::Path(file));
  m_pView->SelectTitle(1);
  EXPECT_EQ(2, SentOf(0x0503));
  ASSERT_TRUE(RunUntil([&] { return m_pView->IsWebMode(); })) << "the second section's page";
  const std::string page = Installation::Read(file);
  EXPECT_EQ(0u, page.find("<HEAD><meta http-equiv=Content-Type content=text/html;charset=gb2312>")) << page;
  EXPECT_NE(std::string::npos, page.find(Gbk("财务分析"))) << page;
}

// ---- The info browser and the download window ----

class InfoBrowserSim : public InfoSim {
 protected:
  void SetUp() override {
    InfoSim::SetUp();
    if (HasFatalFailure()) return;
    InstallInfoTreeServices();
    m_pTree = new CNewsTreeCtrl;
    m_pTree->m_nTreeKind = NEWSTREE_INFO_BAR;
    ASSERT_TRUE(m_pTree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), m_pMain, 4000));
    WriteQuotesServer();
  }
  void TearDown() override {
    if (m_pTree) {
      m_pTree->DestroyWindow();
      delete m_pTree;
    }
    if (m_bRecordingShell) QSetShellRunner(m_previousRunner);
    InfoSim::TearDown();
  }
  // The quotes connection's server is the simulator: the download window connects there.
  void WriteQuotesServer() {
    const CString strFile = GetCommSettingsFile();
    // A server's name starts with the word of its connection kind.
    const std::string name = Gbk("行情-模拟");
    ServerRecord server{};
    std::strcpy(server.szName, name.c_str());
    std::strcpy(server.szAddress, "127.0.0.1");
    std::strcpy(server.szUser, "u");
    std::strcpy(server.szPassword, "p");
    server.wPort = WORD(m_sim.Port());
    CIniSettings settings;
    ASSERT_TRUE(settings.WriteServerRecord(name.c_str(), &server, strFile));
    SiteBlock site{};
    std::strcpy(site.szServerName[0], name.c_str());
    site.bMainMarket[0] = 1;
    site.bCommonUser = 1;
    std::strcpy(site.szCommonUser, "u");
    std::strcpy(site.szCommonPassword, "p");
    ASSERT_TRUE(settings.WriteSiteBlock(&site, strFile));
    GetProgramSiteBlock() = site;
  }
  // The info tree's title item of the market's featured list, clicked; the browser that
  // lists the simulator's answer.
  CDlgKPInfoDataBrowse* OpenFeaturedList() {
    HTREEITEM hItem = m_pTree->InsertItem(Gbk("公司新闻").c_str());
    auto* pItem = new InfoTreeItem;
    pItem->kind = INFOTREE_TITLES;
    pItem->value = Gbk("公司新闻").c_str();
    pItem->file = "InfoTree.ini";
    m_pTree->SetItemData(hItem, DWORD_PTR(pItem));
    m_pTree->m_bOwnsItemData = TRUE;
    m_pTree->OnItemClicked(hItem);
    CDlgKPInfoDataBrowse* pBrowse = CDlgKPInfoDataBrowse::GetReceiver();
    if (!pBrowse) return nullptr;
    if (!RunUntil([&] { return pBrowse->GetList().GetItemCount() > 0; })) return nullptr;
    return pBrowse;
  }
  // The row of the first service item that fits.
  template <class Fits>
  static int FindRow(CDlgKPInfoDataBrowse* pBrowse, Fits fits) {
    CListCtrl& list = pBrowse->GetList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      const auto* pRecord = reinterpret_cast<const BYTE*>(list.GetItemData(row));
      if (pRecord && IsServiceInfoItem(pRecord) && fits(pRecord)) return row;
    }
    return -1;
  }
  // Opens a row as a click does and waits for its text.
  bool OpenRow(CDlgKPInfoDataBrowse* pBrowse, int nRow) {
    CListCtrl& list = pBrowse->GetList();
    const int nTexts = SentOf(0x0503);
    const CString strBefore = pBrowse->GetShownText();
    // A click on the selected row asks again; another row is asked as it becomes selected.
    if (list.GetItemState(nRow, LVIS_SELECTED) & LVIS_SELECTED)
      pBrowse->ActivateRow(WM_LBUTTONDBLCLK, LPARAM(list.GetItemData(nRow)));
    else
      list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (SentOf(0x0503) == nTexts) return false;
    return RunUntil([&] { return !pBrowse->GetShownText().IsEmpty() && pBrowse->GetShownText() != strBefore; });
  }
  // Records what the shell is asked to open.
  void RecordShell() {
    m_bRecordingShell = true;
    m_previousRunner = QSetShellRunner([this](const QShellRequest& r) {
      m_shell.push_back(r);
      return INT_PTR(33);
    });
  }

  CNewsTreeCtrl* m_pTree = nullptr;
  std::vector<QShellRequest> m_shell;
  QShellRunner m_previousRunner;
  bool m_bRecordingShell = false;
};

std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// An item's body is cut into its text and its attachment names; an MHT item's text is written
// as an archive.
TEST_F(InfoBrowserSim, AnItemsTextIsSplitFromItsAttachmentsAndAnArchiveKeepsItsType) {
  CDlgKPInfoDataBrowse* pBrowse = OpenFeaturedList();
  ASSERT_NE(nullptr, pBrowse) << "the featured list in the browser";
  const int nTwo = FindRow(pBrowse, [](const BYTE* r) { return CountLinkedFields(r) == 2 && r[INFOREC_SUBKIND] == 0; });
  ASSERT_GE(nTwo, 0) << "an item with two attachments";
  ASSERT_TRUE(OpenRow(pBrowse, nTwo));
  EXPECT_EQ(2, pBrowse->GetAttachmentCount());
  // The names stand in the text only as the texts of the attachments' links.
  const CString strText = pBrowse->GetShownText();
  for (int at = strText.Find(".pdf"); at >= 0; at = strText.Find(".pdf", at + 1))
    EXPECT_EQ(at, strText.Find(".pdf</A>", at)) << "the attachment names are cut off the text";
  EXPECT_EQ(0, pBrowse->GetShownText().Find("<P>"));

  const int nArchive = FindRow(pBrowse, [](const BYTE* r) { return r[INFOREC_SUBKIND] == 2; });
  ASSERT_GE(nArchive, 0) << "an MHT item";
  const std::filesystem::path html = Installation::Path("html");
  auto archives = [&] {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(html, ec))
      if (e.path().extension() == ".mht") found.push_back(e.path().string());
    return found;
  };
  for (const std::string& old : archives()) std::filesystem::remove(old);
  ASSERT_TRUE(OpenRow(pBrowse, nArchive));
  const std::vector<std::string> written = archives();
  ASSERT_EQ(1u, written.size());
  EXPECT_EQ(0u, FileText(written[0]).find("MIME-Version: 1.0"));
  EXPECT_EQ(2, pBrowse->GetAttachmentCount());
}

// An attachment comes from the simulator over the window's own connection as a 0x0507
// answer, is written to a temporary file of its type and handed to the shell; without a
// program for the type the request waits for "下载".
TEST_F(InfoBrowserSim, AnAttachmentIsFetchedWrittenAndOpened) {
  CDlgKPInfoDataBrowse* pBrowse = OpenFeaturedList();
  ASSERT_NE(nullptr, pBrowse);
  const int nRow = FindRow(pBrowse, [](const BYTE* r) { return CountLinkedFields(r) >= 1 && r[INFOREC_SUBKIND] == 0; });
  ASSERT_GE(nRow, 0);
  ASSERT_TRUE(OpenRow(pBrowse, nRow));
  ASSERT_GE(pBrowse->GetAttachmentCount(), 1);
  const auto* pRecord = reinterpret_cast<const BYTE*>(pBrowse->GetList().GetItemData(nRow));
  const INT32 lAttachment = InfoRecordInt(pRecord, INFOREC_ATTACHMENTS);

  RecordShell();
  ASSERT_EQ(1, pBrowse->DownloadAttachment(0));
  CDlgDownloadAttachFile* pDownload = pBrowse->GetDownloadWindow();
  ASSERT_NE(nullptr, pDownload);
  EXPECT_EQ(CONNECTION_QUOTES, pDownload->GetConnectionId()) << "no info server is configured";
  const HWND hDownload = pDownload->GetSafeHwnd();
  if (!pDownload->HasRegisteredProgram()) {
    ASSERT_TRUE(RunUntil([&] { return pDownload->GetDlgItem(IDOK)->IsWindowEnabled(); })) << "the link is up";
    EXPECT_TRUE(pDownload->IsRequestHeld()) << "without a program nothing goes before the button";
    pDownload->SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(pDownload->IsRequestHeld());
  }
  ASSERT_TRUE(RunUntil([&] { return !::IsWindow(hDownload); })) << "the window closes after the answer";
  EXPECT_EQ(nullptr, pBrowse->GetDownloadWindow());
  ASSERT_EQ(1u, m_shell.size());
  const std::string target = m_shell[0].target;
  EXPECT_EQ(".txt", target.substr(target.size() - 4));
  const std::string data = FileText(target);
  EXPECT_NE(std::string::npos, data.find(std::to_string(lAttachment))) << data;
  unlink(target.c_str());
}

// Opening a second attachment closes the window of the first.
TEST_F(InfoBrowserSim, ASecondDownloadClosesTheFirst) {
  CDlgKPInfoDataBrowse* pBrowse = OpenFeaturedList();
  ASSERT_NE(nullptr, pBrowse);
  const int nRow = FindRow(pBrowse, [](const BYTE* r) { return CountLinkedFields(r) == 2 && r[INFOREC_SUBKIND] == 0; });
  ASSERT_GE(nRow, 0);
  ASSERT_TRUE(OpenRow(pBrowse, nRow));
  RecordShell();
  ASSERT_EQ(1, pBrowse->DownloadAttachment(0));
  const HWND hFirst = pBrowse->GetDownloadWindow()->GetSafeHwnd();
  ASSERT_EQ(1, pBrowse->DownloadAttachment(1));
  EXPECT_FALSE(::IsWindow(hFirst));
  ASSERT_NE(nullptr, pBrowse->GetDownloadWindow());
  EXPECT_NE(hFirst, pBrowse->GetDownloadWindow()->GetSafeHwnd());
  pBrowse->GetDownloadWindow()->CloseDownload();
  EXPECT_EQ(nullptr, pBrowse->GetDownloadWindow());
}

// ---- The watchdog ----

class DownloadWatchdog : public HeadlessPageProgram {
 protected:
  DownloadWatchdog() : HeadlessPageProgram(600, 400) {}
  // A window on the program's own connections, told that its link is being made.
  CDlgDownloadAttachFile* Connecting() {
    auto* pWindow = new CDlgDownloadAttachFile(m_pMain, &m_pSlot, IDD_ATTACH_DOWNLOAD);
    pWindow->m_bSharedConnection = TRUE;
    pWindow->m_strLocalPath = "a.txt";
    if (!pWindow->CreateModeless()) return nullptr;
    CommNotify connecting{};
    connecting.kind = COMM_CONNECTING;
    pWindow->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&connecting));
    return pWindow;
  }
  static void Run(QFakeClock& clock, DWORD ms) {
    clock.Advance(ms);
    PumpUntilIdle();
  }
  CDlgDownloadAttachFile* m_pSlot = nullptr;
};

// Thirty seconds without a receive event close the window; any receive event stops the count.
TEST_F(DownloadWatchdog, ThirtySecondsWithoutAnAnswerCloseTheWindow) {
  QScopedFakeClock clock;
  ASSERT_NE(nullptr, Connecting());
  Run(clock, 29000);
  ASSERT_NE(nullptr, m_pSlot) << "still waiting";
  Run(clock, 1500);
  EXPECT_EQ(nullptr, m_pSlot) << "the watchdog closed it";

  CDlgDownloadAttachFile* pWindow = Connecting();
  ASSERT_NE(nullptr, pWindow);
  CommNotify start{};
  start.kind = COMM_RECEIVED;
  start.code = COMM_START;
  start.total = 100;
  pWindow->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&start));
  Run(clock, 60000);
  EXPECT_EQ(pWindow, m_pSlot) << "a transfer under way is not cut off";
  pWindow->CloseDownload();
  EXPECT_EQ(nullptr, m_pSlot);
}

}  // namespace
