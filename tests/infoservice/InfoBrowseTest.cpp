// The info browser, the info express window and its ring file, and the attachment download in
// a headless program: listing with the rights filter and read marks, sorting, the news list,
// the upgrade page, the prompt ring's slots and letter pairs, the prompt window's texts,
// placement and clicks, and what the shell is asked to open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "app/startup/app/PageTemplateMap.h"
#include "core/base/RegisteredMessages.h"
#include "frames/comm/RequestSender.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/QevComm.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/DragData.h"
#include "frames/ChildFrame.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/DlgWqZiXunInfo.h"
#include "info/service/InfoItemContent.h"
#include "info/service/InfoPromptList.h"
#include "info/web/DlgAutoInfoPrompt.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "info/web/res/InfoBrowseIds.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "tests/formula/Gbk.h"
#include "views/info/ViewInfo.h"

namespace {
const testing::Environment* const g_browseHome = testing::AddGlobalTestEnvironment(new Installation);

// A title record of the info service (kind 127).
std::vector<BYTE> ServiceItem(const char* title, int date, int id, int status, int department) {
  std::vector<BYTE> record(256, 0);
  record[0] = 127;
  SetInfoRecordInt(record.data(), INFOREC_DATE, date);
  SetInfoRecordInt(record.data(), INFOREC_TIME, 93000);
  std::memcpy(record.data() + INFOREC_TITLE, title, std::strlen(title));
  SetInfoRecordInt(record.data(), INFOREC_ITEM_ID, id);
  SetInfoRecordInt(record.data(), INFOREC_STATUS, status);
  SetInfoRecordInt(record.data(), INFOREC_DEPARTMENT, department);
  return record;
}

int Today() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

int RowImage(CListCtrl& list, int row) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  list.GetItem(&item);
  return item.iImage;
}

class InfoBrowse : public HeadlessPageProgram {
 protected:
  InfoBrowse() : HeadlessPageProgram(900, 600) {}
  void TearDown() override {
    if (CDlgKPInfoDataBrowse* p = CDlgKPInfoDataBrowse::GetTopLevel()) p->DestroyWindow();
    if (CDlgAutoInfoPrompt::s_pWindow) CDlgAutoInfoPrompt::s_pWindow->DestroyWindow();
    GetInfoUserRecord().Reset();
    HeadlessPageProgram::TearDown();
  }
  CDlgKPInfoDataBrowse* Show(const CPtrArray* pItems, BYTE nMode = 1) {
    return static_cast<CDlgKPInfoDataBrowse*>(ShowInfoItem(m_pMain, "", nullptr, nullptr, nullptr, pItems, "list",
                                                           "col", "key", "infopath.ini", nullptr, 0, nMode, 0));
  }
};
}  // namespace

TEST(InfoTempFolder, NamesTheItemsFolderAndRefusesEmptyParts) {
  const CString strFolder = BuildInfoTempFolder(12, "news");
  EXPECT_EQ(GetAppDirectory() + "Temp\\news\\12\\", strFolder);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(strFolder));
  EXPECT_EQ(CString(), BuildInfoTempFolder(0, "news"));
  EXPECT_EQ(CString(), BuildInfoTempFolder(5, ""));
}

TEST(NewsList, EntriesNeedTheirEndMarker) {
  EXPECT_TRUE(ParseNewsListText("20240102093015;title;body").empty());
  const auto entries = ParseNewsListText("20240102093015;T1;the body; with a semicolon<!--NewsEnd-->\r\n");
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(20240102, entries[0].lDate);
  EXPECT_EQ(93015, entries[0].lTime);
  EXPECT_EQ(CString("T1"), entries[0].strTitle);
  EXPECT_EQ(CString("the body; with a semicolon"), entries[0].strBody);
}

TEST(InfoContent, AttachmentNamesAreCutOffTheBody) {
  std::vector<BYTE> record = ServiceItem("t", 20240102, 5, 1, -1);
  SetInfoRecordInt(record.data(), INFOREC_ATTACHMENTS, 71);
  SetInfoRecordInt(record.data(), INFOREC_ATTACHMENTS + 4, 72);
  std::string body = "text";
  for (const char* name : {"a.txt", "b.pdf"}) {
    std::string entry(name);
    entry.resize(80, '\0');
    body += entry + "\r\n";
  }
  CString strBody;
  CPtrArray attachments;
  ASSERT_TRUE(ParseInfoContent(record.data(), body.data(), int(body.size()), strBody, attachments));
  EXPECT_EQ(CString("text\r\n"), strBody);
  ASSERT_EQ(2, attachments.GetSize());
  const auto* second = static_cast<const InfoAttachment*>(attachments[1]);
  EXPECT_EQ(72, second->m_lId);
  EXPECT_EQ(0x82, second->m_cFlags);
  EXPECT_EQ(CString("b.pdf"), InfoAttachmentName(second));
  FreeInfoAttachments(attachments);
  EXPECT_FALSE(ParseInfoContent(record.data(), nullptr, 0, strBody, attachments));
}

// One top-level browser; mode 2 empties it; the rights filter leaves out items of other
// departments and unapproved ones; header clicks alternate the order.
TEST_F(InfoBrowse, ShowInfoItemListsFiltersAndSorts) {
  auto a = ServiceItem("b-item", 20240101, 900, 1, -1), b = ServiceItem("a-item", 20240102, 900, 3, 4),
       c = ServiceItem("c-item", 20240103, 900, 1, 4);
  CPtrArray items;
  for (auto* r : {&a, &b, &c}) items.Add(r->data());
  CDlgKPInfoDataBrowse* pBrowse = Show(&items);
  ASSERT_NE(nullptr, pBrowse);
  EXPECT_EQ(3, pBrowse->GetList().GetItemCount()) << "the rights switch is off: everything shows";
  EXPECT_EQ(pBrowse, Show(&items)) << "the second call reuses the dialog";

  struct Case {
    BYTE rightsOn;
    INT32 department;
    int rows;
  } cases[] = {{1, 4, 2}, {1, 9, 1}, {0, 9, 3}};
  for (const Case& k : cases) {
    GetInfoUserRecord().m_cRightsSwitch = k.rightsOn;
    GetInfoUserRecord().m_nDepartment = k.department;
    Show(&items);
    EXPECT_EQ(k.rows, pBrowse->GetList().GetItemCount()) << int(k.rightsOn) << " " << k.department;
  }
  GetInfoUserRecord().Reset();
  Show(&items);
  // Rows are in date order; a click on the column reverses it, the next click restores it.
  auto firstTitle = [&] { return InfoRecordText(reinterpret_cast<const BYTE*>(pBrowse->GetList().GetItemData(0)), INFOREC_TITLE, 64); };
  EXPECT_EQ(CString("b-item"), firstTitle());
  NMLISTVIEW click{};
  click.hdr.hwndFrom = pBrowse->GetList().m_hWnd;
  click.hdr.idFrom = IDC_INFO_LIST;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iSubItem = 0;
  pBrowse->SendMessage(WM_NOTIFY, IDC_INFO_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(CString("b-item"), firstTitle()) << "the first click sorts ascending";
  pBrowse->SendMessage(WM_NOTIFY, IDC_INFO_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(CString("c-item"), firstTitle());

  Show(&items, INFOSHOW_CLEAR);
  EXPECT_EQ(0, pBrowse->GetList().GetItemCount());
  EXPECT_EQ(CString(), pBrowse->GetTitleLine());
  pBrowse->ShowWindow(SW_MINIMIZE);
  Show(&items);
  EXPECT_FALSE(pBrowse->IsIconic()) << "a minimised browser is restored";
}

// Maximised, the browser lies over the active page (its window less 4 pixels at the left and 2
// at the top) with its list laid out across that width; restored, it has its own size again.
TEST_F(InfoBrowse, MaximisedItLiesOverTheActivePageLaidOutAtThatSize) {
  AddPageTemplate(28491, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewInfo));
  CKPChildFrame* pPage = OpenPageByTemplate(28491, TRUE);
  ASSERT_NE(nullptr, pPage);
  PumpUntilIdle();
  auto item = ServiceItem("item", 20240101, 900, 1, -1);
  CPtrArray items;
  items.Add(item.data());
  CDlgKPInfoDataBrowse* pBrowse = Show(&items);
  ASSERT_NE(nullptr, pBrowse);
  const CRect rcOwn(10, 10, 310, 210);
  pBrowse->SetWindowPos(nullptr, rcOwn.left, rcOwn.top, rcOwn.Width(), rcOwn.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  auto listSpansTheWindow = [&] {
    CRect rcClient, rcList;
    pBrowse->GetClientRect(&rcClient);
    pBrowse->GetList().GetWindowRect(&rcList);
    return rcList.Width() == rcClient.Width();
  };
  ASSERT_TRUE(listSpansTheWindow());
  CRect rcPage, rc;
  pPage->GetWindowRect(&rcPage);
  ASSERT_GT(rcPage.Width(), rcOwn.Width() + 100);

  pBrowse->ShowWindow(SW_MAXIMIZE);
  pBrowse->GetWindowRect(&rc);
  EXPECT_EQ(CRect(rcPage.left + 4, rcPage.top + 2, rcPage.right, rcPage.bottom), rc);
  EXPECT_TRUE(listSpansTheWindow()) << "the list keeps the restored width";

  pBrowse->ShowWindow(SW_RESTORE);
  pBrowse->GetWindowRect(&rc);
  EXPECT_EQ(rcOwn, rc);
  EXPECT_TRUE(listSpansTheWindow()) << "the list keeps the maximised width";
}

// An activated item is marked read once: one line in its "%d.dat", image 2 -> 3 (today) and
// 4 -> 5 (older).
TEST_F(InfoBrowse, ActivatedItemsAreMarkedReadOnce) {
  const int nId = 4711;
  auto today = ServiceItem("today", Today(), nId, 1, -1), older = ServiceItem("older", 20200101, nId, 1, -1);
  CPtrArray items;
  items.Add(today.data());
  items.Add(older.data());
  CDlgKPInfoDataBrowse* pBrowse = Show(&items);
  ASSERT_NE(nullptr, pBrowse);
  CListCtrl& list = pBrowse->GetList();
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const auto* pRecord = reinterpret_cast<const BYTE*>(list.GetItemData(row));
    const bool bToday = InfoRecordInt(pRecord, INFOREC_DATE) == Today();
    // The row the fill selects is read at once; the other one waits for its activation.
    const int before = RowImage(list, row);
    if (row > 0) {
      EXPECT_EQ(bToday ? 2 : 4, before);
    }
    pBrowse->ActivateRow(WM_LBUTTONDBLCLK, LPARAM(pRecord));
    pBrowse->ActivateRow(WM_LBUTTONDBLCLK, LPARAM(pRecord));
    EXPECT_EQ(bToday ? 3 : 5, RowImage(list, row));
  }
  // The file of the item gains one line per key, however often the key is added.
  EXPECT_EQ(1, AddReadMark("key one", nId, "tester"));
  EXPECT_EQ(1, AddReadMark("key one", nId, "tester"));
  EXPECT_EQ(1, AddReadMark("key two", nId, "tester"));
  std::map<CString, int> marks;
  EXPECT_EQ(2, LoadReadMarks(marks, nId, "tester"));
  EXPECT_EQ(-1, AddReadMark("key", 0, "tester")) << "no folder for item 0";
}

TEST_F(InfoBrowse, NewsListRowsShowTheirBodies) {
  CDlgKPInfoDataBrowse* pBrowse = Show(nullptr, INFOSHOW_CLEAR);
  ASSERT_NE(nullptr, pBrowse);
  ShowInfoItem(m_pMain, "", nullptr, nullptr, nullptr, nullptr, "", "", "20240102093015;T1;B1<!--NewsEnd-->\r\n", "",
               nullptr, 0, INFOSHOW_PARSE_NEWS, 0);
  CListCtrl& list = pBrowse->GetList();
  ASSERT_EQ(1, list.GetItemCount());
  EXPECT_EQ(Gbk("2024年01月02日 09:30:15   T1"), std::string(list.GetItemText(0, 0)));
  pBrowse->ActivateRow(WM_LBUTTONDBLCLK, LPARAM(list.GetItemData(0)));
  EXPECT_EQ(CString("B1"), pBrowse->GetShownText());
  EXPECT_EQ(INFOBROWSE_NEWS, pBrowse->GetBrowseMode());
}

TEST_F(InfoBrowse, BrowseModeZeroShowsTheUpgradePage) {
  auto item = ServiceItem("x", 20240101, 5, 1, -1);
  CPtrArray items;
  items.Add(item.data());
  CDlgKPInfoDataBrowse* pBrowse = Show(&items);
  pBrowse->SetBrowseMode(INFOBROWSE_NO_GRADE);
  pBrowse->ActivateRow(WM_LBUTTONDBLCLK, LPARAM(pBrowse->GetList().GetItemData(0)));
  EXPECT_NE(-1, pBrowse->GetShownText().Find("&KPINFOQUICKUPDATE&,-1"));
  EXPECT_EQ(-1, pBrowse->GetShownText().Find("KavHTML_Replace_Info"));
}

// A reservation link in the shown text opens the info-column dialog to reserve the column it
// names; a link without the number opens nothing. Both are taken from the view.
TEST_F(InfoBrowse, AReservationLinkOpensTheReservationOfItsColumn) {
  auto item = ServiceItem("x", 20240101, 5, 1, -1);
  CPtrArray items;
  items.Add(item.data());
  CDlgKPInfoDataBrowse* pBrowse = Show(&items);
  ASSERT_NE(nullptr, pBrowse);
  int nMode = 0, nReservation = 0;
  ModalScript* pScript = nullptr;
  ModalScript script({[&](HWND top) {
    auto* pDialog = dynamic_cast<CDlgWqZiXunInfo*>(CWnd::FromHandlePermanent(top));
    if (!pDialog) return pScript->Again();  // not shown yet
    nMode = pDialog->m_nMode;
    nReservation = pDialog->m_nReservation;
    Click(top, IDCANCEL);
  }});
  pScript = &script;
  const char* link = "http://127.0.0.1/page&KPInfoReservation&302&";
  EXPECT_EQ(1, pBrowse->SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>(link)));
  EXPECT_EQ(1u, script.StepsRun());
  EXPECT_EQ(2, nMode) << "reservation";
  EXPECT_EQ(302, nReservation);
  EXPECT_EQ(1, pBrowse->SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>("KPINFORESERVATION")));
  EXPECT_EQ(1u, script.StepsRun()) << "no number, no dialog";
}

// The ring: LISTCOUNT 20, the 21st notice over slot 0, the listing newest first through the
// wrapped slots, bytes 0x80 and 0xFF kept, and a short slot read into a zeroed record.
TEST_F(InfoBrowse, PromptRingKeepsTheLastTwentyNotices) {
  const CString strFile = GetPromptListFile("tester");
  ASSERT_FALSE(strFile.IsEmpty());
  DeleteFile(strFile);
  InfoPromptRecord record{};
  record.m_wType = INFO_PROMPT_PUSH;
  record.m_head[0] = 0x80;
  record.m_head[1] = 0xFF;
  for (int i = 0; i < 21; ++i) {
    record.m_lDate = 20240100 + i;
    AppendPromptList(record, "tester");
    if (i == 0) {
      EXPECT_EQ(20u, GetPrivateProfileInt("PROMP", "LISTCOUNT", 0, strFile));
      EXPECT_EQ(1u, GetPrivateProfileInt("PROMP", "LIST", 0, strFile));
    }
  }
  EXPECT_EQ(1u, GetPrivateProfileInt("PROMP", "LIST", 0, strFile));
  const auto list = ReadPromptList("tester");
  ASSERT_EQ(20u, list.size());
  EXPECT_EQ(20240120, int(list[0].m_lDate)) << "slot 0 holds the 21st";
  EXPECT_EQ(20240119, int(list[1].m_lDate)) << "then the wrapped slots from the top";
  EXPECT_EQ(20240101, int(list[19].m_lDate));
  EXPECT_EQ(0x80, list[0].m_head[0]);
  EXPECT_EQ(0xFF, list[0].m_head[1]);
  WritePrivateProfileString("PROMP", "5", "GAGA", strFile);  // two bytes: 0x06 0x06
  const auto shortened = ReadPromptList("tester");
  const auto& slot5 = shortened[size_t(1 + (19 - 5))];
  EXPECT_EQ(0x0606, int(slot5.m_wType));
  EXPECT_EQ(0, int(slot5.m_lDate)) << "the rest of a short slot is zero";
}

// The prompt window: the "[...]" header, its place at the anchor's corner, a refused push that
// keeps the shown window, and a link click that goes to the page frame as 4105.
TEST_F(InfoBrowse, PromptWindowShowsPlacesAndRefuses) {
  CDlgAutoInfoPrompt::ResetLastTitle();
  std::vector<BYTE> push(340, 0);
  const WORD type = INFO_PROMPT_PUSH;
  std::memcpy(push.data(), &type, 2);
  std::memcpy(push.data() + 95, "  [HEAD] body text ", 19);
  CommNotify notice{};
  notice.code = COMM_COMPLETE;
  notice.data = push.data();
  notice.total = DWORD(push.size());
  ShowInfoPromptPush(m_pMain, &notice);
  CDlgAutoInfoPrompt* pPrompt = CDlgAutoInfoPrompt::s_pWindow;
  ASSERT_NE(nullptr, pPrompt);
  EXPECT_TRUE(pPrompt->IsAccepted());
  CString header, body;
  pPrompt->GetShownTexts(header, body);
  EXPECT_EQ(CString("HEAD"), header);
  EXPECT_EQ(CString(" body text"), body);

  INT32 department = 9;  // not the user's
  std::memcpy(push.data() + 315, &department, 4);
  ShowInfoPromptPush(m_pMain, &notice);
  EXPECT_EQ(pPrompt, CDlgAutoInfoPrompt::s_pWindow) << "a refused push leaves the shown window";

  pPrompt->SetPromptTarget("see", "www.example.com", m_pMain);
  CRect rcMain, rcPrompt, rcClient;
  m_pMain->GetWindowRect(&rcMain);
  pPrompt->GetWindowRect(&rcPrompt);
  pPrompt->GetClientRect(&rcClient);
  EXPECT_EQ(rcMain.right - rcClient.Width() - 4, rcPrompt.left);
  EXPECT_EQ(rcMain.bottom - rcClient.Height() - 26, rcPrompt.top);
  pPrompt->GetShownTexts(header, body);
  EXPECT_EQ(CString("see"), body);
}

TEST(Attachments, ProgramsAreSavedNotOpened) {
  std::vector<QShellRequest> requests;
  QShellRunner previous = QSetShellRunner([&](const QShellRequest& r) {
    requests.push_back(r);
    return INT_PTR(33);
  });
  const CString strProgram = OpenAttachmentData(reinterpret_cast<const BYTE*>("#!/bin/sh\n"), 10, "..\\run.sh");
  EXPECT_FALSE(strProgram.IsEmpty());
  EXPECT_EQ(-1, strProgram.Find("..\\")) << "the server's name loses its folders";
  EXPECT_TRUE(requests.empty()) << "a program is never started";
  const CString strText = OpenAttachmentData(reinterpret_cast<const BYTE*>("hello"), 5, "note.txt");
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(".txt", strText.Right(4));
  QSetShellRunner(previous);
  DeleteFile(strProgram);
  DeleteFile(strText);
}

// A ".PDF" attachment without a reader: the red text with the reader link, and the request
// waits for "下载" instead of going at once.
TEST_F(InfoBrowse, AnAttachmentWithoutAProgramWaitsForTheButton) {
  // A desktop that knows no file types, whatever this machine's own.
  const std::string empty = "/tmp/quelbo-no-mime-" + std::to_string(getpid());
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) setenv(name, empty.c_str(), 1);
  struct Restore {
    ~Restore() {
      for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) unsetenv(name);
    }
  } restore;
  // The program's registry keeps the associations it has read once in the run.
  if (HasShellOpenCommand("x.pdf")) GTEST_SKIP() << "this run's registry already opens .pdf files";
  CDlgDownloadAttachFile* pSlot = nullptr;
  auto* pWindow = new CDlgDownloadAttachFile(m_pMain, &pSlot, IDD_ATTACH_DOWNLOAD);
  pWindow->m_strLocalPath = "REPORT.PDF";
  const BYTE request[420] = {7, 5};
  pWindow->SetRequest(request, sizeof request);
  ASSERT_TRUE(pWindow->CreateModeless());
  EXPECT_EQ(pWindow, pSlot);
  EXPECT_FALSE(pWindow->HasRegisteredProgram());
  EXPECT_TRUE(pWindow->IsCheckLink());
  CommNotify connected{};
  connected.kind = COMM_CONNECTED;
  pWindow->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&connected));
  EXPECT_TRUE(pWindow->IsRequestHeld()) << "not sent on connect";
  pWindow->CloseDownload();
  EXPECT_EQ(nullptr, pSlot);
}

// The tree asks its lists again and again: the same list under the same keys, whose last title
// is the first row's, leaves the rows and the selection alone; a new last title fills the list
// anew.
TEST_F(InfoBrowse, TheTreesRepeatedListIsNotFilledAgain) {
  auto a = ServiceItem("a-item", 20240101, 900, 1, -1), b = ServiceItem("b-item", 20240102, 900, 1, -1);
  CPtrArray items;
  items.Add(b.data());
  items.Add(a.data());  // the first row: the oldest
  auto show = [&] {
    return static_cast<CDlgKPInfoDataBrowse*>(ShowInfoItem(m_pMain, "", nullptr, nullptr, nullptr, &items, "list",
                                                           "col", "key", "InfoTree.ini", nullptr, 0, 1, 0));
  };
  CDlgKPInfoDataBrowse* pBrowse = show();
  ASSERT_NE(nullptr, pBrowse);
  CListCtrl& list = pBrowse->GetList();
  ASSERT_EQ(2, list.GetItemCount());
  const int nOther = list.GetNextItem(-1, LVNI_SELECTED) == 0 ? 1 : 0;
  list.SetItemState(nOther, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  show();
  EXPECT_EQ(nOther, list.GetNextItem(-1, LVNI_SELECTED)) << "the repeated list changed nothing";

  auto c = ServiceItem("c-item", 20240103, 900, 1, -1);
  items.Add(c.data());
  show();
  EXPECT_EQ(3, list.GetItemCount()) << "a new last title fills the list";
}
