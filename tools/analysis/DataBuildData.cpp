/*
 * Turns the ticked markets and securities, a data type and a period into one generate job for an
 * output file. FillMarkets and OnDragData fill the list and tag a row with its market type or with
 * -2, and CollectBuildRange tells the two kinds apart by that tag. OnBuild checks the input, asks
 * before an existing file is overwritten and hands the job to SendSheetJob. The members bound to
 * the controls are current only after UpdateData(TRUE), so OnBuild and OnRangeMode call it before
 * they use them.
 */
#include "tools/analysis/DataBuildData.h"

#include <cstdlib>
#include <ctime>

#include "controls/dialogs/QevFileDialogBase.h"
#include "core/base/FixedField.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/dialogs/ActivePageFrame.h"
#include "datastore/dialogs/DownloadData.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/dialogs/KeyboardWizardHook.h"
#include "datastore/files/KLineTime.h"
#include "tools/res/DataBuildIds.h"
#include "formula/batch/CalcWorker.h"
#include "core/base/ComponentRecords.h"
#include "core/securities/DragData.h"
#include "blocks/StockRange.h"
#include "formula/batch/StockRangeCopy.h"

namespace {

const UINT s_nMsgDragData = ::RegisterWindowMessage("Compile Drag Data");
// The sender value of drags that must not add securities.
constexpr WPARAM kIgnoredSender = 515;
// The item value of a security added by hand.
constexpr int kAddedSecurity = -2;
constexpr int kSecondsPerDay = 86400;

}  // namespace

int CollectBuildRange(CQevListCtrlBase& list, CPtrArray& range) {
  list.GetCheckedItems(range);
  for (INT_PTR i = 0; i < range.GetSize(); ++i) {
    auto* pPair = static_cast<StringIntPair*>(range[i]);
    if (pPair->value != kAddedSecurity) continue;
    // An added security is listed by its name; the range names it by its code.
    StockRecord* pStock = FindStock(pPair->text, 0, FIND_BY_NAME | FIND_NO_DEFAULT, FALSE);
    // A name that finds no security leaves an empty code; the entry stays in the range and in the
    // returned number.
    pPair->text = pStock ? pStock->GetCode() : CString();
  }
  return int(range.GetSize());
}

BEGIN_MESSAGE_MAP(CDataBuildData, CQevPropertyPage)
  ON_BN_CLICKED(IDC_BUILD_RUN, OnBuild)
  ON_BN_CLICKED(IDC_BUILD_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_BUILD_RESET, OnReset)
  ON_BN_CLICKED(IDC_BUILD_ADD, OnAddSecurity)
  ON_BN_CLICKED(IDC_BUILD_BY_DATES, OnRangeMode)
  ON_BN_CLICKED(IDC_BUILD_BY_DAYS, OnRangeMode)
  ON_REGISTERED_MESSAGE(s_nMsgDragData, OnDragData)
END_MESSAGE_MAP()

CDataBuildData::CDataBuildData() : CQevPropertyPage(IDD_DATA_BUILD) {}

void CDataBuildData::DoDataExchange(CDataExchange* pDX) {
  CQevPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BUILD_LIST, m_List);
  DDX_Control(pDX, IDC_BUILD_FROM, m_From);
  DDX_Control(pDX, IDC_BUILD_TO, m_To);
  DDX_Text(pDX, IDC_BUILD_PATH, m_strPath);
  DDX_Text(pDX, IDC_BUILD_DAYS, m_strDays);
  // DDX_Radio stores the zero-based position of the chosen button in its group, so the order of
  // the radio buttons in the dialog template fixes what 0 and 1 mean in both members.
  DDX_Radio(pDX, IDC_BUILD_DAY, m_nDataType);
  DDX_Radio(pDX, IDC_BUILD_BY_DATES, m_nRangeMode);
}

BOOL CDataBuildData::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  m_List.SetStyleType(18);
  m_List.InsertColumn(0, "", LVCFMT_LEFT, 160);
  FillMarkets();
  // The mode is set before UpdateData(FALSE) moves it to the radio buttons, and ShowRangeControls
  // then shows the boxes that match it.
  m_nRangeMode = 0;
  // The pickers refuse dates outside these limits, so the dates mode cannot produce a start before
  // 1978. OnBuild has no lower limit of its own for that mode.
  CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  m_From.SetRange(&first, &last);
  m_To.SetRange(&first, &last);
  UpdateData(FALSE);
  ShowRangeControls();
  return TRUE;
}

void CDataBuildData::FillMarkets() {
  for (MarketInfo* pMarket : GetAllMarketInfos()) {
    if (!pMarket || pMarket->m_wType == 0x1400 || pMarket->m_wType >= 0xF000) continue;
    // The second test keeps the index inside m_SubTypes even when the stored count is larger than
    // the array.
    for (int i = 0; i < pMarket->m_nSubTypeCount && i < MARKET_MAX_SUBTYPES; ++i) {
      const MarketSubType& sub = pMarket->m_SubTypes[i];
      CString name = FieldText(sub.m_szName, sizeof sub.m_szName).Trim();
      if (name.IsEmpty()) continue;
      const int nRow = m_List.InsertItem(m_List.GetItemCount(), name, 0);
      // The market type travels as the item value, by which CollectBuildRange leaves the row's
      // text as it stands.
      m_List.SetItemData(nRow, DWORD_PTR(sub.m_wType));
    }
  }
}

// Reads m_nRangeMode and not the radio buttons, so a caller has to bring the member up to date
// first, as OnRangeMode does.
void CDataBuildData::ShowRangeControls() {
  const int nDates = m_nRangeMode == 0 ? SW_SHOW : SW_HIDE, nDays = m_nRangeMode == 0 ? SW_HIDE : SW_SHOW;
  m_From.ShowWindow(nDates);
  m_To.ShowWindow(nDates);
  GetDlgItem(IDC_BUILD_DAYS)->ShowWindow(nDays);
  GetDlgItem(IDC_BUILD_DAYS_NOTE)->ShowWindow(nDays);
}

void CDataBuildData::OnRangeMode() {
  UpdateData(TRUE);
  ShowRangeControls();
}

// Puts image 0, the one FillMarkets gives its rows, back on the whole list. Securities added by
// hand lose their image 1 but keep their rows.
void CDataBuildData::OnReset() {
  for (int i = 0; i < m_List.GetItemCount(); ++i) {
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = i;
    lv.iImage = 0;
    m_List.SetItem(&lv);
  }
}

void CDataBuildData::OnBrowse() {
  CString strStart;
  // The path is read from the control itself, so text typed since the last UpdateData still
  // becomes the starting name.
  GetDlgItemText(IDC_BUILD_PATH, strStart);
  if (strStart.GetLength() > MAX_PATH) strStart = strStart.Left(MAX_PATH);
  // Brenno数据 (*.vkr,*.day,*.nmn,*.dat,*.dad,*.zip), 所有文件 (*.*)
  CQevFileDialogBase dialog(TRUE, nullptr, strStart, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "Brenno\xCA\xFD\xBE\xDD (*.vkr,*.day,*.nmn,*.dat,*.dad,*.zip)|*.vkr;*.day;*.nmn;*.dat;*.dad;"
                            "*.zip|\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)|*.*||",
                            this);
  dialog.m_ofn.lpstrTitle = "\xB1\xA3\xB4\xE6\xB5\xBD\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE";  // 保存到数据文件
  // Cancelling leaves m_strPath as it was. OnBuild relies on this: a path still empty after
  // OnBrowse means that the user gave up.
  if (dialog.DoModal() != IDOK) return;
  m_strPath = dialog.GetPathName();
  SetDlgItemText(IDC_BUILD_PATH, m_strPath);
}

void CDataBuildData::OnBuild() {
  if (!UpdateData(TRUE)) return;
  const int nDays = atoi(m_strDays);
  if (m_strPath.IsEmpty()) {
    OnBrowse();
    if (m_strPath.IsEmpty()) return;
  }
  if (::GetFileAttributes(m_strPath) != INVALID_FILE_ATTRIBUTES) {
    // 指定文件: <path> 已经存在，如果继续，文件将被覆盖，继续吗？
    const CString strAsk = "\xD6\xB8\xB6\xA8\xCE\xC4\xBC\xFE: " + m_strPath +
                           " \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC\xC8\xE7\xB9\xFB\xBC\xCC\xD0\xF8\xA3\xAC\xCE\xC4\xBC"
                           "\xFE\xBD\xAB\xB1\xBB\xB8\xB2\xB8\xC7\xA3\xAC\xBC\xCC\xD0\xF8\xC2\xF0\xA3\xBF";
    if (::MessageBox(m_hWnd, strAsk, AfxGetAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  // CPtrArray does not delete what its pointers refer to, so the entries are freed as soon as
  // BuildStockRangeList has used them. The error returns further down then have nothing to
  // release.
  CPtrArray ticked;
  CollectBuildRange(m_List, ticked);
  BuildStockRangeList(&ticked, nullptr);
  FreeStockRange(ticked);
  const std::vector<StockRecord*> range = CopyStockRangeList();
  const time_t now = time(nullptr);
  const int nToday = TimeToYmd(now);
  InstallJob job;
  job.m_wFlags = INSTALL_JOB_GENERATE;
  job.m_generation.m_strOutput = m_strPath;
  // The radio position goes into the job unchanged, so a new data type must keep the existing
  // positions.
  job.m_generation.m_nMinute = m_nDataType;
  // The copied range serves here only to reject an empty selection; no job field set in this
  // method names the securities.
  bool bBad = range.empty();
  if (m_nRangeMode == 0) {
    CTime from, to;
    m_From.GetTime(from);
    m_To.GetTime(to);
    job.m_generation.m_nStartDate = TimeToYmd(from.GetTime());
    // This field has two meanings: the end date in the dates mode, the number of days in the days
    // mode. Dates are compared as yyyymmdd numbers, so 20240131 sorts after 20240101; an end equal
    // to the start or to today passes.
    job.m_generation.m_nCountOrEnd = TimeToYmd(to.GetTime());
    bBad = bBad || job.m_generation.m_nCountOrEnd < job.m_generation.m_nStartDate ||
           job.m_generation.m_nCountOrEnd > nToday;
  } else {
    // atoi gives 0 for an empty or non-numeric box, which passes and makes the start date today;
    // only negative counts are refused.
    bBad = bBad || nDays < 0;
    // The product is widened to 64 bits because 24856 days times 86400 is 2147558400, already more
    // than a 32-bit int holds.
    job.m_generation.m_nStartDate = TimeToYmd(now - INT64(nDays) * kSecondsPerDay);
    job.m_generation.m_nCountOrEnd = nDays;
  }
  if (bBad) {
    // " 设置有误，请重新调整！ "
    ::MessageBox(m_hWnd, " \xC9\xE8\xD6\xC3\xD3\xD0\xCE\xF3\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xB5\xF7\xD5\xFB\xA3\xA1 ",
                 AfxGetAppName(), MB_OK);
    return;
  }
  if (m_nRangeMode == 1 && job.m_generation.m_nStartDate < 19870101) {
    // " 您输入的数值太大,导致了时间越界,请重新调整！ "
    ::MessageBox(m_hWnd,
                 " \xC4\xFA\xCA\xE4\xC8\xEB\xB5\xC4\xCA\xFD\xD6\xB5\xCC\xAB\xB4\xF3,\xB5\xBC\xD6\xC2\xC1\xCB\xCA\xB1"
                 "\xBC\xE4\xD4\xBD\xBD\xE7,\xC7\xEB\xD6\xD8\xD0\xC2\xB5\xF7\xD5\xFB\xA3\xA1 ",
                 AfxGetAppName(), MB_OK);
    return;
  }
  SendSheetJob(this, DOWNLOAD_DATA_BUILD, &job);
}

void CDataBuildData::OnAddSecurity() {
  MSG msg{};
  msg.hwnd = m_List.m_hWnd;
  msg.message = WM_KEYDOWN;
  OpenKeyboardWizard(this, &msg);
}

BOOL CDataBuildData::PreTranslateMessage(MSG* pMsg) {
  // The range starts at WM_KEYDOWN (0x100) and also takes in key-up, character and system key
  // messages.
  if (pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x109) {
    // The boxes the user types a path, a day count or a date into keep their keys.
    const HWND hFocus = ::GetFocus();
    bool bTextBox = false;
    for (int nId : {IDC_BUILD_PATH, IDC_BUILD_DAYS, IDC_BUILD_FROM, IDC_BUILD_TO}) {
      const HWND hBox = ::GetDlgItem(m_hWnd, nId);
      // IsChild covers a control that gives the focus to a window inside itself.
      bTextBox = bTextBox || (hBox && hFocus && (hFocus == hBox || ::IsChild(hBox, hFocus)));
    }
    // TRUE means the wizard took the key, so it must not reach the base class as well.
    if (!bTextBox && OfferKeyToWizard(this, pMsg, m_List.GetSafeHwnd())) return TRUE;
  }
  return CQevPropertyPage::PreTranslateMessage(pMsg);
}

// The senders are sorted out before lParam is read, because it is treated as a DragData only for
// the remaining ones. A row added here has the security's name as text and -2 as value, which
// CollectBuildRange later turns into the code.
LRESULT CDataBuildData::OnDragData(WPARAM wParam, LPARAM lParam) {
  // The page's own list reports check marks (wParam the page) and drags (0 and 1) here too.
  if (wParam == reinterpret_cast<WPARAM>(this) || wParam == kIgnoredSender || wParam <= 1 || !lParam) return 0;
  if (!GetActivePageFrameWnd()) return 0;
  StockRecord* pStock = FindChosenStock(reinterpret_cast<const DragData*>(lParam));
  if (!pStock) return 0;
  const int nRow = m_List.InsertItem(m_List.GetItemCount(), FieldText(pStock->m_szName, sizeof pStock->m_szName).Trim(), 1);
  // The cast through INT_PTR keeps the sign when the value is widened, so it reads back as -2 on
  // 64-bit builds too.
  m_List.SetItemData(nRow, DWORD_PTR(INT_PTR(kAddedSecurity)));
  return 0;
}
