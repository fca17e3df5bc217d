/*
 * Edits the price bars of a chart in a modeless dialog. Select copies one bar into the boxes and
 * remembers where it came from; Apply checks that the chart still shows the same data, then hands
 * it a changed copy of the whole list. Loading, saving, deleting and uploading work for
 * one-minute, five-minute and daily bars only, which PeriodFolder decides. The free functions
 * build the packets that OnUpload sends, the upload data first and the block request around it.
 */
#include "datastore/dialogs/DlgDataMaintain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "controls/dialogs/QevFileDialogBase.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/base/Folders.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/info/FileBytes.h"
#include "datastore/download/DownloadServerRecord.h"
#include "datastore/files/KLineFileLock.h"
#include "core/tables/KLineRecord.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/files/MonthContractKey.h"
#include "datastore/res/DataMaintainIds.h"

namespace {

// The number is known only at run time, so the message map refers to this variable.
const UINT s_nMsgCompileData = ::RegisterWindowMessage("Compile Data");

enum { APPLY_MODIFY = 0, APPLY_INSERT = 1, APPLY_DELETE = 2 };
enum { PERIOD_MIN1 = 1, PERIOD_MIN5 = 2, PERIOD_DAY = 6 };
constexpr UINT kPathLoadSave = 21;

const char kFilter[] = "\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE (*.day;*.min;*.nmn)|*.day;*.min;*.nmn|"
                       "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)|*.*||";  // 数据文件, 所有文件
// The first four entries must stay in the order open, high, low, close, because Select fills them
// by index from its price array.
const int kValueBoxes[] = {IDC_MAINTAIN_OPEN, IDC_MAINTAIN_HIGH, IDC_MAINTAIN_LOW, IDC_MAINTAIN_CLOSE,
                           IDC_MAINTAIN_VOLUME, IDC_MAINTAIN_AMOUNT};
const int kSelectionButtons[] = {IDC_MAINTAIN_MODIFY, IDC_MAINTAIN_INSERT, IDC_MAINTAIN_DELETE};

// Prices are stored as whole numbers scaled by the unit: 1234 with unit 100 and two decimals gives
// "12.34". A leading sign is cut off. The unit must not be zero.
CString PriceText(INT32 lValue, int nUnit, int nDecimals) {
  CString text;
  text.Format("%.*f", nDecimals, double(lValue) / nUnit);
  if (text[0] == '-' || text[0] == '+') text = text.Mid(1);
  return text;
}

// The year, month, day, hour and minute of a packed minute time, or false.
bool SplitMinute(DWORD dwTime, struct tm& parts) {
  // Both steps can fail: decoding gives -1 and localtime_r gives null. The parts are in the
  // machine's local time.
  const time_t t = DecodePackedTime(dwTime);
  return t != time_t(-1) && localtime_r(&t, &parts) != nullptr;
}

}  // namespace

// Puts a request header in front of the data and pads the packet with zeros. Null or empty data
// gives an empty packet, which SendBlockRequest takes as failure.
std::vector<BYTE> BuildBlockRequest(WORD wType, const void* pData, int nLength, WORD wOption) {
  std::vector<BYTE> packet;
  if (nLength <= 0 || !pData) return packet;
  RequestHeader head{};
  head.m_wType = wType;
  head.m_lRequester = nLength;  // this request carries its data length where others keep the requester
  head.m_nCount = SHORT(-1);    // 0xFFFF
  head.m_wOption = wOption;
  // Rounds the size up to a multiple of 8: a total of 30 bytes becomes 32, while 32 stays 32. The
  // header keeps the unpadded data length.
  packet.resize((sizeof head + size_t(nLength) + 7) / 8 * 8, 0);
  memcpy(packet.data(), &head, sizeof head);
  memcpy(packet.data() + sizeof head, pData, size_t(nLength));
  return packet;
}

BOOL SendBlockRequest(WORD wType, const void* pData, int nLength, WORD wOption) {
  const std::vector<BYTE> packet = BuildBlockRequest(wType, pData, nLength, wOption);
  if (packet.empty()) return FALSE;
  // The number of enabled markets serves as the connection's index here, as it does in OnUpload.
  CCommConnection* pConnection = GetCommDataManager()->GetConnection(GetEnabledMarketCount());
  return pConnection && pConnection->SendData(packet.data(), int(packet.size())) > 0;
}

// Bytes 0 to 7 stay zero, the count is at 8, the data type at 10, the key at 12 and the records
// start at 20. The key must therefore fit into 8 bytes.
std::vector<BYTE> BuildKLineUpload(const StockKey& key, WORD wDataType, const KLineRecord* pRecords, int nCount) {
  // A count that does not fit drops the records altogether: 70000 is sent as 0, not as the 4464
  // that cutting it to 16 bits would give.
  if (nCount < 0 || nCount > 0xFFFF) nCount = 0;  // the count field holds 16 bits
  std::vector<BYTE> data(20 + size_t(nCount) * sizeof(KLineRecord), 0);
  const WORD wCount = WORD(nCount);
  memcpy(&data[8], &wCount, 2);
  memcpy(&data[10], &wDataType, 2);
  memcpy(&data[12], &key, sizeof key);
  if (nCount) memcpy(&data[20], pRecords, size_t(nCount) * sizeof(KLineRecord));
  return data;
}

BEGIN_MESSAGE_MAP(CDlgDataMaintain, CQevBaseDialog)
  ON_BN_CLICKED(IDC_MAINTAIN_MODIFY, OnModify)
  ON_BN_CLICKED(IDC_MAINTAIN_INSERT, OnInsert)
  ON_BN_CLICKED(IDC_MAINTAIN_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_MAINTAIN_LOAD, OnLoad)
  ON_BN_CLICKED(IDC_MAINTAIN_SAVE, OnSave)
  ON_BN_CLICKED(IDC_MAINTAIN_DELETE_ALL, OnDeleteAll)
  ON_BN_CLICKED(IDC_MAINTAIN_UPLOAD, OnUpload)
  ON_EN_CHANGE(IDC_MAINTAIN_OPEN, OnValueChange)
  ON_EN_CHANGE(IDC_MAINTAIN_HIGH, OnValueChange)
  ON_EN_CHANGE(IDC_MAINTAIN_LOW, OnValueChange)
  ON_EN_CHANGE(IDC_MAINTAIN_CLOSE, OnValueChange)
  ON_EN_CHANGE(IDC_MAINTAIN_VOLUME, OnValueChange)
  ON_EN_CHANGE(IDC_MAINTAIN_AMOUNT, OnValueChange)
  ON_REGISTERED_MESSAGE(s_nMsgCompileData, OnCompileData)
END_MESSAGE_MAP()

CDlgDataMaintain::CDlgDataMaintain(CMaintainChart* pChart, CWnd* pParent, CDlgDataMaintain** ppOwner)
    : CQevBaseDialog(IDD_DATA_MAINTAIN, pParent), m_pChart(pChart) {
  SetOwnerReference(ppOwner);
  // The owner's pointer is set before Create, because Create runs OnInitDialog before it returns.
  if (ppOwner) *ppOwner = this;
  if (Create(IDD_DATA_MAINTAIN, pParent)) AnimateShowWindow(SW_SHOW);
}

BOOL CDlgDataMaintain::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  ClearSelection();
  return TRUE;
}

void CDlgDataMaintain::OnValueChange() {
  // Setting a box from code raises EN_CHANGE as well, so m_bFilling separates that from typing by
  // the user.
  if (!m_bFilling) m_bChanged = TRUE;
}

// A zero lParam closes the dialog. Otherwise the dialog follows the chart that sent the notice and
// selects the bar at its cursor again, discarding edits that were not applied.
LRESULT CDlgDataMaintain::OnCompileData(WPARAM, LPARAM lParam) {
  if (!lParam) {
    DestroyWindow();
    return 0;
  }
  // Unless the current chart recognises the notice as its own, lParam is read as the address of a
  // chart pointer, which must be valid during the call.
  if (!m_pChart || !m_pChart->IsOwnNotice(lParam)) m_pChart = *reinterpret_cast<CMaintainChart* const*>(lParam);
  m_bChanged = FALSE;
  Select(-1);
  return 0;
}

// An index of -1 stands for the chart's cursor. If there is no such bar, the boxes keep their text
// but m_nSelected becomes -1, which makes Apply do nothing.
void CDlgDataMaintain::Select(int nIndex) {
  if (!m_pChart) return;
  if (nIndex == -1) nIndex = m_pChart->GetCursorIndex();
  int nCount = 0;
  const KLineRecord* pBars = m_pChart->HasHolder() ? m_pChart->GetDisplayed(nCount) : nullptr;
  if (!pBars || nIndex < 0 || nIndex >= nCount) {
    m_nSelected = -1;
    return;
  }
  for (int nId : kSelectionButtons) GetDlgItem(nId)->EnableWindow(TRUE);
  m_nSelected = nIndex;
  // The address is kept only for comparison in Apply and is not read through later.
  m_pSelectedArray = pBars;
  m_SelectedKey = m_pChart->GetHolderKey();
  const KLineRecord& bar = pBars[nIndex];
  // A unit below 1 would make PriceText divide by zero or flip the sign.
  const int nUnit = std::max(1, GetPriceUnit(&m_SelectedKey));
  const int nDecimals = GetPriceDecimals(&m_SelectedKey);
  // Filling the boxes is not an edit of the user's.
  m_bFilling = TRUE;
  CString text;
  // The box shows the stored number, not a readable date, because Apply turns the text straight
  // back into m_dwTime. The readable form goes into the label below.
  text.Format("%06u", bar.m_dwTime);
  SetDlgItemText(IDC_MAINTAIN_DATE, text);
  const INT32 prices[] = {bar.m_lOpen, bar.m_lHigh, bar.m_lLow, bar.m_lClose};
  for (int i = 0; i < 4; ++i) SetDlgItemText(kValueBoxes[i], PriceText(prices[i], nUnit, nDecimals));
  // Taken as unsigned, so that volumes above 2147483647 do not show as negative.
  text.Format("%.0f", double(UINT32(bar.m_lVolume)));
  SetDlgItemText(IDC_MAINTAIN_VOLUME, text);
  // Amounts are stored in thousands: 250 is shown as 250000, and Apply scales the text by 0.001.
  text.Format("%.0f", double(bar.m_lAmount) * 1000);
  SetDlgItemText(IDC_MAINTAIN_AMOUNT, text);
  m_bFilling = FALSE;
  text.Empty();
  struct tm parts {};
  const int nPeriod = m_pChart->GetPeriod();
  if ((nPeriod == PERIOD_MIN1 || nPeriod == PERIOD_MIN5) && SplitMinute(bar.m_dwTime, parts)) {
    const int nYear = parts.tm_year + 1900;
    // %02d%02d年%02d月%02d日-%02d:%02d
    text.Format("%02d%02d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5-%02d:%02d", nYear / 100, nYear % 100, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min);
  } else if (nPeriod == PERIOD_DAY) {
    // A daily time is the decimal date: 20240315 splits into 20240315 / 10000 = 2024, 202403 % 100
    // = 3 and 20240315 % 100 = 15.
    const DWORD d = bar.m_dwTime;
    text.Format("%04u\xC4\xEA%02u\xD4\xC2%02u\xC8\xD5", d / 10000, d / 100 % 100, d % 100);  // 年 月 日
  }
  SetDlgItemText(IDC_MAINTAIN_LABEL, text);
}

// Empties the boxes under m_bFilling, so that this does not count as an edit, and disables the
// three edit buttons until Select finds a bar again.
void CDlgDataMaintain::ClearSelection() {
  m_nSelected = -1;
  m_bChanged = FALSE;
  m_pSelectedArray = nullptr;
  m_bFilling = TRUE;
  SetDlgItemText(IDC_MAINTAIN_DATE, "");
  for (int nId : kValueBoxes) SetDlgItemText(nId, "");
  m_bFilling = FALSE;
  SetDlgItemText(IDC_MAINTAIN_LABEL, "");
  for (int nId : kSelectionButtons) GetDlgItem(nId)->EnableWindow(FALSE);
}

void CDlgDataMaintain::OnModify() { Apply(APPLY_MODIFY); }
void CDlgDataMaintain::OnInsert() { Apply(APPLY_INSERT); }
void CDlgDataMaintain::OnDelete() { Apply(APPLY_DELETE); }

void CDlgDataMaintain::Apply(int nKind) {
  // Modifying and inserting need an edit made since the last clearing or notice. Deleting needs
  // only a selected bar.
  if (m_nSelected < 0 || (nKind != APPLY_DELETE && !m_bChanged) || !m_pChart || !m_pChart->HasHolder()) return;
  int nCount = 0;
  const KLineRecord* pBars = m_pChart->GetDisplayed(nCount);
  // The chart may have changed its array, security or length since Select. The index could then
  // mean a different bar, so nothing is changed.
  if (!pBars || pBars != m_pSelectedArray || !(m_pChart->GetHolderKey() == m_SelectedKey) || m_nSelected >= nCount)
    return;
  const int nUnit = std::max(1, GetPriceUnit(&m_SelectedKey));
  auto read = [this](int nId) {
    CString text;
    GetDlgItemText(nId, text);
    return atof(text);
  };
  // Zeroed first, so that fields without a box do not hold random values.
  KLineRecord bar{};
  CString date;
  GetDlgItemText(IDC_MAINTAIN_DATE, date);
  bar.m_dwTime = DWORD(strtoul(date, nullptr, 10));
  bar.m_lOpen = INT32(read(IDC_MAINTAIN_OPEN) * nUnit);
  bar.m_lHigh = INT32(read(IDC_MAINTAIN_HIGH) * nUnit);
  bar.m_lLow = INT32(read(IDC_MAINTAIN_LOW) * nUnit);
  bar.m_lClose = INT32(read(IDC_MAINTAIN_CLOSE) * nUnit);
  bar.m_lVolume = INT32(read(IDC_MAINTAIN_VOLUME));
  bar.m_lAmount = INT32(read(IDC_MAINTAIN_AMOUNT) * 0.001);

  // The chart's array is read-only here, so a copy is edited. Inserting puts the new bar before
  // the selected one: A B C with B selected becomes A X B C.
  std::vector<KLineRecord> bars(pBars, pBars + nCount);
  if (nKind == APPLY_MODIFY)
    bars[m_nSelected] = bar;
  else if (nKind == APPLY_INSERT)
    bars.insert(bars.begin() + m_nSelected, bar);
  else
    bars.erase(bars.begin() + m_nSelected);
  // The chart gets the complete new list, which is empty after its last bar is deleted. The old
  // index and array address no longer apply to it, so the selection is dropped.
  m_pChart->TakeRecords(bars.data(), int(bars.size()));
  ClearSelection();
}

// Also serves as the guard for a missing chart: after TRUE the callers use m_pChart without
// testing it. On FALSE both outputs are left as they were. The folder names end in a backslash, so
// a file name can follow directly.
BOOL CDlgDataMaintain::PeriodFolder(WORD& wType, CString& strFolder) const {
  switch (m_pChart ? m_pChart->GetPeriod() : 0) {
    case PERIOD_MIN1: wType = KLINE_DATA_MIN1, strFolder = "\xD2\xBB\xB7\xD6\xD6\xD3\\"; return TRUE;  // 一分钟
    case PERIOD_MIN5: wType = KLINE_DATA_MIN5, strFolder = "\xCE\xE5\xB7\xD6\xD6\xD3\\"; return TRUE;  // 五分钟
    case PERIOD_DAY: wType = KLINE_DATA_DAY, strFolder = "\xC8\xD5\xCF\xDF\\"; return TRUE;           // 日线
    default: return FALSE;
  }
}

// Saving, deleting and uploading need both the displayed and the valid array. The counts are not
// looked at, so an empty array passes if its pointer is not null.
BOOL CDlgDataMaintain::HasBothArrays() const {
  int nShown = 0, nValid = 0;
  return m_pChart && m_pChart->HasHolder() && m_pChart->GetDisplayed(nShown) && m_pChart->GetValid(nValid);
}

// Takes only the file name from the path in the data store and proposes it in the load and save
// folder, which is created if needed. Without a backslash ReverseFind gives -1, and Mid(0) then
// keeps the whole name.
CString CDlgDataMaintain::ProposedFile(const StockKey& key, WORD wType, const CString& strFolder) const {
  CString strStore;
  GetDataFilePath(strStore, &key, wType, DATA_PATH_NORMAL, CString(), nullptr);
  const CString strDir = GetPathOfType(kPathLoadSave) + strFolder;
  CreatePathFolders(strDir, TRUE);
  return strDir + strStore.Mid(strStore.ReverseFind('\\') + 1);
}

// Replaces the chart's records with those of a chosen file. All checks on the file and the
// security come before the first change to the chart, so a refused file leaves the chart as it
// was.
void CDlgDataMaintain::OnLoad() {
  WORD wType = 0;
  CString strFolder;
  if (!PeriodFolder(wType, strFolder)) {
    // 只有一分钟、五分钟、日线才能够装入！
    ::MessageBox(m_hWnd, "\xD6\xBB\xD3\xD0\xD2\xBB\xB7\xD6\xD6\xD3\xA1\xA2\xCE\xE5\xB7\xD6\xD6\xD3\xA1\xA2\xC8\xD5\xCF\xDF"
                         "\xB2\xC5\xC4\xDC\xB9\xBB\xD7\xB0\xC8\xEB\xA3\xA1",
                 AfxGetAppName(), MB_OK);
    return;
  }
  if (!m_pChart->HasHolder()) return;
  const StockKey key = m_pChart->GetHolderKey();
  CQevFileDialogBase dialog(TRUE, nullptr, ProposedFile(key, wType, strFolder), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            kFilter, this);
  if (dialog.DoModal() != IDOK) return;
  std::string bytes;
  if (!ReadFileBytes(dialog.GetPathName(), bytes)) {
    ::MessageBox(m_hWnd, "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xA1", AfxGetAppName(), MB_OK);  // 文件不存在！
    return;
  }
  if (bytes.empty()) return;
  // The file is a plain array of records without a header, so its length must be a whole number of
  // records.
  if (bytes.size() % sizeof(KLineRecord) != 0) {
    // 无效的文件格式！
    ::MessageBox(m_hWnd, "\xCE\xDE\xD0\xA7\xB5\xC4\xCE\xC4\xBC\xFE\xB8\xF1\xCA\xBD\xA3\xA1", AfxGetAppName(), MB_OK);
    return;
  }
  StockRecord* pStock = FindStockByCode(&key, FALSE);
  if (!pStock) {
    ::MessageBox(m_hWnd, "\xCE\xDE\xB4\xCB\xB4\xFA\xC2\xEB\xA3\xA1", AfxGetAppName(), MB_OK);  // 无此代码！
    return;
  }
  // The bytes are copied into real records, because a string's buffer is not meant to be read as
  // KLineRecord objects.
  std::vector<KLineRecord> records(bytes.size() / sizeof(KLineRecord));
  memcpy(records.data(), bytes.data(), bytes.size());
  m_pChart->SetSecurity(pStock);
  m_pChart->TakeRecords(records.data(), int(records.size()));
  m_pChart->SetRangeMarkers(0x0FFFFFFF, 0x7FFF);
  ClearSelection();
}

// Writes the chart's valid array, not the displayed one, to a file the user picks.
void CDlgDataMaintain::OnSave() {
  WORD wType = 0;
  CString strFolder;
  if (!PeriodFolder(wType, strFolder)) {
    // 只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！
    ::MessageBox(m_hWnd, "\xD6\xBB\xD3\xD0\xD2\xBB\xB7\xD6\xD6\xD3\xA1\xA2\xCE\xE5\xB7\xD6\xD6\xD3\xA1\xA2\xC8\xD5\xCF\xDF"
                         "\xB2\xC5\xC4\xDC\xB9\xBB\xB1\xA3\xB4\xE6\xA3\xAC\xC6\xE4\xCB\xFB\xD6\xDC\xC6\xDA\xD6\xBB\xCA\xC7"
                         "\xB2\xCE\xD5\xD5\xB2\xFA\xC9\xFA\xA3\xA1",
                 AfxGetAppName(), MB_OK);
    return;
  }
  if (!HasBothArrays()) return;
  StockKey key = m_pChart->GetHolderKey(), month{};
  // ReadKLineData looks up the month contract's file in the same way, so the proposed name matches
  // the one used for reading.
  if (GetMonthContractKey(&key, &month) == 1) key = month;
  CQevFileDialogBase dialog(FALSE, nullptr, ProposedFile(key, wType, strFolder), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            kFilter, this);
  if (dialog.DoModal() != IDOK) return;
  int nValid = 0;
  const KLineRecord* pValid = m_pChart->GetValid(nValid);
  // The old file stays whole until the new one is written in full (a full disk must not
  // leave a cut file behind that looks like the user's data).
  const CString strPath = dialog.GetPathName();
  BOOL bSaved = FALSE;
  {
    // The lock covers only the replacement. It is released before the error message, so other
    // writers do not wait for the user to close it.
    CKLineFileLock lock(strPath);
    // A negative count would become a huge size_t, so it is raised to 0, which writes an empty
    // file.
    bSaved = ReplaceDataFile(strPath, pValid, size_t(std::max(nValid, 0)) * sizeof(KLineRecord));
  }
  if (!bSaved) {
    // 保存文件失败，原文件未改动！
    ::MessageBox(m_hWnd, "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\xA3\xAC\xD4\xAD\xCE\xC4\xBC\xFE"
                         "\xCE\xB4\xB8\xC4\xB6\xAF\xA3\xA1",
                 AfxGetAppName(), MB_OK | MB_ICONERROR);
  }
}

// Deletes the stored file of the current security and period, then empties the chart to match.
void CDlgDataMaintain::OnDeleteAll() {
  WORD wType = 0;
  CString strFolder;
  if (!PeriodFolder(wType, strFolder)) {
    OnSave();  // the same message
    return;
  }
  if (!HasBothArrays()) return;
  // The local history cannot be fetched back in every case: the user confirms first.
  // 确定要删除本地的全部K线数据吗？
  const HWND hWnd = m_hWnd;
  // The question runs a message loop in which this object may go away. The window handle is
  // therefore kept in a local variable, and the check after the answer tests it before any member
  // is used. The default button is No.
  if (::MessageBox(hWnd, "\xC8\xB7\xB6\xA8\xD2\xAA\xC9\xBE\xB3\xFD\xB1\xBE\xB5\xD8\xB5\xC4\xC8\xAB\xB2\xBF"
                           "K\xCF\xDF\xCA\xFD\xBE\xDD\xC2\xF0\xA3\xBF",
                   AfxGetAppName(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  // The chart may have closed the dialog while the question was up.
  if (!::IsWindow(hWnd) || !HasBothArrays()) return;
  // The key is read after the answer, so the file deleted belongs to the security the chart holds
  // at that point.
  const StockKey key = m_pChart->GetHolderKey();
  CString strPath;
  GetDataFilePath(strPath, &key, wType, DATA_PATH_NORMAL, CString(), nullptr);
  {
    // The lock ends with this block, before the chart is updated.
    CKLineFileLock lock(strPath);
    ::DeleteFile(strPath);
  }
  m_pChart->TakeRecords(nullptr, 0);
  ClearSelection();
}

// Sends the displayed bars to the server after the user has confirmed its address. An unsupported
// period or a missing array ends the call without a message.
void CDlgDataMaintain::OnUpload() {
  WORD wType = 0;
  CString strFolder;
  if (!PeriodFolder(wType, strFolder) || !HasBothArrays()) return;
  CCommConnection* pConnection = GetCommDataManager()->GetConnection(GetEnabledMarketCount());
  if (!pConnection) {
    ::MessageBox(m_hWnd, "\xC3\xBB\xD3\xD0\xC1\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xA3\xA1", AfxGetAppName(), MB_OK);  // 没有连接网络！
    return;
  }
  ServerRecord server{};
  // The record serves only to show the address and port in the question. The data itself goes out
  // through SendBlockRequest, which looks up the connection again.
  pConnection->FillRecord(&server);
  CString strAsk;
  // 向服务器 %s:%i 更新数据。\r\n\r\n确定吗？  /  提示
  strAsk.Format("\xCF\xF2\xB7\xFE\xCE\xF1\xC6\xF7 %s:%i \xB8\xFC\xD0\xC2\xCA\xFD\xBE\xDD\xA1\xA3\r\n\r\n\xC8\xB7\xB6\xA8\xC2\xF0\xA3\xBF",
                server.szAddress, int(server.wPort));
  if (::MessageBox(m_hWnd, strAsk, "\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
  int nCount = 0;
  // The bars are fetched only after the answer, so no array pointer has to stay valid while the
  // question is open.
  const KLineRecord* pBars = m_pChart->GetDisplayed(nCount);
  // The upload block has its own 20-byte head, and SendBlockRequest then puts the general request
  // header in front of it.
  const std::vector<BYTE> data = BuildKLineUpload(m_pChart->GetHolderKey(), wType, pBars, nCount);
  SendBlockRequest(0x0C01, data.data(), int(data.size()), 4);
}
