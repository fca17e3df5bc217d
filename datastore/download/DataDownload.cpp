/*
 * Runs the dialog that lists a server's markets, requests K-lines for the checked entries and
 * saves the answers as they come in. OnCommNotify receives the connection's notices: a new
 * connection triggers the market list request, and complete answers go to OnAnswer, which fills
 * the tree or stores the lines. OnStart builds a request from the controls and needs the tree's
 * root, m_hRoot, which the market list creates. The start button's caption doubles as the running
 * state. Tree items hold plain pointers to keys that m_Keys owns, so the two have to be emptied
 * together.
 */
#include "datastore/download/DataDownload.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/connections/CommConnection.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "datastore/download/DataDownloadProtocol.h"
#include "datastore/download/DataDownloadTempl.h"
#include "datastore/download/DataDownloadThread.h"
#include "datastore/download/DownloadNotice.h"
#include "datastore/dialogs/KeyboardWizardHook.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/res/DataDownloadIds.h"
#include "core/securities/DragData.h"

namespace {

// Raised by the constructor and lowered once per dialog, by OnCancel or the destructor; atomic
// because further dialogs are handed to a download thread.
std::atomic<int> g_nOpenDownloads{0};
BOOL g_bCloseMainWhenDone = 0;

const UINT s_nMsgCommData = RegisterWindowMessage("QEV Comm Data");
const UINT s_nMsgDownloadDragData = RegisterWindowMessage("Compile Drag Data");

// Item values of the type list.
enum { TYPE_MIN1 = 102, TYPE_MIN5 = 103, TYPE_DAY = 104 };
// The kinds that correct the server's K-lines instead of downloading them.
bool IsModifyKind(int nValue) {
  return nValue == DOWNLOAD_OP_MODIFY_MIN1 || nValue == DOWNLOAD_OP_MODIFY_MIN5 || nValue == DOWNLOAD_OP_MODIFY_DAY;
}
// The sender value of drags that must not add securities.
#define DRAG_SENDER_IGNORED 515
#define DOWNLOAD_CONNECT_FLAG 0x1000

const char kCaption[] = "\xB4\xD3 %s:%i \xCF\xC2\xD4\xD8";  // 从 %s:%i 下载
const char kStart[] = "&B\xBF\xAA\xCA\xBC";  // &B开始
const char kStop[] = "&S\xD6\xD5\xD6\xB9";  // &S终止
const char kAllMarkets[] = "\xCB\xF9\xD3\xD0\xC6\xB7\xD6\xD6";  // 所有品种
const char kAskingList[] = "\xC7\xEB\xC7\xF3\xBF\xC9\xCF\xC2\xD4\xD8\xCA\xFD\xBE\xDD\xC1\xD0\xB1\xED...";  // 请求可下载数据列表...
const char kDeleting[] = "\xD5\xFD\xD4\xDA\xC9\xBE\xB3\xFD\xA3\xBA ";  // 正在删除： 
const char kDownloadDone[] = "\xCB\xB3\xC0\xFB\xCD\xEA\xB3\xC9";  // 顺利完成
const char kNoConnection[] = "\xC3\xBB\xD3\xD0\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xC7\xEB\xB9\xD8\xB1\xD5\xD6\xD8\xD0\xC2\xB4\xF2\xBF\xAA!";  // 没有连接服务器，请关闭重新打开!
const char kNotConnected[] = "\xC3\xBB\xD3\xD0\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xC1\xAC\xBD\xD3!";  // 没有连接服务器，请重新连接!
const char kBadDates[] = "\xC6\xF0\xCA\xBC\xD6\xD5\xD6\xB9\xC8\xD5\xC6\xDA\xB2\xBB\xB6\xD4";  // 起始终止日期不对
const char kNoTree[] = "\xC3\xBB\xD3\xD0\xD1\xA1\xD6\xD0\xD2\xAA\xCF\xC2\xD4\xD8\xB5\xC4\xCF\xEE,\xCD\xAC\xCA\xB1\xC8\xB7\xC8\xCF\xCA\xC7\xB7\xF1\xC1\xAC\xBD\xD3\xB5\xBD\xB7\xFE\xCE\xF1\xC6\xF7!";  // 没有选中要下载的项,同时确认是否连接到服务器!
const char kNothingChecked[] = "\xC3\xBB\xD3\xD0\xD1\xA1\xD6\xD0\xD2\xAA\xCF\xC2\xD4\xD8\xB5\xC4\xCF\xEE!";  // 没有选中要下载的项!
const char kUserStopped[] = "\xD3\xC3\xBB\xA7\xD6\xD5\xD6\xB9";  // 用户终止
const char kHideMain[] = "\xD2\xFE\xB2\xD8\xB1\xB3\xBA\xF3\xB4\xB0\xBF\xDA";  // 隐藏背后窗口
const char kShowMain[] = "\xCF\xD4\xCA\xBE\xB1\xB3\xBA\xF3\xB4\xB0\xBF\xDA";  // 显示背后窗口

CString DownloadCodeOf(const StockKey& key) {
  // The seventh byte stays 0 and ends the text, as the six code characters may fill their field.
  char code[7] = {};
  std::memcpy(code, key.m_szCode, 6);
  CString text(code);
  text.TrimRight();
  return text;
}

// A code of zeros or blanks marks an entry for a whole market, as OnAnswer makes them; OnStart
// then counts the market's securities instead of one.
bool IsEmptyCode(const StockKey& key) {
  for (char c : key.m_szCode)
    if (c != 0 && c != ' ') return false;
  return true;
}

// Gives a decimal date: 5 March 2024 becomes 20240305.
DWORD DayOf(const CTime& t) { return static_cast<DWORD>(t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay()); }

DWORD MinuteDayOf(const CTime& t) {
  struct tm parts {};
  parts.tm_year = t.GetYear() - 1900;
  parts.tm_mon = t.GetMonth() - 1;
  parts.tm_mday = t.GetDay();
  // Division and multiplication clear the last four decimal digits, the time of day: 123456789
  // would become 123450000. tm counts years from 1900 and months from 0, hence the subtractions
  // above.
  return PackMinuteTime(&parts) / 10000 * 10000;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDataDownload, CQevBaseDialog)
  ON_BN_CLICKED(IDC_DOWNLOAD_START, OnStart)
  ON_CBN_SELCHANGE(IDC_DOWNLOAD_TYPE, OnTypeChange)
  ON_BN_CLICKED(IDC_DOWNLOAD_ALL, OnAllClicked)
  ON_BN_CLICKED(IDC_DOWNLOAD_CLOSE_MAIN, OnCloseMainClicked)
  ON_BN_CLICKED(IDC_DOWNLOAD_COMM_SETTINGS, OnCommSettings)
  ON_BN_CLICKED(IDC_DOWNLOAD_RECONNECT, OnReconnect)
  ON_BN_CLICKED(IDC_DOWNLOAD_ADD, OnAddSecurityButton)
  ON_BN_CLICKED(IDC_DOWNLOAD_NEW, OnNewDownload)
  ON_BN_CLICKED(IDC_DOWNLOAD_HIDE_MAIN, OnHideMain)
  ON_REGISTERED_MESSAGE(s_nMsgCommData, OnCommNotify)
  ON_REGISTERED_MESSAGE(s_nMsgDownloadDragData, OnAddSecurity)
END_MESSAGE_MAP()

CDataDownload::CDataDownload(CWnd* pParent) : CQevBaseDialog(IDD_DATA_DOWNLOAD, pParent) { ++g_nOpenDownloads; }

CDataDownload::~CDataDownload() {
  // The correction dialog calls back into this one: it goes first.
  if (m_pModifyDialog && ::IsWindow(m_pModifyDialog->GetSafeHwnd())) m_pModifyDialog->DestroyWindow();
  for (StockKey* pKey : m_Keys) delete pKey;
  // OnCancel clears m_bCounted when it lowers the count, so a closed dialog is not subtracted
  // twice.
  if (m_bCounted) --g_nOpenDownloads;
}

int CDataDownload::GetOpenCount() { return g_nOpenDownloads.load(); }
BOOL& CDataDownload::CloseMainWhenDone() { return g_bCloseMainWhenDone; }

BOOL CDataDownload::CreateModeless() {
  // Without a parent of its own the window belongs to the program's main window, as a dialog
  // of a thread without a main window of its own does: it stays in front of the main window
  // and of the pages, and its "隐藏背后窗口" hides the window behind it.
  const HWND hMain = GetDownloadMainWindow();
  CWnd* pOwner = m_pParentWnd ? m_pParentWnd : hMain && ::IsWindow(hMain) ? CWnd::FromHandle(hMain) : nullptr;
  // Create runs OnInitDialog before it returns, so the controls are filled and the connections
  // started before the window is shown.
  if (!Create(IDD_DATA_DOWNLOAD, pOwner)) return FALSE;
  AnimateShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDataDownload::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_Tree.SubclassDlgItem(IDC_DOWNLOAD_TREE, this);
  m_TypeList.SubclassDlgItem(IDC_DOWNLOAD_TYPE, this);
  m_From.SubclassDlgItem(IDC_DOWNLOAD_FROM, this);
  m_To.SubclassDlgItem(IDC_DOWNLOAD_TO, this);
  m_Progress.SubclassDlgItem(IDC_DOWNLOAD_PROGRESS, this);
  // The item data carries the kind, so the other methods work with values instead of list
  // positions.
  const struct {
    const char* text;
    int value;
  } types[] = {{"1\xB7\xD6\xD6\xD3\xCA\xFD\xBE\xDD", TYPE_MIN1}, {"5\xB7\xD6\xD6\xD3\xCA\xFD\xBE\xDD", TYPE_MIN5}, {"\xC8\xD5\xCF\xDF", TYPE_DAY},  // 1分钟数据 5分钟数据 日线
               {"\xD0\xDE\xB8\xC4""1\xB7\xD6\xD6\xD3\xCA\xFD\xBE\xDD", DOWNLOAD_OP_MODIFY_MIN1}, {"\xD0\xDE\xB8\xC4""5\xB7\xD6\xD6\xD3\xCA\xFD\xBE\xDD", DOWNLOAD_OP_MODIFY_MIN5}, {"\xD0\xDE\xB8\xC4\xC8\xD5\xCF\xDF", DOWNLOAD_OP_MODIFY_DAY}};  // 修改1分钟数据 修改5分钟数据 修改日线
  for (const auto& t : types) m_TypeList.SetItemData(m_TypeList.AddString(t.text), static_cast<DWORD_PTR>(t.value));
  // Selects by position: the third entry is the daily data as long as the list keeps the order of
  // insertion.
  m_TypeList.SetCurSel(2);
  const BOOL bAll = IsDlgButtonChecked(IDC_DOWNLOAD_ALL);
  m_From.EnableWindow(!bAll);
  m_To.EnableWindow(!bAll);
  CheckDlgButton(IDC_DOWNLOAD_CLOSE_MAIN, g_bCloseMainWhenDone ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* pPath = GetDlgItem(IDC_DOWNLOAD_DATA_PATH)) pPath->ShowWindow(SW_HIDE);

  // The quote connection, and the other markets' connections as far as they are on.
  m_Manager.StartConnections(m_hWnd, s_nMsgCommData, TRUE, FALSE, TRUE, TRUE, TRUE, TRUE, FALSE, nullptr);
  // The caption and the connection both take their address from m_Server, so the record is read
  // first.
  ReadDownloadServerRecord(&m_Server);
  SetCaptionFromServer();
  ConnectServer();
  return TRUE;
}

void CDataDownload::SetCaptionFromServer() {
  CString strCaption;
  strCaption.Format(kCaption, m_Server.szAddress, static_cast<int>(m_Server.wPort));
  SetWindowText(strCaption);
}

void CDataDownload::ConnectServer() {
  // The number of enabled markets serves as the id of the download connection; each GetConnection
  // lookup here uses the same id, so they must change together.
  m_Manager.ConnectServer(GetEnabledMarketCount(), FALSE, &m_Server, DOWNLOAD_CONNECT_FLAG);
}

void CDataDownload::SetStatus(LPCSTR pszText) { SetDlgItemText(IDC_DOWNLOAD_STATUS, pszText); }
void CDataDownload::SetCounter(LPCSTR pszText) { SetDlgItemText(IDC_DOWNLOAD_COUNTER, pszText); }

void CDataDownload::EnableControls(BOOL bOn) {
  m_Tree.EnableWindow(bOn);
  m_TypeList.EnableWindow(bOn);
  if (CWnd* pAll = GetDlgItem(IDC_DOWNLOAD_ALL)) pAll->EnableWindow(bOn);
  m_From.EnableWindow(bOn);
  m_To.EnableWindow(bOn);
  const int nValue = SelectedItemValue();
  // For the three download kinds this overrides bOn: the box for the whole range stays enabled and
  // the date fields follow it. EnableControls(FALSE) therefore locks the tree and the type list,
  // but not these fields.
  if (nValue == TYPE_MIN1 || nValue == TYPE_MIN5 || nValue == TYPE_DAY) {
    if (CWnd* pAll = GetDlgItem(IDC_DOWNLOAD_ALL)) pAll->EnableWindow(TRUE);
    const BOOL bDates = !IsDlgButtonChecked(IDC_DOWNLOAD_ALL);
    m_From.EnableWindow(bDates);
    m_To.EnableWindow(bDates);
  }
}

int CDataDownload::SelectedItemValue() {
  const int nSel = m_TypeList.GetCurSel();
  // Without a selection the result is -1, which OnStart refuses together with 0.
  return nSel < 0 ? -1 : static_cast<int>(m_TypeList.GetItemData(nSel));
}

void CDataDownload::SendMarketListRequest() {
  CCommConnection* pConnection = m_Manager.GetConnection(GetEnabledMarketCount());
  if (pConnection == nullptr) return;
  const std::vector<BYTE> request = BuildMarketListRequest(static_cast<INT32>(reinterpret_cast<INT_PTR>(this)));
  pConnection->SendData(request.data(), static_cast<int>(request.size()));
}

bool CDataDownload::IsDownloadConnection(const CommNotify* pNotify) {
  CCommConnection* pConnection = m_Manager.GetConnection(GetEnabledMarketCount());
  if (pConnection == nullptr) return false;
  // A failed start may have given its handle back already.
  return pNotify->handle == pConnection->GetHandle() ||
         (pNotify->kind == COMM_FAILED && pConnection->GetHandle() == nullptr);
}

LRESULT CDataDownload::OnCommNotify(WPARAM wParam, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<CommNotify*>(lParam);
  if (wParam != 0 || pNotify == nullptr) return 0;
  // The status line and the list follow the download connection only: the other markets'
  // connections start on their own timers later, and their notices would put the line back
  // to "trying to connect" under a filled list, or ask for the list a second time.
  const bool bOwnState = pNotify->kind == COMM_RECEIVED || pNotify->kind == COMM_SENT ||
                         pNotify->kind == 0x200 || IsDownloadConnection(pNotify);
  if (!bOwnState) return pNotify->kind == COMM_CONNECTED ? 1 : 0;
  CString strText;
  if (GetConnectionNoticeText(pNotify, strText)) {
    SetStatus(strText);
    return 0;
  }
  switch (pNotify->kind) {
    case COMM_CONNECTED:
      // A missing root means that no list has arrived. After StopRequest the tree is still there,
      // so the new connection does not ask again and the user's check marks survive; OnReconnect
      // empties the tree first and so gets a fresh list.
      if (m_hRoot == nullptr) {
        SetStatus(kAskingList);
        SendMarketListRequest();
      }
      return 1;
    case COMM_RECEIVED: {
      CString strCounter;
      strCounter.Format("%i / %i", static_cast<int>(pNotify->done), static_cast<int>(pNotify->total));
      SetCounter(strCounter);
      // Partial notices just move the counter; the answer is evaluated when it is complete and has
      // data.
      if (pNotify->code != COMM_COMPLETE || pNotify->data == nullptr) break;
      std::vector<BYTE> inflated;
      int nLength = 0;
      if (const BYTE* pData = GetAnswerBytes(pNotify, inflated, nLength)) OnAnswer(pData, nLength);
      break;
    }
    case 0x200:
      return PumpDownloadThreadIdle();
    default:
      break;
  }
  return 0;
}

void CDataDownload::OnAnswer(const BYTE* pData, int nLength) {
  // The least length covers a whole RequestHeader, so the type word and the key read below lie
  // within the answer.
  if (pData == nullptr || nLength < static_cast<int>(sizeof(RequestHeader))) return;
  const size_t len = static_cast<size_t>(nLength);
  const WORD wType = static_cast<WORD>(pData[0] | pData[1] << 8);
  if (wType == REQ_SERVER_NOTICE) {
    const std::string text = ReadServerNoticeText(pData, len);
    if (!text.empty()) ShowDownloadNotice(this, text.c_str());
    return;
  }
  if (wType != REQ_DATA_DOWNLOAD) return;
  switch (GetDownloadSubCode(pData, len)) {
    case DOWNLOAD_ANSWER_MARKETS: {
      std::vector<DownloadMarketEntry> entries;
      if (!ReadDownloadMarketList(pData, len, entries)) return;
      m_hRoot = m_Tree.InsertItem(kAllMarkets, TVI_ROOT, TVI_LAST);
      for (const DownloadMarketEntry& entry : entries) {
        // The code stays zero, which makes the key stand for the whole market. m_Keys owns the key
        // and the tree item borrows the pointer.
        auto* pKey = new StockKey{};
        pKey->m_wMarketType = entry.m_wMarketType;
        m_Keys.push_back(pKey);
        HTREEITEM hItem = m_Tree.InsertItem(entry.m_szName, m_hRoot, TVI_LAST);
        m_Tree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pKey));
      }
      m_Tree.Expand(m_hRoot, TVE_EXPAND);
      SetStatus("");
      break;
    }
    case DOWNLOAD_ANSWER_REPLACE:
    case DOWNLOAD_ANSWER_MERGE: {
      // The old count is shown and then raised, so the first answer sets 0; DOWNLOAD_ANSWER_DONE
      // moves the bar to the end.
      m_Progress.SetPos(m_nAnswers++);
      SaveKLines(pData, nLength, GetDownloadSubCode(pData, len) == DOWNLOAD_ANSWER_MERGE);
      break;
    }
    case DOWNLOAD_ANSWER_DELETED: {
      m_Progress.SetPos(m_nAnswers++);
      StockKey key;
      std::memcpy(&key, pData + offsetof(RequestHeader, m_Key), sizeof key);
      SetStatus(CString(kDeleting) + DownloadCodeOf(key));
      break;
    }
    case DOWNLOAD_ANSWER_DONE:
      if (IsDlgButtonChecked(IDC_DOWNLOAD_AUTO_CLOSE)) {
        // OnCancel takes the window down, so the controls must not be touched afterwards.
        OnCancel();
        return;
      }
      SetDlgItemText(IDC_DOWNLOAD_START, kStart);
      SetStatus(kDownloadDone);
      SetCounter("");
      m_Progress.SetPos(m_nSecurities);
      EnableControls(TRUE);
      break;
    default:
      break;
  }
}

void CDataDownload::SaveKLines(const BYTE* pData, int nLength, BOOL bMerge) {
  DownloadKLineAnswer answer;
  if (!ReadDownloadKLineAnswer(pData, static_cast<size_t>(nLength), answer)) return;
  const CString strPath = SaveDownloadedKLines(answer, bMerge);
  if (strPath.IsEmpty()) return;
  SetStatus(strPath);
  SetCounter(DownloadCodeOf(answer.m_Key));
}

void CDataDownload::OnStart() {
  CString strButton;
  GetDlgItemText(IDC_DOWNLOAD_START, strButton);
  if (strButton.CompareNoCase(kStop) == 0) {
    StopRequest();
    return;
  }
  CCommConnection* pConnection = m_Manager.GetConnection(GetEnabledMarketCount());
  if (pConnection == nullptr) {
    SetStatus(kNoConnection);
    return;
  }
  if (!pConnection->IsConnected()) {
    SetStatus(kNotConnected);
    return;
  }
  m_Progress.SetPos(0);
  const int nValue = SelectedItemValue();
  if (nValue <= 0) {
    m_TypeList.SetFocus();
    return;
  }
  if (IsModifyKind(nValue)) {
    // Corrections are sent from their own dialog, one record at a time.
    OnTypeChange();
    return;
  }
  DownloadRequestSpec spec;
  spec.m_lRequester = static_cast<INT32>(reinterpret_cast<INT_PTR>(this));
  spec.m_wOperation = DOWNLOAD_OP_KLINES;
  spec.m_dwPeriod = nValue == TYPE_MIN1 ? KLINE_DATA_MIN1 : nValue == TYPE_MIN5 ? KLINE_DATA_MIN5 : KLINE_DATA_DAY;
  if (IsDlgButtonChecked(IDC_DOWNLOAD_ALL)) {
    spec.m_dwStart = spec.m_dwEnd = DOWNLOAD_RANGE_ALL;
  } else {
    CTime from, to;
    m_From.GetTime(from);
    m_To.GetTime(to);
    if (nValue == TYPE_DAY) {
      spec.m_dwStart = DayOf(from);
      spec.m_dwEnd = DayOf(to);
    } else {
      spec.m_dwStart = MinuteDayOf(from);
      // 2400 lies above 2359, the last minute of a day, so the end date is covered in full.
      spec.m_dwEnd = MinuteDayOf(to) + 2400;
    }
    // Packed minute times pass 2^31: the range compares unsigned.
    if (spec.m_dwEnd < spec.m_dwStart) {
      AfxMessageBox(kBadDates, MB_OK | MB_ICONWARNING);
      m_From.SetFocus();
      return;
    }
  }
  if (m_hRoot == nullptr) {
    SetStatus(kNoTree);
    m_Tree.SetFocus();
    return;
  }
  // Reads the check marks of the root's children; the root's own mark is not consulted. The keys
  // are copied into the request, so the tree may change afterwards.
  for (HTREEITEM hItem = m_Tree.GetChildItem(m_hRoot); hItem != nullptr; hItem = m_Tree.GetNextSiblingItem(hItem))
    if (m_Tree.GetCheck(hItem))
      if (auto* pKey = reinterpret_cast<StockKey*>(m_Tree.GetItemData(hItem))) spec.m_Keys.push_back(*pKey);
  if (spec.m_Keys.empty()) {
    SetStatus(kNothingChecked);
    m_Tree.SetFocus();
    return;
  }
  CString strPassword;
  GetDlgItemText(IDC_DOWNLOAD_PASSWORD, strPassword);
  // strtol gives 0 for an empty field or text without leading digits.
  m_nPassword = static_cast<INT32>(std::strtol(strPassword, nullptr, 10));
  spec.m_lPassword = m_nPassword;
  spec.m_cFlags = static_cast<BYTE>(DOWNLOAD_FLAGS_ALWAYS | (m_bNoTodaySupplement ? DOWNLOAD_FLAGS_NO_TODAY : 0));
  m_wOperation = spec.m_wOperation;
  m_nPeriod = static_cast<INT32>(spec.m_dwPeriod);
  m_dwStart = spec.m_dwStart;
  m_dwEnd = spec.m_dwEnd;

  // Estimates the number of answers for the progress bar: a key with a code counts 1, a market key
  // as many as the market has securities. Two single securities and a market of 1,500 give 1,502.
  // The mask clears the low four bits for the lookup, so 0x1101 asks for 0x1100.
  int nCount = 0;
  for (const StockKey& key : spec.m_Keys) {
    if (!IsEmptyCode(key)) {
      ++nCount;
    } else if (MarketInfo* pMarket = GetMarketInfo(static_cast<WORD>(key.m_wMarketType & 0xFFF0))) {
      nCount += pMarket->GetStockCount();
    }
  }
  m_nSecurities = nCount;
  m_nAnswers = 0;
  // SetRange takes 16-bit limits, so 40,000 securities give a range up to 32,767 rather than a
  // negative one.
  m_Progress.SetRange(0, static_cast<short>(nCount > 0x7FFF ? 0x7FFF : nCount));
  m_Progress.SetPos(0);

  const std::vector<BYTE> request = BuildDownloadRequest(spec);
  pConnection->SendData(request.data(), static_cast<int>(request.size()));
  SetDlgItemText(IDC_DOWNLOAD_START, kStop);
  EnableControls(FALSE);
}

void CDataDownload::StopRequest() {
  // No stop message goes out: the connection is given up and built again, which ends the running
  // request. The tree keeps its entries.
  m_Manager.ToggleConnection(-1, nullptr);
  ConnectServer();
  SetDlgItemText(IDC_DOWNLOAD_START, kStart);
  SetStatus(kUserStopped);
  SetCounter("");
  EnableControls(TRUE);
}

void CDataDownload::OnTypeChange() {
  EnableControls(TRUE);
  const int nValue = SelectedItemValue();
  if (!IsModifyKind(nValue)) return;
  // An existing correction dialog is reused and switched to the chosen kind; a second one is not
  // made.
  if (m_pModifyDialog) {
    m_pModifyDialog->m_nKind = nValue;
    m_pModifyDialog->ShowWindow(SW_SHOW);
    return;
  }
  // The result of new is not kept here; the dialog receives the address of m_pModifyDialog, which
  // the test above and the destructor rely on.
  new CUpdatePanHouData(this, this, &m_pModifyDialog, nValue);
}

// Returns 1 once the request has been handed to the connection, which says nothing about the
// server's answer; 0 stands for no connection, a declined question or a request that came back
// empty from BuildModifyRequest.
int CDataDownload::ModifyServerData(int nKind, const StockKey& key, const KLineRecord* pRecords, int nCount) {
  CCommConnection* pConnection = m_Manager.GetConnection(GetEnabledMarketCount());
  if (pConnection == nullptr || !pConnection->IsConnected()) {
    SetStatus(pConnection == nullptr ? kNoConnection : kNotConnected);
    return 0;
  }
  // MB_DEFBUTTON2 makes No the default, so a hasty Enter does not change the server's data.
  if (AfxMessageBox("\xC4\xFA\xD6\xB4\xD0\xD0\xC1\xCB\xD0\xDE\xB8\xC4\xB7\xFE\xCE\xF1\xC6\xF7\xCA\xFD\xBE\xDD\xB5\xC4\xB2\xD9\xD7\xF7\xA3\xAC\xC8\xB7\xC8\xCF\xCA\xC7\xB7\xF1\xBC\xCC\xD0\xF8?", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) != IDYES)  // 您执行了修改服务器数据的操作，确认是否继续?
    return 0;
  // m_nPassword is set by OnStart, which need not have run, so the field is read again.
  CString strPassword;
  GetDlgItemText(IDC_DOWNLOAD_PASSWORD, strPassword);
  const std::vector<BYTE> request =
      BuildModifyRequest(static_cast<INT32>(reinterpret_cast<INT_PTR>(this)), static_cast<WORD>(nKind), key, pRecords,
                         nCount, static_cast<INT32>(std::strtol(strPassword, nullptr, 10)));
  if (request.empty()) return 0;
  pConnection->SendData(request.data(), static_cast<int>(request.size()));
  return 1;
}

BOOL CDataDownload::OfferKeyToWizard(CWnd* pDialog, const MSG* pMsg) { return OpenKeyboardWizard(pDialog, pMsg); }

void CDataDownload::OnAllClicked() {
  const BOOL bDates = !IsDlgButtonChecked(IDC_DOWNLOAD_ALL);
  m_From.EnableWindow(bDates);
  m_To.EnableWindow(bDates);
}

void CDataDownload::OnCloseMainClicked() { g_bCloseMainWhenDone = IsDlgButtonChecked(IDC_DOWNLOAD_CLOSE_MAIN); }

void CDataDownload::OnCommSettings() {
  m_Manager.ToggleConnection(-1, nullptr);
  // The library's settings window for the program's connection of the same id.
  if (CCommConnection* pConnection = GetCommDataManager()->GetConnection(GetEnabledMarketCount()))
    pConnection->OpenSettings(2, m_hWnd);
  // Changed settings reach m_Server here, while the caption keeps the old address until
  // OnReconnect.
  ReadDownloadServerRecord(&m_Server);
}

void CDataDownload::ClearTree() {
  // The items go before the keys they point to. The root is reset so that the next connection asks
  // for the list.
  m_Tree.DeleteAllItems();
  for (StockKey* pKey : m_Keys) delete pKey;
  m_Keys.clear();
  m_hRoot = nullptr;
}

void CDataDownload::OnReconnect() {
  // Must come before ConnectServer, since OnCommNotify asks for the list while m_hRoot is null.
  ClearTree();
  m_Manager.ToggleConnection(-1, nullptr);
  SetCaptionFromServer();
  ConnectServer();
  EnableControls(TRUE);
  SetDlgItemText(IDC_DOWNLOAD_START, kStart);
}

void CDataDownload::OnAddSecurityButton() {
  // A made-up WM_CHAR without a character opens the wizard as if the user had typed in the tree.
  MSG msg{};
  msg.hwnd = m_Tree.m_hWnd;
  msg.message = WM_CHAR;
  OpenKeyboardWizard(this, &msg);
}

void CDataDownload::OnNewDownload() { StartDataDownloadThread(new CDataDownload(nullptr)); }

void CDataDownload::OnHideMain() {
  const HWND hMain = GetDownloadMainWindow();
  if (hMain == nullptr || !::IsWindow(hMain)) return;
  // Read before the switch: the old state decides both the command and the caption, which names
  // what the next click does.
  const BOOL bVisible = ::IsWindowVisible(hMain);
  ::ShowWindow(hMain, bVisible ? SW_HIDE : SW_SHOW);
  SetDlgItemText(IDC_DOWNLOAD_HIDE_MAIN, bVisible ? kShowMain : kHideMain);
}

BOOL CDataDownload::PreTranslateMessage(MSG* pMsg) {
  // Keys typed in the tree are offered to the wizard first. A blank as WM_CHAR is excepted and
  // goes on to the tree; keys the wizard does not take also pass on.
  if (pMsg->hwnd == m_Tree.m_hWnd && pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x109 &&
      !(pMsg->message == WM_CHAR && pMsg->wParam == ' ') && OpenKeyboardWizard(this, pMsg))
    return TRUE;
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

LRESULT CDataDownload::OnAddSecurity(WPARAM wParam, LPARAM lParam) {
  // Drops messages that this dialog sent itself, and those that come before the market list, when
  // there is no root to insert under.
  if (m_hRoot == nullptr || wParam == reinterpret_cast<WPARAM>(this) || wParam == DRAG_SENDER_IGNORED ||
      lParam == 0)
    return 0;
  StockRecord* pRecord = FindChosenStock(reinterpret_cast<const DragData*>(lParam));
  if (pRecord == nullptr) return 0;
  StockKey key;
  key.SetFromRecord(pRecord);
  for (HTREEITEM hItem = m_Tree.GetChildItem(m_hRoot); hItem != nullptr; hItem = m_Tree.GetNextSiblingItem(hItem)) {
    const auto* pKey = reinterpret_cast<const StockKey*>(m_Tree.GetItemData(hItem));
    if (pKey != nullptr && *pKey == key) return 0;
  }
  auto* pKey = new StockKey(key);
  m_Keys.push_back(pKey);
  HTREEITEM hItem = m_Tree.InsertItem(DownloadCodeOf(key), m_hRoot, TVI_LAST);
  m_Tree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pKey));
  // Checked at once, so the next start includes it.
  m_Tree.SetCheck(hItem, TRUE);
  m_Tree.Expand(m_hRoot, TVE_EXPAND);
  return 0;
}

void CDataDownload::OnCancel() {
  if (m_bCounted) {
    m_bCounted = FALSE;
    // The last open dialog closes the main window if that was chosen. The message is posted, so
    // this call does not wait for it.
    if (--g_nOpenDownloads == 0 && g_bCloseMainWhenDone) {
      const HWND hMain = GetDownloadMainWindow();
      if (hMain != nullptr && ::IsWindow(hMain)) ::PostMessage(hMain, WM_CLOSE, 0, 0);
    }
  }
  for (StockKey* pKey : m_Keys) delete pKey;
  // Emptying the list keeps the destructor from deleting the same keys again.
  m_Keys.clear();
  m_Manager.ToggleConnection(-1, nullptr);
  if (IsModeless()) CQevBaseDialog::OnCancel();
  else DestroyWindow();
}

void CDataDownload::OnPostNcDestroyHook() {}
