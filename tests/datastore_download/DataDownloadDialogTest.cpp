// The download dialog against quelbo-sim, headless: market list, a day download into the
// store, two dialogs at once, a server notice, and a picture of the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DownloadTestServer.h"
#include "SimProcess.h"
#include "StoreTestMarket.h"
#include "datastore/download/DataDownload.h"
#include "datastore/download/DataDownloadThread.h"
#include "datastore/download/DownloadNotice.h"
#include "datastore/dialogs/KeyboardWizardHook.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/res/DataDownloadIds.h"
#include "core/securities/DragData.h"
#include "platform/gdi/ImageApi.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

std::string Text(CWnd* pDialog, int nId) {
  CString text;
  pDialog->GetDlgItemText(nId, text);
  return std::string(text);
}

CTreeCtrl& TreeOf(CDataDownload* pDialog) { return *static_cast<CTreeCtrl*>(pDialog->GetDlgItem(IDC_DOWNLOAD_TREE)); }

std::vector<std::string> Children(CDataDownload* pDialog) {
  CTreeCtrl& tree = TreeOf(pDialog);
  std::vector<std::string> names;
  HTREEITEM root = tree.GetRootItem();
  if (root == nullptr) return names;
  names.push_back(std::string(tree.GetItemText(root)));
  for (HTREEITEM h = tree.GetChildItem(root); h != nullptr; h = tree.GetNextSiblingItem(h))
    names.push_back(std::string(tree.GetItemText(h)));
  return names;
}

// Checks the market of that name; false when the tree does not list it.
bool CheckMarket(CDataDownload* pDialog, const std::string& name) {
  CTreeCtrl& tree = TreeOf(pDialog);
  for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h != nullptr; h = tree.GetNextSiblingItem(h))
    if (std::string(tree.GetItemText(h)) == name) {
      tree.SetCheck(h, TRUE);
      return true;
    }
  return false;
}

// The colour on the screen inside the tree's left edge, half-way down: the tree's face once
// it has painted itself, the dialog's face while it has not.
COLORREF TreeFaceOnScreen(HWND hTree) {
  RECT r{};
  ::GetWindowRect(hTree, &r);
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, r.left + 3, (r.top + r.bottom) / 2);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

void Click(CDataDownload* pDialog, int nId) {
  pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(pDialog->GetDlgItem(nId)->m_hWnd));
}

LONGLONG DayFileLength(WORD type, const char* code) {
  StockKey key;
  key.Set(type, code);
  CString path;
  GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_SUBFOLDER, CString(), nullptr);
  return GetDataFileLength(path);
}

const std::string kDone = "\xCB\xB3\xC0\xFB\xCD\xEA\xB3\xC9";                 // 顺利完成
const std::string kAllMarkets = "\xCB\xF9\xD3\xD0\xC6\xB7\xD6\xD6";           // 所有品种
const std::string kShanghai = "\xC9\xCF\xBA\xA3\xD6\xA4\xC8\xAF";             // 上海证券
const std::string kHongKongIndexes = "\xCF\xE3\xB8\xDB\xD6\xB8\xCA\xFD";      // 香港指数
const std::string kNothingChecked = "\xC3\xBB\xD3\xD0\xD1\xA1\xD6\xD0\xD2\xAA\xCF\xC2\xD4\xD8\xB5\xC4\xCF\xEE!";  // 没有选中要下载的项!

class DataDownloadDialog : public testing::Test {
 protected:
  CDataDownload* Open() {
    auto* pDialog = new CDataDownload(nullptr);
    EXPECT_TRUE(pDialog->CreateModeless());
    dialogs_.push_back(pDialog);
    return pDialog;
  }
  void TearDown() override {
    for (CDataDownload* pDialog : dialogs_) {
      if (::IsWindow(pDialog->m_hWnd)) pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
      delete pDialog;
    }
    Drain();
  }

  QScopedFakeClock clock_;
  std::vector<CDataDownload*> dialogs_;
};

}  // namespace

// The notices shown, as the program's notice window would show them.
struct NoticeRecord {
  CWnd* owner = nullptr;
  std::string text;
};
std::vector<NoticeRecord> g_notices;
CWnd g_noticeWindow;

TEST_F(DataDownloadDialog, DownloadsTheCheckedMarketIntoTheStore) {
  g_notices.clear();
  SetDownloadNoticeWindow([](CWnd* pOwner, LPCSTR pszText) -> CWnd* {
    g_notices.push_back({pOwner, pszText});
    return &g_noticeWindow;
  });
  SimProcess sim({"--user", "u:p", "--download-notice", "maintenance", "--init-date", "20261211"});
  ASSERT_GT(sim.Port(), 0);
  UseServer(sim.Port());
  const int openBefore = CDataDownload::GetOpenCount();
  CDataDownload* first = Open();
  CDataDownload* second = Open();
  EXPECT_EQ(CDataDownload::GetOpenCount(), openBefore + 2);
  CString caption;
  first->GetWindowText(caption);
  EXPECT_NE(std::string(caption).find("127.0.0.1:" + std::to_string(sim.Port())), std::string::npos);

  // Every market of the simulator.
  ASSERT_TRUE(PumpUntil([&] { return Children(first).size() > 10 && Children(second).size() > 10; }));
  EXPECT_EQ((std::vector<std::string>{kAllMarkets, kShanghai}),
            (std::vector<std::string>{Children(first)[0], Children(first)[1]}));

  // Nothing checked yet.
  Click(first, IDC_DOWNLOAD_START);
  EXPECT_EQ(Text(first, IDC_DOWNLOAD_STATUS), kNothingChecked);

  // Both dialogs download the same market's day files at once (a small market: five indexes).
  for (CDataDownload* pDialog : {first, second}) {
    pDialog->CheckDlgButton(IDC_DOWNLOAD_ALL, BST_CHECKED);
    ASSERT_TRUE(CheckMarket(pDialog, kHongKongIndexes));
    Click(pDialog, IDC_DOWNLOAD_START);
  }
  ASSERT_TRUE(PumpUntil([&] { return Text(first, IDC_DOWNLOAD_STATUS) == kDone && Text(second, IDC_DOWNLOAD_STATUS) == kDone; }));
  EXPECT_EQ(Text(first, IDC_DOWNLOAD_START), "&B\xBF\xAA\xCA\xBC");  // &B开始
  // Ten years of weekdays each.
  EXPECT_EQ(DayFileLength(0x2300, "HSI"), 2600 * 40);
  EXPECT_EQ(DayFileLength(0x2300, "HSP"), 2600 * 40);
  // Each dialog showed the server's notice in the notice window, over itself.
  SetDownloadNoticeWindow(nullptr);
  ASSERT_EQ(g_notices.size(), 2u);
  for (const NoticeRecord& notice : g_notices) {
    EXPECT_EQ(notice.text, "maintenance");
    EXPECT_TRUE(notice.owner == first || notice.owner == second);
  }
  EXPECT_NE(g_notices[0].owner, g_notices[1].owner);

  // A picture of the dialog as the user sees it.
  ::RedrawWindow(first->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  Drain();
  RECT r{};
  ::GetWindowRect(first->m_hWnd, &r);
  HDC window = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(window);
  HBITMAP picture = ::CreateCompatibleBitmap(window, r.right - r.left, r.bottom - r.top);
  HGDIOBJ old = ::SelectObject(memory, picture);
  ::BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, window, r.left, r.top, SRCCOPY);
  ::SelectObject(memory, old);
  const std::string shot = std::string(QUELBO_BINARY_DIR) + "/screenshots/download_dialog.png";
  std::filesystem::create_directories(std::string(QUELBO_BINARY_DIR) + "/screenshots");
  EXPECT_TRUE(QSaveBitmapPng(picture, shot.c_str()));
  ::DeleteObject(picture);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, window);

  first->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(CDataDownload::GetOpenCount(), openBefore + 1);
}

namespace {
std::vector<UINT> s_wizardOffers;
BOOL RecordWizardOffer(CWnd*, const MSG* pMsg) {
  s_wizardOffers.push_back(pMsg->message == WM_CHAR ? static_cast<UINT>(pMsg->wParam) : 0u);
  return TRUE;
}
}  // namespace

TEST_F(DataDownloadDialog, AddingASecurityAndKeysOnTheTreeGoToTheKeyboardWizard) {
  CDataDownload* pDialog = Open();
  s_wizardOffers.clear();
  SetKeyboardWizardHook(&RecordWizardOffer);
  Click(pDialog, IDC_DOWNLOAD_ADD);
  ASSERT_EQ(1u, s_wizardOffers.size()) << "the add button opens the wizard with no key";

  MSG msg{};
  msg.hwnd = TreeOf(pDialog).m_hWnd;
  msg.message = WM_CHAR;
  msg.wParam = '6';
  EXPECT_TRUE(static_cast<CWnd*>(pDialog)->PreTranslateMessage(&msg)) << "a character typed on the tree is the wizard's";
  msg.wParam = ' ';
  static_cast<CWnd*>(pDialog)->PreTranslateMessage(&msg);  // space still checks the tree's entry
  SetKeyboardWizardHook(nullptr);
  msg.wParam = '7';
  static_cast<CWnd*>(pDialog)->PreTranslateMessage(&msg);  // without the page frames no key is taken
  EXPECT_EQ((std::vector<UINT>{0u, '6'}), s_wizardOffers);
}

// The wizard sends the chosen security's key (a list may send its code as text): it joins the
// tree once, checked, after the markets; what names no security is left out.
TEST_F(DataDownloadDialog, ASecurityChosenInTheWizardJoinsTheTreeChecked) {
  AddTestMarket(0x1100, 3, 600000);
  CDataDownload* pDialog = Open();
  // The server's market list, empty: the root alone.
  BYTE markets[26] = {0x03, 0x04};
  markets[16] = 128;
  pDialog->OnAnswer(markets, sizeof markets);
  ASSERT_EQ(Children(pDialog), std::vector<std::string>{kAllMarkets});

  StockKey chosen, unknown;
  chosen.Set(0x1101, "600001");
  unknown.Set(0x1101, "600009");
  const struct {
    const char* text;
    const StockKey* key;
  } sent[] = {{nullptr, &chosen}, {nullptr, &chosen}, {"600002", nullptr}, {nullptr, &unknown}, {"999999", nullptr}};
  const UINT message = ::RegisterWindowMessage("Compile Drag Data");
  for (const auto& s : sent) {
    DragData drag;
    if (s.key) drag.SetData(s.key);
    else drag.SetText(s.text);
    pDialog->SendMessage(message, 0x1000, reinterpret_cast<LPARAM>(&drag));
  }
  EXPECT_EQ(Children(pDialog), (std::vector<std::string>{kAllMarkets, "600001", "600002"}));
  CTreeCtrl& tree = TreeOf(pDialog);
  for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h != nullptr; h = tree.GetNextSiblingItem(h))
    EXPECT_TRUE(tree.GetCheck(h)) << tree.GetItemText(h).GetString();
  FreeAllMarketInfos();
}

// As the menu opens it: the dialog on a thread of its own, every market kind's server named
// and the settings asking for an automatic start, so that the dialog's other connections come
// up beside the download connection.
TEST(DataDownloadDialogThread, ListsTheMarketsAndSaysSoWhileItsOtherConnectionsComeUp) {
  SimProcess sim({"--user", "u:p", "--init-date", "20261211"});
  ASSERT_GT(sim.Port(), 0);
  UseServer(sim.Port());
  {
    CIniSettings settings;
    SiteBlock site{};
    ASSERT_TRUE(settings.ReadSiteBlock(&site, GetCommSettingsFile()));
    site.bAutoConnect = 1;
    // 期货, 外汇, 港股, 外盘 (kinds 2, 4, 5 and 6)
    const struct {
      int kind;
      const char* name;
    } servers[] = {{2, "\xC6\xDA\xBB\xF5-sim"}, {4, "\xCD\xE2\xBB\xE3-sim"}, {5, "\xB8\xDB\xB9\xC9-sim"}, {6, "\xCD\xE2\xC5\xCC-sim"}};
    for (const auto& s : servers) {
      ServerRecord record{};
      std::strcpy(record.szName, s.name);
      std::strcpy(record.szAddress, "127.0.0.1");
      record.wPort = static_cast<WORD>(sim.Port());
      ASSERT_TRUE(settings.WriteServerRecord(s.name, &record, GetCommSettingsFile()));
      std::strcpy(site.szServerName[s.kind - 1], s.name);
    }
    ASSERT_TRUE(settings.WriteSiteBlock(&site, GetCommSettingsFile()));
  }
  auto* pDialog = new CDataDownload(nullptr);
  ASSERT_NE(StartDataDownloadThread(pDialog), nullptr);
  // The handle is set while the dialog is being created, before its controls exist: wait
  // for the tree.
  HWND hWnd = nullptr;
  HWND hTree = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    hWnd = pDialog->m_hWnd;
    hTree = hWnd != nullptr && ::IsWindow(hWnd) ? ::GetDlgItem(hWnd, IDC_DOWNLOAD_TREE) : nullptr;
    return hTree != nullptr;
  }));
  auto status = [&] {
    char text[128] = {};
    ::GetDlgItemText(hWnd, IDC_DOWNLOAD_STATUS, text, sizeof text);
    return std::string(text);
  };
  EXPECT_TRUE(PumpUntil([&] { return ::SendMessage(hTree, TVM_GETCOUNT, 0, 0) > 10; }, 30000)) << status();
  // The other connections start on the watch timers' first ticks; their notices do not put
  // the line back to "trying to connect" nor ask for the list again.
  PumpUntil([] { return false; }, 3000);
  EXPECT_EQ(status(), "");
  EXPECT_EQ(::SendMessage(hTree, TVM_GETNEXTITEM, TVGN_NEXT, ::SendMessage(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0)
      << "one list";
  // The filled tree is on the screen, not covered by the dialog's face.
  EXPECT_EQ(TreeFaceOnScreen(hTree), ::GetSysColor(COLOR_WINDOW));
  ::PostMessage(hWnd, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hWnd); }));
}
