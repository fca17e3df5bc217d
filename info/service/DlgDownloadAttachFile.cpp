/*
 * Saves attachments of the info server to temporary files and opens them, and runs the small
 * window that fetches an attachment or a list of titles. Connection events reach the window as
 * messages: connecting arms a watchdog, the connected event may send the stored request, and the
 * completed answer goes to the handler for the window's template. The request has to be stored
 * before the connection comes up if it is to go out by itself. Closing destroys the window and
 * with it the object, so callers touch nothing of it afterwards; the caller's slot pointer is
 * emptied at the same time.
 */
#include "info/service/DlgDownloadAttachFile.h"

#include <algorithm>
#include <cstring>

#include "core/base/RegisteredMessages.h"
#include "core/connections/QevComm.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/connections/CommConnection.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/base/FixedField.h"
#include "datastore/download/DataDownloadTempl.h"
#include "datastore/download/DownloadServerRecord.h"
#include "commlib/wire/InflatePacket.h"
#include "info/service/InfoItemContent.h"
#include "info/service/InfoTreeServices.h"
#include "info/web/res/InfoBrowseIds.h"

const char kPdfReaderAddress[] = "http://get.adobe.com/reader/";

namespace {
const char kAttachSource[] = "DlgDownloadAttachFile";
const char kFoundProgram[] =
    "\xD2\xD1\xBE\xAD\xBC\xEC\xB2\xE2\xB5\xBD\xCF\xE0\xD3\xA6\xC8\xED\xBC\xFE,\xC4\xFA\xBF\xC9\xD2\xD4\xD6\xB1\xBD\xD3"
    "\xCF\xC2\xD4\xD8\xD4\xC4\xB6\xC1\xB4\xCB\xCE\xC4\xBC\xFE.";  // 已经检测到相应软件,您可以直接下载阅读此文件.
const char kNoProgram[] =
    "\xCE\xB4\xB0\xB2\xD7\xB0\xCF\xE0\xD3\xA6\xB5\xC4\xC8\xED\xBC\xFE,\xC7\xEB\xB5\xBD\xCF\xE0\xB9\xD8\xCD\xF8\xD5\xBE"
    "\xCF\xC2\xD4\xD8\xB2\xA2\xB0\xB2\xD7\xB0.";  // 未安装相应的软件,请到相关网站下载并安装.
const char kConnecting[] = "\xBD\xA8\xC1\xA2\xC1\xB4\xBD\xD3...";        // 建立链接...
const char kConnectFailed[] = "\xC1\xB4\xBD\xD3\xB4\xED\xCE\xF3...";     // 链接错误...
const char kConnected[] = "\xC1\xB4\xBD\xD3\xB3\xC9\xB9\xA6...";         // 链接成功...
const char kDisconnected[] = "\xB6\xCF\xBF\xAA\xC1\xB4\xBD\xD3...";      // 断开链接...
const char kReceiveError[] = "\xBD\xD3\xCA\xD5\xCA\xFD\xBE\xDD(\xB3\xF6\xB4\xED)...";  // 接收数据(出错)...
constexpr UINT_PTR kWatchdogTimer = 1;
constexpr WORD kConnectFlags = 4096;
// A COLORREF is 0x00BBGGRR: here blue is FF and green and red are F7, a very pale blue. The same
// order makes 0xFF0000 blue and 0x0000FF red further down.
constexpr COLORREF kLinkBack = 0xFFF7F7;
// Without a receive event for this long after connecting or sending, the window gives up.
constexpr UINT kWatchdogMs = 30000;
// A progress range has been set (shared by every download window).
BOOL g_bProgressRangeSet = FALSE;
// The same string yields the same message number in every process of the session. The message map
// refers to this variable, not to a constant, because the number is known only at run time.
UINT g_nMsgDownloadFile = RegisterWindowMessage("Inter_MSG_DownloadFile");

// Returns the extension with its dot, or an empty string. The dot must come after the last slash
// of either kind: in "C:\a.b\file" the dot is at 4 and the slash at 6, so there is no extension.
// Without a slash or a dot both searches give -1 and the result is empty too, while ".pdf" gives
// ".pdf" (0 > -1).
CString FileExtension(const CString& strPath) {
  const int slash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  const int dot = strPath.ReverseFind('.');
  return dot > slash ? strPath.Mid(dot) : CString();
}
}  // namespace

CString BuildInfoTempFolder(int nNumber, LPCSTR pszName) {
  if (!pszName || !*pszName || nNumber <= 0) return CString();
  CString strFolder;
  strFolder.Format("%sTemp\\%s\\%d\\", (LPCSTR)GetAppDirectory(), pszName, nNumber);
  CreatePathFolders(strFolder, TRUE);
  if (strFolder.Right(1) != "\\") strFolder += "\\";
  return strFolder;
}

// Only the last extension counts, in any case: "report.pdf.EXE" is a program, "setup.exe.txt" is
// not. A new entry in the table must be in lower case and start with its dot, since it is compared
// with the lowered extension as a whole.
BOOL IsProgramFileName(LPCSTR pszName) {
  static const char* const kProgramTypes[] = {".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi", ".vbs",
                                              ".js", ".jar", ".sh", ".bash", ".run", ".bin", ".desktop",
                                              ".appimage", ".py", ".pl", ".ps1", ".lnk"};
  CString ext = FileExtension(pszName ? pszName : "");
  ext.MakeLower();
  if (ext.IsEmpty()) return FALSE;
  for (const char* type : kProgramTypes)
    if (ext == type) return TRUE;
  return FALSE;
}

// Writes the bytes to a new temporary file and hands it to the shell. An empty result means that
// no file was written; a path comes back even when the file is a program or the shell could not
// open it, so a path does not prove that anything was opened. Nothing here deletes the file after
// a successful write, because the program that opens it still needs it.
CString OpenAttachmentData(const BYTE* pData, int nLength, LPCSTR pszName) {
  char szTemp[MAX_PATH] = {};
  if (!GetTempPath(sizeof szTemp, szTemp) || !szTemp[0]) {
    WriteQuelboError(kAttachSource, __LINE__, "no temporary folder for an attachment");
    return CString();
  }
  CString strFolder = szTemp;
  if (strFolder.Right(1) != "\\" && strFolder.Right(1) != "/") strFolder += "\\";
  // The server's name is only a suggestion: it loses its folders and the characters no file
  // name may hold, and a unique number keeps two attachments of one name apart.
  CString strName = pszName ? pszName : "";
  strName.Replace('/', '_');
  strName.Replace('\\', '_');
  MakeValidFileName(strName);
  CString strPath;
  static UINT s_nUnique = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    // The mask keeps the number between 0 and 1048575, and the name goes after it so that its
    // extension stays last: ".pdf" becomes something like attach52417.pdf. The shell picks the
    // program by that extension. The counter rises on each try, so a taken name leads to another
    // number even within one clock tick.
    strPath.Format("%sattach%u%s", (LPCSTR)strFolder, (GetTickCount() + ++s_nUnique) & 0xFFFFF, (LPCSTR)strName);
    if (GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES) break;
  }
  CFile file;
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone)) {
    WriteQuelboError(kAttachSource, __LINE__, "cannot create the attachment file " + strPath);
    return CString();
  }
  BOOL bWritten = TRUE;
  try {
    if (pData && nLength > 0) file.Write(pData, UINT(nLength));
    // Closing belongs inside the try, since flushing the last bytes can fail like the write
    // itself. A file that is only partly written is deleted below, not opened.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    bWritten = FALSE;
  }
  if (!bWritten) {
    WriteQuelboError(kAttachSource, __LINE__, "cannot write the attachment file " + strPath);
    DeleteFile(strPath);
    return CString();
  }
  if (IsProgramFileName(strPath)) {
    // A program from the server is kept for the user to look at, never started.
    WriteQuelboError(kAttachSource, __LINE__, "a program attachment is saved, not opened: " + strPath);
    return strPath;
  }
  CWnd* pMain = AfxGetMainWnd();
  const INT_PTR nResult = INT_PTR(ShellExecute(pMain ? pMain->GetSafeHwnd() : nullptr, nullptr, strPath, nullptr,
                                               nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success with a value above 32; values up to 32 are error codes. The
  // failure is only logged, and the saved file stays.
  if (nResult <= 32) {
    CString strLine;
    strLine.Format("the attachment %s does not open (%d)", (LPCSTR)strPath, int(nResult));
    WriteQuelboError(kAttachSource, __LINE__, strLine);
  }
  return strPath;
}

// ---- The window ----

BEGIN_MESSAGE_MAP(CDlgDownloadAttachFile, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnSwallow)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadFile, OnSwallow)
  ON_BN_CLICKED(IDC_DOWNLOAD_OPEN, OnOpenButton)
  ON_STN_CLICKED(IDC_DOWNLOAD_CHECK, OnCheckClicked)
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CDlgDownloadAttachFile::CDlgDownloadAttachFile(CWnd* pParent, CDlgDownloadAttachFile** ppSlot, UINT nTemplate)
    : CQevBaseDialog(nTemplate, pParent), m_nTemplate(nTemplate), m_ppSlot(ppSlot) {
  if (ppSlot) SetOwnerReference(ppSlot);
}

CDlgDownloadAttachFile::~CDlgDownloadAttachFile() {
  if (m_hEvent) CloseHandle(m_hEvent);
  // The slot is emptied only while it still points to this window, as another one may have taken
  // it over since.
  if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
  if (m_pManager) {
    m_pManager->ReleaseAll();
    delete m_pManager;
  }
}

// Keeps a copy of the record, so the caller's buffer may go once this returns. A null pointer or a
// length of 0 or less leaves no request, and SendRequest then does nothing.
void CDlgDownloadAttachFile::SetRequest(const BYTE* pRecord, int nLength) {
  m_Request.clear();
  if (pRecord && nLength > 0) m_Request.assign(pRecord, pRecord + nLength);
}

BOOL CDlgDownloadAttachFile::CreateModeless() {
  // The slot is filled before Create because OnInitDialog runs inside it, and the window can then
  // already be found through the slot.
  if (m_ppSlot) *m_ppSlot = this;
  if (!Create(m_nTemplate, GetParent())) {
    if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CDlgDownloadAttachFile::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // A manual-reset event, at first not signalled: once CloseDownload sets it, it stays set for
  // every waiter.
  m_hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  if (!m_strLabel.IsEmpty()) SetDlgItemText(IDC_DOWNLOAD_LABEL, m_strLabel);
  m_Progress.SubclassDlgItem(IDC_DOWNLOAD_PROGRESS, this);
  m_brLink.CreateSolidBrush(kLinkBack);
  // With a shared connection the window makes no manager of its own, m_pManager stays null, and
  // SendRequest turns to the program-wide manager instead.
  if (!m_bSharedConnection) {
    m_pManager = new CCommDataManager;
    m_pManager->StartConnections(m_hWnd, g_nMsgCommData, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr);
    // The info server holds the attachments: its connection when the user configured a
    // server for it, else the quotes connection, which relays info requests.
    m_nConnectionId = CONNECTION_QUOTES;
    if (m_pManager->GetEntry(CONNECTION_INFO) && ReadConnectionServerRecord(CONNECTION_INFO, &m_Server) &&
        m_Server.szAddress[0] && m_Server.wPort)
      m_nConnectionId = CONNECTION_INFO;
    else if (!ReadConnectionServerRecord(CONNECTION_QUOTES, &m_Server))
      WriteQuelboError(kAttachSource, __LINE__, "no server is configured for the download window");
    m_pManager->ConnectServer(m_nConnectionId, FALSE, &m_Server, kConnectFlags);
  }
  SetDlgItemText(IDC_DOWNLOAD_FILE, m_strLocalPath);
  if (m_nTemplate == IDD_ATTACH_DOWNLOAD) {
    m_bHasProgram = HasShellOpenCommand(m_strLocalPath);
    if (m_bHasProgram) {
      m_strCheckText = kFoundProgram;
      m_crCheck = 0xFF0000;
    } else {
      m_strCheckText = kNoProgram;
      m_crCheck = 0x0000FF;
      // Without a program for the file type the request does not go out by itself: the user
      // decides with OK, which is enabled once the connection stands. For a .pdf the check text
      // also becomes a link to a reader.
      m_bAutoSend = FALSE;
      m_bCheckLink = FileExtension(m_strLocalPath).CompareNoCase(".pdf") == 0;
    }
    SetDlgItemText(IDC_DOWNLOAD_CHECK, m_strCheckText);
    CheckDlgButton(IDC_DOWNLOAD_AUTO_OPEN, BST_CHECKED);
    GetDlgItem(IDC_DOWNLOAD_OPEN)->EnableWindow(FALSE);
  }
  m_Progress.SetRange32(0, 100);
  m_Progress.SetPos(0);
  return TRUE;
}

// The text is set on the progress control itself, which is why callers pass an empty string before
// the bar starts to move.
void CDlgDownloadAttachFile::SetStatus(LPCSTR pszText) {
  m_strStatus = pszText ? pszText : "";
  if (m_hWnd) SetDlgItemText(IDC_DOWNLOAD_PROGRESS, m_strStatus);
}

// Stopping first makes each call begin a full 30 seconds anew. An m_nTimer of -1 means that no
// timer runs.
void CDlgDownloadAttachFile::StartWatchdog() {
  StopWatchdog();
  if (m_hWnd) m_nTimer = SetTimer(kWatchdogTimer, kWatchdogMs, nullptr);
}

void CDlgDownloadAttachFile::StopWatchdog() {
  if (m_nTimer != UINT_PTR(-1) && m_hWnd) KillTimer(m_nTimer);
  m_nTimer = UINT_PTR(-1);
}

void CDlgDownloadAttachFile::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kWatchdogTimer) {
    WriteQuelboError(kAttachSource, __LINE__, "no answer of the info server in time: the download window closes");
    CloseDownload();
    return;
  }
  CQevBaseDialog::OnTimer(nIDEvent);
}

// Sends the stored request once: it is cleared after sending, so a second OK or a reconnect sends
// nothing. When there is no connection it returns FALSE before clearing, and the request remains
// for another try.
BOOL CDlgDownloadAttachFile::SendRequest() {
  if (m_Request.empty()) return FALSE;
  CCommConnection* pConnection =
      m_pManager ? m_pManager->GetConnection(m_nConnectionId) : GetCommDataManager()->GetConnection(m_nConnectionId);
  if (!pConnection) return FALSE;
  pConnection->SendData(m_Request.data(), int(m_Request.size()));
  m_Request.clear();
  StartWatchdog();
  if (m_hWnd) GetDlgItem(IDOK)->EnableWindow(FALSE);
  return TRUE;
}

// The base class's OnOK is not called, since OK here means send and the window must stay open for
// the answer.
void CDlgDownloadAttachFile::OnOK() { SendRequest(); }

void CDlgDownloadAttachFile::OnCancel() { CloseDownload(); }

// The event is set before the second check, so waiters wake even when there is no slot or window
// and nothing is destroyed. m_bClosing stops a second call from entering while the first one is
// tearing the window down. DestroyWindow leads to PostNcDestroy, which deletes the object, so it
// has to come last.
void CDlgDownloadAttachFile::CloseDownload() {
  if (m_bClosing) return;
  if (m_hEvent) SetEvent(m_hEvent);
  if (!m_ppSlot || !m_hWnd) return;
  m_bClosing = TRUE;
  StopWatchdog();
  if (m_pManager && !m_bSharedConnection) m_pManager->ToggleConnection(-1, nullptr);
  g_bProgressRangeSet = FALSE;
  DestroyWindow();
}

// The window deletes itself here, the last call it gets, so it must have been made with new and
// its owner must not delete it as well.
void CDlgDownloadAttachFile::PostNcDestroy() {
  if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
  delete this;
}

// wParam tells what lParam points to: a progress report or a connection event. Of the reports, the
// first of a transfer sets the range from its total, later ones only move the bar, and the one
// with done equal to total clears the flag so that the next transfer sets its own range.
LRESULT CDlgDownloadAttachFile::OnCommData(WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  if (wParam == DOWNLOAD_PROGRESS_REPORT) {
    const auto* pReport = reinterpret_cast<const DownloadProgressReport*>(lParam);
    if (!g_bProgressRangeSet) {
      SetStatus("");
      m_Progress.SetBkColor(kLinkBack);
      m_Progress.SetRange32(0, pReport->lTotal);
      g_bProgressRangeSet = TRUE;
    }
    m_Progress.SetPos(pReport->lDone);
    if (pReport->lDone == pReport->lTotal) g_bProgressRangeSet = FALSE;
    return 0;
  }
  OnConnectionEvent(reinterpret_cast<CommNotify*>(lParam));
  return 0;
}

void CDlgDownloadAttachFile::OnConnectionEvent(CommNotify* pNotify) {
  switch (pNotify->kind) {
    case COMM_CONNECTING:
      StartWatchdog();
      SetStatus(kConnecting);
      break;
    case COMM_FAILED:
      StopWatchdog();
      SetStatus(kConnectFailed);
      break;
    case COMM_CONNECTED:
      SetStatus(kConnected);
      GetDlgItem(IDOK)->EnableWindow(TRUE);
      // When the request is not sent here, the watchdog started at COMM_CONNECTING keeps running;
      // sending starts it afresh.
      if (m_bAutoSend) SendRequest();
      break;
    case COMM_DISCONNECTED:
      StopWatchdog();
      SetStatus(kDisconnected);
      break;
    case COMM_RECEIVED:
      switch (pNotify->code) {
        case 16:
          SetStatus("");
          m_Progress.SetBkColor(kLinkBack);
          m_Progress.SetRange32(0, 100);
          m_Progress.SetPos(0);
          break;
        case COMM_START:
          // Once data starts to arrive the time limit is off, and COMM_PROGRESS does not set it
          // again, so a long transfer may take more than 30 seconds.
          StopWatchdog();
          SetStatus("");
          m_Progress.SetRange32(0, int(pNotify->total));
          break;
        case COMM_PROGRESS: m_Progress.SetPos(int(pNotify->done)); break;
        case COMM_COMPLETE: {
          StopWatchdog();
          m_Progress.SetPos(int(pNotify->done));
          if (!pNotify->data) break;
          ByteBuffer inflated;
          const BYTE* pData = InflatePacket(pNotify->data, pNotify, inflated);
          if (!pData) {
            SetStatus(kReceiveError);
            WriteQuelboError(kAttachSource, __LINE__, "an answer of the info server does not inflate");
            break;
          }
          // Either answer may close the window, which deletes it: nothing of it is touched
          // after them.
          if (m_nTemplate == IDD_TITLES_DOWNLOAD)
            OnTitlesAnswer(pData, int(pNotify->total), pNotify);
          else if (m_nTemplate == IDD_ATTACH_DOWNLOAD)
            OnAttachmentAnswer(pData, int(pNotify->total));
          return;
        }
        default: SetStatus(kReceiveError); break;
      }
      break;
    case 0x200: PumpDownloadThreadIdle(); break;
    default: break;
  }
}

void CDlgDownloadAttachFile::OnAttachmentAnswer(const BYTE* pData, int nLength) {
  if (nLength < int(sizeof(RequestHeader))) return;
  RequestHeader head;
  std::memcpy(&head, pData, sizeof head);
  // The request carries the low 32 bits of this window's address, and the answer must bring them
  // back. An answer to another window is ignored and leaves this one open, while one of the wrong
  // type closes it.
  if (head.m_lRequester != INT32(reinterpret_cast<INT_PTR>(this))) return;
  if (head.m_wType != INFO_REQ_ITEM) {
    CloseDownload();
    return;
  }
  GetDlgItem(IDC_DOWNLOAD_AUTO_OPEN)->EnableWindow(TRUE);
  INT32 lSize = 0;
  // The content's length is the four bytes at offset 416, and the content follows directly at 420.
  // It is copied out with memcpy, as the packet need not be aligned for an INT32.
  if (nLength >= 420) std::memcpy(&lSize, pData + 416, 4);
  // A stated length beyond what arrived is cut to what arrived.
  if (lSize < 0 || nLength < 420) lSize = 0;
  if (lSize > nLength - 420) {
    WriteQuelboError(kAttachSource, __LINE__, "an attachment answer is shorter than it says");
    lSize = nLength - 420;
  }
  m_Received.assign(pData + 420, pData + 420 + lSize);
  if (IsDlgButtonChecked(IDC_DOWNLOAD_AUTO_OPEN)) {
    // Opening comes before closing because CloseDownload deletes the object and m_Received with
    // it. With the box unchecked the bytes wait in m_Received for the open button.
    WriteAndOpen();
    CloseDownload();
  } else {
    GetDlgItem(IDC_DOWNLOAD_OPEN)->EnableWindow(TRUE);
  }
}

// Passes on only the extension of m_strLocalPath, so the temporary file gets a numbered name, not
// the one shown in the window. Clearing the bytes afterwards keeps them from being written twice.
void CDlgDownloadAttachFile::WriteAndOpen() {
  OpenAttachmentData(m_Received.data(), int(m_Received.size()), FileExtension(m_strLocalPath));
  m_Received.clear();
}

void CDlgDownloadAttachFile::OnOpenButton() {
  if (m_nTemplate != IDD_ATTACH_DOWNLOAD) {
    CloseDownload();  // "取消" of the titles window
    return;
  }
  if (m_Received.empty()) return;
  WriteAndOpen();
  CloseDownload();
}

void CDlgDownloadAttachFile::OnTitlesAnswer(const BYTE* pData, int nLength, CommNotify* pNotify) {
  if (nLength < int(sizeof(InfoListAnswerHead))) return;
  InfoListAnswerHead head;
  std::memcpy(&head, pData, sizeof head);
  if (head.m_header.m_wType != INFO_REQ_LIST || head.m_header.m_cSequence != NextPacketSequence(0)) return;
  // GetInfoTypePath gets a copy of the notice that points to the inflated data, with done equal to
  // total so that it describes a finished packet. The connection's own notice stays unchanged.
  CommNotify notify = *pNotify;
  notify.data = pData;
  notify.total = DWORD(nLength);
  notify.done = DWORD(nLength);
  CPtrArray entries;
  if (GetInfoTypePath(101, &notify, &entries, nullptr)) {
    // Only the top four bits of the market type decide: 0x1234 gives 0x1000 and the titles are
    // filtered, 0x2234 gives 0x2000 and they are all kept. Filtering drops each entry whose title
    // does not contain the code.
    if ((head.m_header.m_Key.m_wMarketType & 0xF000) == 0x1000) {
      const CString strCode = head.m_header.m_Key.GetCode();
      // Runs from the end, since RemoveAt shifts the later entries down and a forward loop would
      // skip one. A dropped entry is freed here, as FreeInfoEntryList below sees only what is left
      // in the array; it is freed as the byte array it was allocated as.
      for (INT_PTR i = entries.GetSize() - 1; i >= 0; --i) {
        auto* pEntry = static_cast<InfoListEntry*>(entries[i]);
        if (pEntry->GetTitle().Find(strCode) < 0) {
          delete[] reinterpret_cast<BYTE*>(pEntry);
          entries.RemoveAt(i);
        }
      }
    }
    if (entries.GetSize() > 0) {
      CString f1, f2, f3, f4;
      SplitInfoKeyFields(FieldText(head.m_szKey, sizeof head.m_szKey), f1, f2, f3, f4);
      ShowInfoItemInBrowser(nullptr, f1, nullptr, nullptr, &entries, f2, f3, f4, f1 + "-" + f2 + "-" + f3 + "-" + f4,
                            0, 1);
    }
  }
  FreeInfoEntryList(entries);
  // Reached with or without titles to show: an accepted answer ends the window, and an empty list
  // just opens no browser.
  CloseDownload();
}

HBRUSH CDlgDownloadAttachFile::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CQevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (!pWnd) return hbr;
  if (pWnd->GetDlgCtrlID() == IDC_DOWNLOAD_FILE) {
    pDC->SetTextColor(0xFF0000);
    // The text background and the returned brush share one colour, otherwise the text would stand
    // in a box of another shade. The brush is a member because Windows still uses it after this
    // returns.
    pDC->SetBkColor(kLinkBack);
    return HBRUSH(m_brLink.GetSafeHandle());
  }
  if (pWnd->GetDlgCtrlID() == IDC_DOWNLOAD_CHECK) pDC->SetTextColor(m_crCheck);
  return hbr;
}

BOOL CDlgDownloadAttachFile::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_bCheckLink && pWnd && pWnd->GetDlgCtrlID() == IDC_DOWNLOAD_CHECK) {
    ::SetCursor(LoadCursor(nullptr, IDC_HAND));
    // TRUE ends the handling of the message; passing it on would let the default cursor replace
    // the hand.
    return TRUE;
  }
  return CQevBaseDialog::OnSetCursor(pWnd, nHitTest, message);
}

// Does something only when OnInitDialog found a .pdf and no program for it. A static control
// reports clicks only with the SS_NOTIFY style, so the dialog template has to keep it.
void CDlgDownloadAttachFile::OnCheckClicked() {
  if (m_bCheckLink) ShellExecute(m_hWnd, "open", kPdfReaderAddress, nullptr, nullptr, SW_SHOWNORMAL);
}
