/*
 * Stores pushed info notices in a ring file for each user, lists them newest first and opens the
 * info column of a chosen one. A notice is kept as encoded text under its slot number, with LIST
 * naming the slot to write next and LISTCOUNT the size of the ring. The dialog decodes the file
 * into heap copies that its rows point to. A double click checks the user's right, empties the
 * browser, writes the column to InfoTree.ini and requests its titles through a download window.
 * One shared pointer keeps track of that window, so a new request replaces the one still open.
 */
#include "info/service/InfoPromptList.h"

#include <algorithm>
#include <cstring>

#include "chartlib/info/InfoUserRecord.h"
#include "core/base/FixedField.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoRequest.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "formula/batch/TempFileName.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/CommDataManager.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/InfoTreeServices.h"
#include "info/web/res/InfoBrowseIds.h"

namespace {
const char kPromptSection[] = "PROMP";
const char kSystemInfoSection[] = "_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_";  // _系统信息_
const char kFeaturedInfoKey[] = "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s特色资讯路径
// Stands in for a LISTCOUNT that is not positive, and equals the count written into a new file.
constexpr int kRingSize = 20;
// The window gets the address of this variable when it is constructed, and
// ShowColumnDownloadDialog destroys a live window found here before it makes another.
CDlgDownloadAttachFile* g_pColumnDownload = nullptr;

// A missing key reads as 0: for LIST that is the first slot, for LISTCOUNT a count that
// AppendPromptList replaces and ReadPromptList takes as an empty ring.
int ReadRingValue(LPCSTR pszKey, const CString& strFile) {
  return int(GetPrivateProfileInt(kPromptSection, pszKey, 0, strFile));
}
}  // namespace

CString InfoPromptRecord::GetTitle() const { return FieldText(m_szTitle, sizeof m_szTitle); }

// Either kind of slash ends the folder part, so "news\daily.ini" and "news/daily.ini" both give
// "daily". A name whose only dot comes first, such as ".ini", is kept whole.
CString InfoPromptRecord::GetColumnName() const {
  CString strPath = FieldText(m_szColumn, sizeof m_szColumn);
  const int slash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  strPath = strPath.Mid(slash + 1);
  const int dot = strPath.ReverseFind('.');
  return dot > 0 ? strPath.Left(dot) : strPath;
}

// The department has to match even when the notice needs no column right.
BOOL IsInfoPromptWanted(const InfoPromptRecord& record) {
  if (record.m_wType != INFO_PROMPT_PUSH) return FALSE;
  const InfoUserRecord& user = GetInfoUserRecord();
  if (!user.IsOwnDepartment(record.m_lDepartment)) return FALSE;
  return record.m_lRight == 0 || user.HasColumnRight(record.m_lRight);
}

CString GetPromptListFile(LPCSTR pszUser) {
  const CString strFolder = BuildInfoTempFolder(2, pszUser ? CString(pszUser) : GetLoginUserName(nullptr));
  return strFolder.IsEmpty() ? CString() : strFolder + "PrompList.dat";
}

void AppendPromptList(const InfoPromptRecord& record, LPCSTR pszUser) {
  const CString strFile = GetPromptListFile(pszUser);
  if (strFile.IsEmpty()) return;
  // The ring header is written only for a new file, so the slots and position of an existing one
  // are kept.
  if (GetFileAttributes(strFile) == INVALID_FILE_ATTRIBUTES) {
    CFile file;
    if (!file.Open(strFile, CFile::modeCreate | CFile::modeWrite)) {
      WriteQuelboError("InfoPromptList", __LINE__, "cannot create " + strFile);
      return;
    }
    // Closed before the profile calls below, which open the file by its name themselves.
    file.Close();
    WritePrivateProfileString(kPromptSection, "LISTCOUNT", "20", strFile);
    WritePrivateProfileString(kPromptSection, "LIST", "0", strFile);
  }
  int nCount = ReadRingValue("LISTCOUNT", strFile);
  if (nCount <= 0) nCount = kRingSize;  // a damaged count would never wrap
  int nNext = ReadRingValue("LIST", strFile);
  // A position outside the ring starts again at slot 0, so the slot written below is within 0 to
  // nCount - 1.
  if (nNext < 0 || nNext >= nCount) nNext = 0;
  CString strKey;
  strKey.Format("%d", nNext);
  WritePrivateProfileString(kPromptSection, strKey,
                            EncodeLetterPairs(reinterpret_cast<const BYTE*>(&record), sizeof record), strFile);
  // With 20 slots a notice written to slot 19 sets LIST back to 0, and the next one then
  // overwrites the oldest.
  if (++nNext >= nCount) nNext = 0;
  strKey.Format("%d", nNext);
  WritePrivateProfileString(kPromptSection, "LIST", strKey, strFile);
}

std::vector<InfoPromptRecord> ReadPromptList(LPCSTR pszUser) {
  std::vector<InfoPromptRecord> records;
  const CString strFile = GetPromptListFile(pszUser);
  if (strFile.IsEmpty() || GetFileAttributes(strFile) == INVALID_FILE_ATTRIBUTES) return records;
  // The cap limits the number of slots read when the file holds a huge count.
  const int nCount = std::min(ReadRingValue("LISTCOUNT", strFile), 1000);
  const int nNext = std::clamp(ReadRingValue("LIST", strFile), 0, std::max(nCount, 0));
  std::vector<int> slots;
  // LIST is the next slot to write, so the newest notice is just below it. With 20 slots and LIST
  // 3 the order is 2, 1, 0, then 19 down to 3.
  for (int i = nNext - 1; i >= 0; --i) slots.push_back(i);
  for (int i = nCount - 1; i >= nNext; --i) slots.push_back(i);
  for (int slot : slots) {
    CString strKey;
    strKey.Format("%d", slot);
    char szText[4096] = {};
    GetPrivateProfileString(kPromptSection, strKey, "", szText, sizeof szText, strFile);
    const int nLength = int(strnlen(szText, sizeof szText));
    // Slots that were never written read as empty text, as those from LIST upwards do before the
    // ring has wrapped.
    if (nLength == 0) continue;
    // The decoder ends its bytes with a zero: one byte more than the record.
    BYTE bytes[sizeof(InfoPromptRecord) + 1] = {};
    DecodeIniBinary(szText, nLength, bytes, int(sizeof(InfoPromptRecord)));
    InfoPromptRecord record;
    // Copied out of the byte buffer, whose extra last byte is not part of the record; bytes that a
    // short text does not supply stay zero.
    std::memcpy(&record, bytes, sizeof record);
    records.push_back(record);
  }
  return records;
}

CString FormatPromptRow(const InfoPromptRecord& record) {
  CString strRow;
  // Date 20240315 and time 93005 give 2024, 03, 15 and 09:30:05, with no blank between date and
  // time.
  strRow.Format("%4d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5%02d:%02d:%02d  %s", record.m_lDate / 10000, record.m_lDate / 100 % 100,
                record.m_lDate % 100, record.m_lTime / 10000, record.m_lTime / 100 % 100, record.m_lTime % 100,
                (LPCSTR)record.GetTitle());
  return strRow;
}

void OpenInfoPromptItem(const InfoPromptRecord& record, int nBrowseMode) {
  CDlgKPInfoDataBrowse* pBrowse =
      ShowInfoItemInBrowser(nullptr, "", nullptr, nullptr, nullptr, "", "", "", "", 0, INFOSHOW_CLEAR);
  if (pBrowse) pBrowse->SetBrowseMode(nBrowseMode);
  const CString strColumn = record.GetColumnName();
  // A notice without a column name leaves the browser emptied and asks for nothing.
  if (strColumn.IsEmpty()) return;
  // Written before the download starts, because the request is built from the same section, column
  // and InfoTree.ini. For the column "daily" the value is "daily\daily;daily\%s".
  WriteIniString(kSystemInfoSection, strColumn, strColumn + "\\" + strColumn + ";" + strColumn + "\\%s",
                 GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  ShowColumnDownloadDialog(strColumn, kSystemInfoSection, pBrowse);
}

CDlgDownloadAttachFile* ShowColumnDownloadDialog(LPCSTR pszColumn, LPCSTR pszSection, CWnd*) {
  if (g_pColumnDownload && g_pColumnDownload->GetSafeHwnd()) g_pColumnDownload->DestroyWindow();
  // The window object has to exist before the request, since its pointer value goes into it.
  auto* pWindow = new CDlgDownloadAttachFile(CWnd::GetDesktopWindow(), &g_pColumnDownload, IDD_TITLES_DOWNLOAD);
  int nLength = 0;
  BYTE* pRequest = BuildInfoRequest(nullptr, NextPacketSequence(1), &nLength, INFO_REQ_LIST, kFeaturedInfoKey,
                                    INT32(reinterpret_cast<INT_PTR>(pWindow)), nullptr, pszSection, pszColumn,
                                    "InfoTree.ini");
  // No window has been created at this point, so the object is deleted directly; null tells the
  // caller that nothing was requested.
  if (!pRequest || nLength <= 0) {
    WriteQuelboError("InfoPromptList", __LINE__, CString("no info path for the column ") + (pszColumn ? pszColumn : ""));
    delete[] pRequest;
    delete pWindow;
    return nullptr;
  }
  pWindow->m_strLocalPath = pszColumn ? pszColumn : "";
  pWindow->SetRequest(pRequest, nLength);
  delete[] pRequest;
  if (!pWindow->CreateModeless()) {
    delete pWindow;
    return nullptr;
  }
  pWindow->CenterWindow();
  pWindow->ShowWindow(SW_SHOW);
  return pWindow;
}

// ---- The list dialog ----

BEGIN_MESSAGE_MAP(CMekPrompList, CQevBaseDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_PROMPT_LIST, OnDoubleClick)
END_MESSAGE_MAP()

CMekPrompList::CMekPrompList(CWnd* pParent) : CQevBaseDialog(IDD_PROMPT_LIST, pParent) {}

// The rows hold bare pointers to these records, so they are freed only here, with the dialog
// object, and not when a row is removed.
CMekPrompList::~CMekPrompList() {
  for (InfoPromptRecord* p : m_Records) delete p;
}

void CMekPrompList::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROMPT_LIST, m_List);
}

BOOL CMekPrompList::OnInitDialog() {
  // The base call comes first because it runs DoDataExchange, which binds m_List to its control;
  // FillPromptList needs that control.
  CQevBaseDialog::OnInitDialog();
  CenterWindow();
  SetWindowText("\xD0\xC5\xCF\xA2\xC1\xD0\xB1\xED");  // 信息列表
  FillPromptList();
  return TRUE;
}

void CMekPrompList::FillPromptList() {
  if (m_Images.Create(IDB_INFO_ROWS, 16, 3, RGB(255, 0, 255))) m_List.SetImageList(&m_Images, LVSIL_SMALL);
  m_List.SetStyleType(21);
  m_List.ModifyStyle(0, LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_List.DeleteAllItems();
  CRect rc;
  m_List.GetClientRect(&rc);
  m_List.InsertColumn(0, "\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED", LVCFMT_LEFT, rc.Width() - 20);  // 标题列表
  // Without an active page frame the list keeps its column but shows no rows.
  if (!GetActivePageFrame()) return;
  for (const InfoPromptRecord& record : ReadPromptList()) {
    // Each row gets a heap copy of its own, because the records read from the file end with the
    // loop and the row's pointer has to outlive it.
    auto* pCopy = new InfoPromptRecord(record);
    m_Records.push_back(pCopy);
    // Appending at the end keeps the newest-first order of ReadPromptList.
    const int nRow = m_List.InsertItem(m_List.GetItemCount(), FormatPromptRow(record));
    m_List.SetItemData(nRow, DWORD_PTR(pCopy));
  }
}

void CMekPrompList::OnDoubleClick(NMHDR*, LRESULT* pResult) {
  OnPromptDoubleClick();
  *pResult = 0;
}

void CMekPrompList::OnPromptDoubleClick() {
  const int nRow = m_List.GetSelectionMark();
  // The selection mark is -1 when no row has been selected.
  if (nRow < 0) return;
  const auto* pRecord = reinterpret_cast<const InfoPromptRecord*>(m_List.GetItemData(nRow));
  if (!pRecord) return;
  // AppendPromptList stores notices without looking at rights, so the right is tested here against
  // the user's present record. A right of 0 needs no test.
  if (pRecord->m_lRight != 0 && !GetInfoUserRecord().HasColumnRight(pRecord->m_lRight)) {
    if (::MessageBox(m_hWnd,
                     "\xC4\xFA\xC4\xBF\xC7\xB0\xB5\xC4\xBC\xB6\xB1\xF0\xD2\xD1\xBE\xAD\xB2\xBB\xB9\xBB\xBF\xB4\xB8\xC3\xCC\xF5"
                     "\xD7\xCA\xD1\xB6\xA3\xAC\xCA\xC7\xB7\xF1\xC2\xED\xC9\xCF\xCC\xE1\xC9\xFD\xC4\xE3\xB5\xC4\xBC\xB6\xB1\xF0"
                     "\xA3\xBF",  // 您目前的级别已经不够看该条资讯，是否马上提升你的级别？
                     "\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONQUESTION) == IDYES)  // 提示
      if (CPageFrame* pFrame = GetActivePageFrame())
        pFrame->PostMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + 108, 38);
    // The dialog stays open whatever the answer; Yes only posts a message to the page frame.
    return;
  }
  // A local copy, so the steps below do not depend on the row data.
  const InfoPromptRecord record = *pRecord;
  OpenInfoPromptItem(record);
  // Set after the item is opened, since opening it first empties the browser.
  SetInfoBrowsePreselect(record.m_lPreselect);
  EndDialog(IDOK);
}
