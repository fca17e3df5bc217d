// The application's document services: its templates (through the document manager), File
// New and Open, the recent-file list kept in the profile, and the command line.
#include <cstring>

#include "platform/afx/app/CommandLineInfo.h"
#include "platform/afx/AfxRes.h"
#include "platform/afx/docview/DocTemplate.h"
#include "platform/afx/docview/Document.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

namespace {
constexpr char kRecentFileSection[] = "Recent File List";
constexpr char kRecentFileEntry[] = "File%d";
constexpr char kSettingsSection[] = "Settings";
constexpr char kPreviewPagesEntry[] = "PreviewPages";
}  // namespace

// ---- Templates and documents ----

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  // The manager comes into being with the first template, so the other document methods here take
  // a null m_pDocManager to mean that no templates exist and answer with null, zero, TRUE or
  // nothing done.
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

// Without a manager there is nothing to save, so the answer is TRUE and a caller that is about to
// close may go on.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}

int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }

void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}

// WM_CLOSE is sent instead of destroying the window, so the main window's own close handling runs
// and can still decline.
void CWinApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---- Recent files ----

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

// Replaces the list in memory with the one in the profile, so entries added since the last
// SaveStdProfileSettings are lost when this is called again. With nMaxMRU 0 the pointer stays
// null: AddToRecentFileList and SaveStdProfileSettings then do nothing, and the menu item is
// disabled.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  if (nMaxMRU > 16) nMaxMRU = 16;
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU != 0) {
    m_pRecentFileList = new CRecentFileList(0, kRecentFileSection, kRecentFileEntry, int(nMaxMRU));
    m_pRecentFileList->ReadList();
  }
  (void)GetProfileInt(kSettingsSection, kPreviewPagesEntry, 0);
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

// Turns the command id into an index by its distance from ID_FILE_MRU_FILE1: the id two above it
// gives index 2. FALSE, for a missing list or an index outside it, tells the command routing that
// the command was not handled here.
BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  int nIndex = int(nID) - ID_FILE_MRU_FILE1;
  if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize()) return FALSE;
  // The path is held in a local string, so opening the document does not depend on the list entry
  // staying as it was.
  CString path = (*m_pRecentFileList)[nIndex];
  // A file that cannot be opened any more leaves the list.
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(nIndex);
  // The answer is TRUE even when the file failed to open: the command was still dealt with, and no
  // other handler should get it.
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (!m_pRecentFileList) {
    pCmdUI->Enable(FALSE);
    return;
  }
  m_pRecentFileList->UpdateMenu(pCmdUI);
}

// The update handler is tied to the first id alone and passes the menu on to the list, while one
// command handler takes the range of ids and works out the entry from the id it gets.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
END_MESSAGE_MAP()

// ---- The command line ----

void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag)
    ParseParamFlag(pszParam);
  else
    ParseParamNotFlag(pszParam);
  // This has to follow the storing of the parameter, because ParseLast looks at the file name and
  // the command that all the words together have left.
  ParseLast(bLast);
}

// The flag comes without its leading '/' or '-', and the whole word is compared without regard to
// case, so "/PT" and "-pt" mean the same and "pt" is not mistaken for "p". An unknown flag is
// ignored; of several that set m_nShellCommand, the last one counts.
void CCommandLineInfo::ParseParamFlag(LPCSTR pszParam) {
  CString flag = pszParam;
  if (flag.CompareNoCase("pt") == 0) {
    m_nShellCommand = FilePrintTo;
  } else if (flag.CompareNoCase("p") == 0) {
    m_nShellCommand = FilePrint;
  } else if (flag.CompareNoCase("Register") == 0 || flag.CompareNoCase("Regserver") == 0) {
    m_nShellCommand = AppRegister;
  } else if (flag.CompareNoCase("Unregister") == 0 || flag.CompareNoCase("Unregserver") == 0) {
    m_nShellCommand = AppUnregister;
  } else if (flag.CompareNoCase("dde") == 0) {
    m_nShellCommand = FileDDE;
  } else if (flag.CompareNoCase("Embedding") == 0) {
    // This flag and Automation leave m_nShellCommand alone, so ProcessShellCommand still carries
    // out whatever command is set there.
    m_bRunEmbedded = TRUE;
    m_bShowSplash = FALSE;
  } else if (flag.CompareNoCase("Automation") == 0) {
    m_bRunAutomated = TRUE;
    m_bShowSplash = FALSE;
  }
}

// Each word goes into the first field that is still empty, so order matters: "/pt a.txt Laser drv
// port1" fills all four. In "a.txt Laser /pt" the word Laser is dropped, because FilePrintTo is
// not yet set when it arrives. An empty quoted word leaves its field open for the next one.
void CCommandLineInfo::ParseParamNotFlag(LPCSTR pszParam) {
  // The first plain parameter is the file; after /pt come the printer, driver and port.
  if (m_strFileName.IsEmpty())
    m_strFileName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
    m_strPrinterName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
    m_strDriverName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
    m_strPortName = pszParam;
}

// FileNew still standing at the last word means that no flag chose another command, so a lone
// "a.txt" becomes FileOpen, while "/p a.txt" stays FilePrint.
void CCommandLineInfo::ParseLast(BOOL bLast) {
  if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}

// Splits the line completely before passing words on, because ParseParam must be told which word
// is the last. With no words at all it is not called, and rCmdInfo keeps the values it came with.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  // The words of m_lpCmdLine: quoted parts keep their spaces; "/x" and "-x" are flags.
  std::vector<CString> words;
  const char* p = m_lpCmdLine ? m_lpCmdLine : "";
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    // Trailing blanks end here; without this test they would add an empty last word.
    if (!*p) break;
    CString word;
    bool quoted = false;
    // A quote only switches the mode and is not copied: ab"c d"e becomes the single word abc de. A
    // quote left open takes in the rest of the line.
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '"')
        quoted = !quoted;
      else
        word += *p;
      ++p;
    }
    words.push_back(word);
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const CString& w = words[i];
    // A lone "/" or "-" is too short to be a flag and counts as a plain parameter. The quotes are
    // gone by now, so a quoted "/p" is a flag as well.
    BOOL bFlag = w.GetLength() > 1 && (w[0] == '/' || w[0] == '-');
    rCmdInfo.ParseParam(bFlag ? w.GetString() + 1 : w.GetString(), bFlag, i + 1 == words.size());
  }
}

// TRUE lets the program go on to its message loop. FALSE stands both for a failure and for a
// command after which the program should simply end, as with printing and registering.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // With no templates nothing is made, and that is no failure.
      if (!m_pDocManager || m_pDocManager->m_templateList.IsEmpty()) return TRUE;
      OnFileNew();
      // OnFileNew returns nothing, so success is judged by whether a main window exists
      // afterwards.
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      if (!OpenDocumentFile(rCmdInfo.m_strFileName)) return FALSE;
      return TRUE;
    case CCommandLineInfo::FilePrintTo:
    case CCommandLineInfo::FilePrint:
      // Printing is not part of this program: the document is opened and the program ends.
      if (!OpenDocumentFile(rCmdInfo.m_strFileName)) return FALSE;
      if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
      return FALSE;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
      return FALSE;  // nothing to register: the program ends
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
    default:
      return TRUE;
  }
}
