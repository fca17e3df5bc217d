/*
 * Times how long the listed servers take to accept a connection, ranks the rows by that time and
 * saves the list in the new order. StartServerTest fills g_test, creates the window and pumps
 * messages until PostNcDestroy sets the done flag. OnOK opens one session for each row or stops a
 * running test; OnCommNotify records the outcomes, while OnTimer shows the running times, applies
 * the limit and ends the test. An entry in state 1 is still waiting, and one in state 2 has its
 * end time. FinishTest writes to the same store that OnInitDialog read: the list file when a combo
 * slot is given, otherwise the settings file.
 */
#include "commlib/windows/SrvTest.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommResources.h"
#include "commlib/windows/DlgServerAddress.h"
#include "core/base/FixedField.h"
#include "commlib/windows/PropertyPageAddress.h"
#include "core/connections/QevComm.h"
#include "commlib/res/CommWindowIds.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/win/EventLoop.h"

namespace {
// "行情服务地址", "准备测试", "连接站点失败", "终止测试", "测试", "停止", "优选：", "服务器"
constexpr char kListSection[] = "\xd0\xd0\xc7\xe9\xb7\xfe\xce\xf1\xb5\xd8\xd6\xb7";
constexpr char kReady[] = "\xd7\xbc\xb1\xb8\xb2\xe2\xca\xd4";
constexpr char kFailed[] = "\xc1\xac\xbd\xd3\xd5\xbe\xb5\xe3\xca\xa7\xb0\xdc";
constexpr char kStopped[] = "\xd6\xd5\xd6\xb9\xb2\xe2\xca\xd4";
constexpr char kTest[] = "\xb2\xe2\xca\xd4";
constexpr char kStop[] = "\xcd\xa3\xd6\xb9";
constexpr char kCaptionHead[] = "\xd3\xc5\xd1\xa1\xa3\xba";
constexpr char kCaptionTail[] = "\xb7\xfe\xce\xf1\xc6\xf7";
constexpr char kStateColumn[] = "\xb2\xe2\xca\xd4\xd7\xb4\xcc\xac";  // 测试状态
// Stands in for the elapsed time of a failed or stopped row. As milliseconds it is over four and a
// half hours, so such rows sort after the servers that answered.
constexpr int kFailedValue = 0xFFFFFF;

// The parameters of the test, written before its thread starts; the window pointer and the
// done flag are written by the test thread and read by the caller.
struct TestParameters {
  CWnd* ownerPage = nullptr;
  std::string listFile;
  int flags = 0;
  // Points to the caller's own variable and is read again in FinishTest, so that variable must
  // live as long as the window.
  HWND* comboSlot = nullptr;
  int connectionId = 1;
  std::atomic<CSrvTest*> window{nullptr};
  std::atomic<bool> done{false};
};
TestParameters g_test;

LONGLONG NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so differences between two
  // readings stay true.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

DWORD LoginTypeOf(int id) {
  static const DWORD kTypes[] = {0x102, 0x108, 0x10B, 0x109, 0x107, 0x10A};
  // Ids 1 to 6 index the table from 0, so id 3 gives 0x10B; an id outside that range falls back to
  // 0x102.
  return id >= 1 && id <= 6 ? kTypes[id - 1] : 0x102;
}

const char* KindOfCaption(int id) {
  switch (id) {
    case 1: return "\xb9\xc9\xc6\xb1";  // 股票
    case 2: return "\xc6\xda\xbb\xf5";  // 期货
    case 4: return "\xcd\xe2\xbb\xe3";  // 外汇
    case 5: return "\xb8\xdb\xb9\xc9";  // 港股
    case 6: return "\xcd\xe2\xc5\xcc";  // 外盘
    default: return "";
  }
}
}  // namespace

// What a list row carries in its item data. m_rows owns these objects and the list holds plain
// pointers, so sorting moves the rows without breaking the link. The entry is borrowed from
// m_entries and is null when no test was started for the row.
struct CSrvTest::RowData {
  ServerRecord record{};
  CString section;  // where the server is stored (stored-list mode)
  TestEntry* entry = nullptr;
};

IMPLEMENT_DYNAMIC(CSrvTest, CQevBaseDialog)

static const UINT kCommMessage = RegisterWindowMessage(kCommDataMessageName);

BEGIN_MESSAGE_MAP(CSrvTest, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(kCommMessage, OnCommNotify)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_LIMIT_CHECK, OnLimitCheck)
END_MESSAGE_MAP()

CWnd* GetSpeedTestWindow() { return g_test.window.load(); }

// With a slot the window is created here as a modeless one, and the caller checks m_hWnd for
// success; without one the object is left for modal use.
CSrvTest::CSrvTest(CWnd** ppThreadSlot) : CQevBaseDialog(IDD_SPEED_TEST), m_ppThreadSlot(ppThreadSlot) {
  UseCommTemplate(*this, IDD_SPEED_TEST);
  // Must be set before CreateIndirect, which runs OnInitDialog, where the id chooses the servers
  // and the caption. For the same reason g_test has to be filled before the object is constructed.
  m_nConnectionId = static_cast<signed char>(g_test.connectionId);
  if (!m_ppThreadSlot) return;
  if (CreateIndirect(m_lpDialogTemplate, nullptr)) {
    ShowWindow(SW_SHOW);
    PostMessage(WM_COMMAND, IDOK);  // the test starts as soon as the window runs
  }
}

CSrvTest::~CSrvTest() { FreeEntries(); }

void CSrvTest::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SERVER_LIST, m_serverList);
  DDX_Control(pDX, IDC_LIMIT_EDIT, m_limitEdit);
}

// Takes whole seconds, with the fraction already cut off by SetRowStatus: 900 ms arrives as 0 and
// is in the fastest class, 5900 ms arrives as 5 and is still in the second.
CString CSrvTest::ClassText(LONGLONG c) {
  if (c <= 0) return "\xd7\xee\xbf\xec (<=0)";             // 最快
  if (c <= 5) return "\xbd\xcf\xbf\xec (>0 <=5)";          // 较快
  if (c <= 10) return "\xd2\xbb\xb0\xe3 (>5 <=10)";        // 一般
  if (c <= 15) return "\xbd\xcf\xc2\xfd (>10 <=15)";       // 较慢
  return "\xd7\xee\xc2\xfd (>15)";                         // 最慢
}

CSrvTest::RowData* CSrvTest::RowAt(int nRow) const { return reinterpret_cast<RowData*>(m_serverList.GetItemData(nRow)); }

// Searches by the entry's address, because its stored row number no longer holds once the list has
// been sorted. Gives -1 when no row has the entry.
int CSrvTest::RowOf(const TestEntry* pEntry) const {
  for (int i = 0; i < m_serverList.GetItemCount(); ++i)
    if (RowAt(i) && RowAt(i)->entry == pEntry) return i;
  return -1;
}

// A negative row means the end of the list. Without bInsert just the texts of an existing row
// change and its RowData stays. The result is the index the list really gave.
int CSrvTest::AddServerRow(const ServerRecord& record, int nRow, BOOL bInsert) {
  if (nRow < 0) nRow = m_serverList.GetItemCount();
  CString name = DisplayName(FieldText(record.szName, sizeof record.szName));
  if (bInsert) {
    auto data = std::make_unique<RowData>();
    data->record = record;
    // The list gets the raw pointer first and m_rows takes ownership next; the object itself stays
    // at the same address.
    nRow = m_serverList.InsertItem(LVIF_TEXT | LVIF_PARAM, nRow, name, 0, 0, 0, reinterpret_cast<LPARAM>(data.get()));
    m_rows.push_back(std::move(data));
  } else {
    m_serverList.SetItemText(nRow, 0, name);
  }
  CString port;
  port.Format("%i", record.wPort);
  m_serverList.SetItemText(nRow, 1, FieldText(record.szAddress, sizeof record.szAddress));
  m_serverList.SetItemText(nRow, 2, port);
  m_serverList.SetItemText(nRow, 3, kReady);
  return nRow;
}

BOOL CSrvTest::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  SetUpMarkedList(m_serverList, m_rowImages,
                  {{kServerNameColumn, 248}, {kServerAddressColumn, 104}, {kServerPortColumn, 36}, {kStateColumn, 90}});
  auto mark = [this](int row) {
    m_serverList.EnsureVisible(row, FALSE);
    m_serverList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_serverList.SetSelectionMark(row);
  };
  if (g_test.comboSlot) {
    const char* file = g_test.listFile.c_str();
    CStringArray keys;
    ReadIniSectionKeys(kListSection, keys, file);
    for (int i = 0; i < keys.GetSize(); ++i) {
      CString value = GetIniString(kListSection, keys[i], "", file);
      CStringArray pieces;
      for (int start = 0; start <= value.GetLength();) {
        // A missing colon counts as one at the end, so the last piece is taken and start then
        // passes the length, which ends the loop. Both "host:8000" and "host::8000" give the
        // pieces "host" and "8000".
        int colon = value.Find(':', start);
        if (colon < 0) colon = value.GetLength();
        if (colon > start) pieces.Add(value.Mid(start, colon - start));  // empty pieces are dropped
        start = colon + 1;
      }
      if (pieces.GetSize() == 0) continue;
      ServerRecord record{};
      CopyField(record.szName, sizeof record.szName, keys[i]);
      CopyField(record.szAddress, sizeof record.szAddress, pieces[0]);
      // An entry without a port, such as "host", gets 9999.
      record.wPort = static_cast<WORD>(pieces.GetSize() > 1 ? atoi(pieces[1]) : 9999);
      mark(AddServerRow(record, -1, TRUE));
    }
  } else if (g_test.flags == 0) {
    CString file = CCommHandleManager::SettingsFile();
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, file);
    CIniSettings settings;
    CString current = GetSiteServerName(&CCommHandleManager::Get().SiteData(), m_nConnectionId);
    for (int i = 0; i < sections.GetSize(); ++i) {
      ServerRecord record{};
      // Sections that give no server record for this connection id are passed over.
      if (!settings.ReadServerRecord(sections[i], &record, m_nConnectionId, file)) continue;
      int row = AddServerRow(record, -1, TRUE);
      // Remembered so that FinishTest can put the record back under its own section.
      RowAt(row)->section = sections[i];
      if (FieldText(record.szName, sizeof record.szName).CompareNoCase(current) == 0) mark(row);
    }
  }
  CenterWindow();
  SetWindowText(CString(kCaptionHead) + KindOfCaption(m_nConnectionId) + kCaptionTail);
  return TRUE;
}

// The button's caption is the only record of whether a test runs. It must therefore be exactly
// kTest when idle, and code that starts or ends a test has to change it.
BOOL CSrvTest::IsTesting() {
  CString text;
  GetDlgItemText(IDOK, text);
  return text != kTest;
}

void CSrvTest::OnLimitCheck() { m_limitEdit.EnableWindow(IsDlgButtonChecked(IDC_LIMIT_CHECK) == BST_CHECKED); }

CSrvTest::TestEntry* CSrvTest::StartRowTest(int nRow, int nConnectionId, const ServerRecord& record) {
  auto* entry = new TestEntry;
  entry->block = new QevConnectBlock{};
  QevConnectBlock& block = *entry->block;
  // Copies the full width of the block's field, so the record's field must be at least as wide;
  // the next line makes sure that the text ends.
  std::memcpy(block.address, record.szAddress, sizeof block.address);
  block.address[sizeof block.address - 1] = 0;
  block.port = record.wPort;
  block.flags = static_cast<SHORT>(g_test.flags | QEV_FLAG_LOGIN_OPTION);
  block.owner = m_hWnd;
  // The manager is handed the address of a member, so the entry sits on the heap and must not move
  // or go before its handle is released.
  block.handleSlot = &entry->handle;
  block.connectionCode = LoginTypeOf(nConnectionId);
  entry->row = nRow;
  // The clock starts before the connect call, so the time includes setting up the session.
  entry->startMs = NowMs();
  // A start that fails leaves nothing behind. The null result is stored in the row, which RankRows
  // then puts last.
  if (!CCommHandleManager::Get().CreateSessionAndConnect(&block) || !entry->handle) {
    delete entry->block;
    delete entry;
    return nullptr;
  }
  // The handle is the key by which OnCommNotify finds the entry again.
  m_entries[entry->handle] = entry;
  return entry;
}

// A non-empty text marks the row as failed, whatever its time. An empty one shows the speed class
// of a finished entry or the running milliseconds of a waiting one, so callers must set state and
// endMs first. A start at 1000 and an end at 3400 store 2400 and show the class for 2 seconds.
void CSrvTest::SetRowStatus(TestEntry* pEntry, int nRow, LPCSTR lpszText) {
  if (lpszText && *lpszText) {
    pEntry->elapsed = kFailedValue;
    m_serverList.SetItemText(nRow, 3, lpszText);
  } else if (pEntry->state == 2) {
    LONGLONG ms = pEntry->endMs - pEntry->startMs;
    pEntry->elapsed = static_cast<int>(ms);
    m_serverList.SetItemText(nRow, 3, ClassText(ms / 1000));
  } else {
    pEntry->elapsed = static_cast<int>(NowMs() - pEntry->startMs);
    CString text;
    text.Format("%i ", pEntry->elapsed);
    m_serverList.SetItemText(nRow, 3, text);
  }
}

void CSrvTest::EndConnection(TestEntry* pEntry) {
  if (!pEntry->handle) return;
  // A handle that could not be disconnected is kept, and OnTimer tries it again on its next tick.
  if (CCommHandleManager::Get().Disconnect(pEntry->handle) == 0) pEntry->handle = nullptr;
}

// Ends the life of the entries, and can be called again at no cost when none are left. The handle
// is released first, while the block and the slot it was made with still exist. The rows drop
// their pointers last, so that neither the timer nor the ranking reaches a deleted entry.
void CSrvTest::FreeEntries() {
  for (auto& [handle, entry] : m_entries) {
    if (entry->handle) CCommHandleManager::Get().ReleaseHandle(entry->handle);
    delete entry->block;
    delete entry;
  }
  m_entries.clear();
  for (auto& row : m_rows) row->entry = nullptr;
}

// Starts or stops the test, depending on the caption. The base method is not called, because it
// would close the dialog.
void CSrvTest::OnOK() {
  if (!IsTesting()) {
    // The results of the previous run are kept until here, since the ranking needs them.
    FreeEntries();
    SetDlgItemText(IDOK, kStop);
    // The object's own address serves as the timer id, which lets OnTimer pass other timers on to
    // the base class.
    SetTimer(reinterpret_cast<UINT_PTR>(this), 1, nullptr);
    // Zero means no limit; text that is not a number also gives zero through atoi.
    m_nLimit = 0;
    if (IsDlgButtonChecked(IDC_LIMIT_CHECK) == BST_CHECKED) {
      CString limit;
      m_limitEdit.GetWindowText(limit);
      m_nLimit = atoi(limit);
    }
    for (int row = 0; row < m_serverList.GetItemCount(); ++row) {
      ServerRecord record{};
      // The address and port come from the cells shown, not from the stored record.
      CopyField(record.szAddress, sizeof record.szAddress, m_serverList.GetItemText(row, 1));
      record.wPort = static_cast<WORD>(atoi(m_serverList.GetItemText(row, 2)));
      m_serverList.SetItemText(row, 3, kReady);
      RowAt(row)->entry = StartRowTest(row, m_nConnectionId, record);
    }
    return;
  }
  SetDlgItemText(IDOK, kTest);
  StopTimer();
  for (int row = 0; row < m_serverList.GetItemCount(); ++row) {
    TestEntry* entry = RowAt(row)->entry;
    // Rows that have already finished keep their result; just the waiting ones are marked as
    // stopped. Handles still open are released later by FreeEntries.
    if (entry && entry->state == 1) {
      entry->state = 2;
      entry->endMs = NowMs();
      SetRowStatus(entry, row, kStopped);
    }
  }
  // Ranking has to come first, because FinishTest saves the rows in the order it finds them.
  RankRows();
  FinishTest();
}

void CSrvTest::StopTimer() { KillTimer(reinterpret_cast<UINT_PTR>(this)); }

// Works in three stages: while a row waits it updates the times, then it closes the connections,
// and when no handle is left it ends the test. Each stage returns early, so the next one begins on
// a later tick.
void CSrvTest::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != reinterpret_cast<UINT_PTR>(this)) return CQevBaseDialog::OnTimer(nIDEvent);
  int counted = 0;
  for (int row = 0; row < m_serverList.GetItemCount(); ++row) {
    TestEntry* entry = RowAt(row)->entry;
    if (!entry || entry->state != 1) continue;
    SetRowStatus(entry, row, "");
    // The limit is in milliseconds, as its label says.
    if (m_nLimit > 0 && entry->elapsed > m_nLimit) {
      entry->state = 2;
      entry->endMs = NowMs();
      SetRowStatus(entry, row, kStopped);
    }
    // A row stopped by the limit in this tick is still counted, so closing starts with the next
    // tick.
    ++counted;
  }
  if (counted) return;
  for (auto& [handle, entry] : m_entries) {
    if (!entry->handle) continue;
    EndConnection(entry);
    ++counted;
  }
  if (counted) return;
  StopTimer();
  RankRows();
  SetDlgItemText(IDOK, kTest);
  // In the modeless case this destroys the window and deletes the object, so nothing may follow it
  // that touches a member.
  if (IsDlgButtonChecked(IDC_AUTO_CLOSE) == BST_CHECKED) OnCancel();
}

LRESULT CSrvTest::OnCommNotify(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0 || !lParam) return 0;
  const auto* notice = reinterpret_cast<const CommNotify*>(lParam);
  auto it = m_entries.find(notice->handle);
  // A notice for a handle that is not in the map leaves the entry null, and the cases below then
  // change nothing.
  TestEntry* entry = it == m_entries.end() ? nullptr : it->second;
  switch (notice->kind) {
    case COMM_CONNECTED:
      // The first outcome wins: a connection that comes through after the row was stopped does not
      // change its result.
      if (entry && entry->state == 1) {
        entry->state = 2;
        entry->endMs = NowMs();
        SetRowStatus(entry, RowOf(entry), "");
        // Just the time to connect is wanted, so the session is closed at once.
        EndConnection(entry);
      }
      return 1;
    case COMM_FAILED:
      if (entry && entry->state == 1) {
        entry->state = 2;
        entry->endMs = NowMs();
        const char* reason = notice->info ? static_cast<const char*>(notice->info) : "";
        // The reason sent with the notice is shown when it has text, otherwise the general failure
        // text.
        SetRowStatus(entry, RowOf(entry), *reason ? reason : kFailed);
      }
      return 0;
    case COMM_DISCONNECTED:
      // A disconnect also follows the closing of a successful connection, and that row must keep
      // its time.
      if (entry && entry->state != 2) {
        entry->state = 2;
        entry->endMs = NowMs();
        SetRowStatus(entry, RowOf(entry), kFailed);
      }
      return 0;
    default:
      return 0;
  }
}

// Sorts by elapsed time through the row data, shortest first. Rows with 1200 ms, a failure, no
// entry and 300 ms end as 300, 1200, the failure and the one without an entry.
void CSrvTest::RankRows() {
  m_serverList.SortItems(
      [](LPARAM a, LPARAM b, LPARAM) -> int {
        const auto* x = reinterpret_cast<const RowData*>(a);
        const auto* y = reinterpret_cast<const RowData*>(b);
        // A row whose connection could not even start goes after every tested one.
        const bool xTested = x && x->entry, yTested = y && y->entry;
        if (xTested != yTested) return xTested ? -1 : 1;
        if (!xTested) return 0;
        if (x->entry->elapsed > y->entry->elapsed) return 1;
        if (x->entry->elapsed < y->entry->elapsed) return -1;
        return 0;
      },
      0);
}

void CSrvTest::FinishTest() {
  const int rows = m_serverList.GetItemCount();
  if (g_test.comboSlot) {
    HWND combo = *g_test.comboSlot;
    // When the caller's combo is gone, the list file is left as it was too.
    if (!::IsWindow(combo)) return;
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    const char* file = g_test.listFile.c_str();
    // A null key removes the whole section. The servers are then written again row by row, so that
    // the file takes on the ranked order.
    WritePrivateProfileString(kListSection, nullptr, nullptr, file);
    for (int row = 0; row < rows; ++row) {
      CString name = m_serverList.GetItemText(row, 0);
      ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
      // Uses the "address:port" form that OnInitDialog splits when it reads the list.
      WriteIniString(kListSection, name, m_serverList.GetItemText(row, 1) + ":" + m_serverList.GetItemText(row, 2),
                     file);
    }
    if (::SendMessage(combo, CB_GETCOUNT, 0, 0) > 0) ::SendMessage(combo, CB_SETCURSEL, 0, 0);
    return;
  }
  // With other flags no stored servers were loaded, so there is nothing to write back.
  if (g_test.flags != 0 || rows == 0) return;
  CPropertyPageAddress::SetCurrentServerText(m_nConnectionId, m_serverList.GetItemText(0, 0));
  // Stays null when the owner is gone or has no such control; the servers are saved all the same.
  HWND combo = nullptr;
  if (g_test.ownerPage && ::IsWindow(g_test.ownerPage->GetSafeHwnd()))
    combo = ::GetDlgItem(g_test.ownerPage->GetSafeHwnd(), 1068);
  // Every stored server of the kind is written back in the ranked order, each under the
  // section it came from, so that two servers showing the same name both stay.
  CString file = CCommHandleManager::SettingsFile();
  for (int row = 0; row < rows; ++row)
    if (!RowAt(row)->section.IsEmpty()) WritePrivateProfileString(RowAt(row)->section, nullptr, nullptr, file);
  if (combo) ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  CIniSettings settings;
  for (int row = 0; row < rows; ++row) {
    const RowData* data = RowAt(row);
    if (data->section.IsEmpty()) continue;
    // The record kept from loading is written, not the cell texts, so fields that the list does
    // not show are preserved.
    settings.WriteServerRecord(data->section, &data->record, file);
    if (combo) {
      CString text = m_serverList.GetItemText(row, 0) + "(" + FieldText(data->record.szAddress, 128) + ")";
      ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
  }
  if (combo && ::SendMessage(combo, CB_GETCOUNT, 0, 0) > 0) ::SendMessage(combo, CB_SETCURSEL, 0, 0);
}

// Closing saves as well, in whatever order the rows have at that moment. The timer stops first, so
// that no tick meets entries that are being freed.
void CSrvTest::OnCancel() {
  StopTimer();
  FinishTest();
  FreeEntries();
  if (m_ppThreadSlot) DestroyWindow();
  else CQevBaseDialog::OnCancel();
}

// The slot is cleared before the delete because its pointer is a member. The done flag comes last,
// as it lets the loop in StartServerTest return.
void CSrvTest::PostNcDestroy() {
  if (m_ppThreadSlot) *m_ppThreadSlot = nullptr;
  g_test.window = nullptr;
  delete this;
  g_test.done = true;
}

// Runs the test window and returns after it has closed: 1 normally, 0 when it could not start, or
// the exit code when the program is quitting.
int StartServerTest(CWnd* pOwnerPage, LPCSTR lpszListFile, int nFlags, HWND* pComboSlot, int nConnectionId) {
  // The loop below still dispatches messages, so a second request can arrive during a test. It
  // brings the present window up and starts nothing.
  if (CSrvTest* window = g_test.window.load()) {
    ::ShowWindow(window->GetSafeHwnd(), SW_SHOWNORMAL);
    return 1;
  }
  // A combo slot makes the list file the source of the servers, so it cannot go without a file
  // name.
  if ((!lpszListFile || !*lpszListFile) && pComboSlot) return 0;
  g_test.ownerPage = pOwnerPage;
  if (lpszListFile && *lpszListFile) g_test.listFile = lpszListFile;
  g_test.flags = nFlags;
  g_test.comboSlot = pComboSlot;
  g_test.connectionId = nConnectionId;
  // Reset before the window is created, or the loop would end at once on the flag of an earlier
  // test.
  g_test.done = false;
  // The window runs on the calling thread: the window system's tree of windows is not safe
  // against windows made on a second thread while this one pumps.
  static CWnd* slot = nullptr;
  auto* window = new CSrvTest(&slot);
  if (!window->m_hWnd) {
    delete window;
    return 0;
  }
  slot = window;
  g_test.window = window;
  // The window is modal for the window that started it (the login window or the settings
  // sheet): that one is disabled for the time of the test and enabled again afterwards.
  HWND hOwner = pOwnerPage ? pOwnerPage->GetSafeHwnd() : nullptr;
  while (hOwner && ::GetParent(hOwner)) hOwner = ::GetParent(hOwner);
  // EnableWindow gives zero when the window was enabled before. An owner that something else had
  // already disabled therefore stays disabled afterwards.
  const BOOL bDisabledOwner = hOwner && ::IsWindowEnabled(hOwner) && ::EnableWindow(hOwner, FALSE) == FALSE;
  int nResult = 1;
  while (!g_test.done) {
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));  // the caller's loop still has to end
        nResult = static_cast<int>(msg.wParam);
        break;
      }
      // The framework's pre-translation gives the window its dialog keys (Tab, Enter, Esc).
      if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      continue;
    }
    // With no message waiting the loop pauses here, so that it does not take up a whole processor.
    QEventLoop::Current().Wait(5);
  }
  // The owner may have been destroyed while the test ran, so its handle is checked again.
  if (bDisabledOwner && ::IsWindow(hOwner)) ::EnableWindow(hOwner, TRUE);
  return nResult;
}
