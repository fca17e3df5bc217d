/*
 * Carries the application from start to end: it prepares settings, formulas and display data, runs
 * the message loop, and on exit stores the ex-rights mode and deletes the document manager. The
 * mode is read from the profile at the start and kept as bits in two places that ApplyExRightsMode
 * sets together. The document commands go to a CKPDocManager, made when the first template is
 * added. OnWebPageRequest serves the web page only while its frame is open.
 */
#include "app/startup/app/KPControlApp.h"

#include "controls/bars/MenuXP.h"

#include "chartlib/display/Favorites.h"
#include "chartlib/display/ProfileHelpers.h"
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/settings/DamagedSettings.h"
#include "core/base/Paths.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "platform/afx/AfxRes.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/StyleKeyTemplate.h"

// View-side copy of the ex-rights mode: 0x40000 is set for both modes -1 and 1, 0x80000 for mode 1
// only.
ULONGLONG g_qwExRightsViewFlags = 0;

namespace {
#define SECTION_SYSTEM "system"
#define KEY_EX_RIGHTS "\xB3\xFD\xC8\xA8\xC9\xE8\xD6\xC3"  // 除权设置
#define KEY_LAST_OPEN_DOC "LastOpenDoc"
#define TEMPLATE_WEB_PAGE 30121

// The web page's frame, when it is open.
CKPChildFrame* FindWebPageFrame() { return OpenPageByTemplate(TEMPLATE_WEB_PAGE, FALSE); }
}  // namespace

BEGIN_MESSAGE_MAP(CKPControlApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CKPControlApp::CKPControlApp(LPCSTR lpszAppName) : CWinApp(lpszAppName) {}

// The profile path comes first because the settings check and the later profile reads use it. A
// bare file name gets the settings folder in front; a name that already has a slash or backslash
// is kept.
BOOL CKPControlApp::InitInstance() {
  // P1: the profile lives in the settings folder.
  if (g_strProfilePath.Find('\\') < 0 && g_strProfilePath.Find('/') < 0)
    g_strProfilePath = GetPathOfType(PATH_SETTING) + g_strProfilePath;
  // CWinApp owns this string and releases it with free, so the old one is freed and the new one
  // comes from strdup.
  free(const_cast<char*>(m_pszProfileName));
  m_pszProfileName = strdup(g_strProfilePath);
  // 读取其中完好的设置，其余取缺省值
  CheckSettingsFile(g_strProfilePath, DamagedFileAction::kCopyAside, "\xB6\xC1\xC8\xA1\xC6\xE4\xD6\xD0\xCD\xEA\xBA\xC3\xB5\xC4\xC9\xE8\xD6\xC3\xA3\xAC\xC6\xE4\xD3\xE0\xC8\xA1\xC8\xB1\xCA\xA1\xD6\xB5");
  // P2
  m_strBarStatePath = GetPathOfType(PATH_SETTING) + "Zindle.UIstate";
  m_strBarStateName = "ZindleStar";
  // P3: the resource library, used once when it is there.
  if (HMODULE hMobrel = ::LoadLibrary("Mobrel.dll")) {
    ::GetProcAddress(hMobrel, "QevGetFile");
    // A library without this function is passed over, and the start goes on.
    if (auto pfnLoad = reinterpret_cast<int (*)(LPCSTR, int)>(::GetProcAddress(hMobrel, "QevLoad")))
      pfnLoad(GetAppDirectory(), 0);
    ::FreeLibrary(hMobrel);
  }
  // The formula library (functions, names and the built-in formulas) is in place before any
  // page makes its indicator figures: they find their formulas through it.
  if (InstallFormulaLibrary() != 0)
    WriteQuelboError("QevControl", __LINE__, "some built-in formulas do not compile: their figures stay empty");
  // K-line pages read their favourite bands (the default set "缺省") from the profile.
  SetFavoriteEntryReader(ReadFavoriteBands);
  // P4, P5
  CPublicData* pData = GetPublicData();
  pData->LoadOptionCatalogue();
  pData->LoadCurrentPageStyle();
  LoadDisplayTemplates("", "", 3);
  LoadStyleKeyTemplate();
  // P6
  ApplyExRightsMode(int(GetProfileInt(SECTION_SYSTEM, KEY_EX_RIGHTS, 0)));
  return TRUE;
}

// Both bits are cleared in both places before one is set, so the modes exclude each other. Going
// from 1 to -1 leaves option bit 0x20000 and view flag 0x40000. A value other than -1 or 1 leaves
// all of them clear, which GetExRightsMode reports as 0.
void ApplyExRightsMode(int nMode) {
  CPublicData* pData = GetPublicData();
  pData->ClearOptionBits(0x20000 | 0x40000, 0);
  // The same number differs in meaning here: 0x40000 among the option bits stands for mode 1
  // alone, among the view flags for either mode.
  g_qwExRightsViewFlags &= ~ULONGLONG(0x40000 | 0x80000);
  if (nMode == -1) {
    pData->SetOptionBits(0x20000, 0);
    g_qwExRightsViewFlags |= 0x40000;
  } else if (nMode == 1) {
    pData->SetOptionBits(0x40000, 0);
    g_qwExRightsViewFlags |= 0x40000 | 0x80000;
  }
}

int GetExRightsMode() {
  DWORD dwOptions = GetPublicData()->m_dwOptionFlags[0];
  if (dwOptions & 0x20000) return -1;
  if (dwOptions & 0x40000) return 1;
  return 0;
}

int CKPControlApp::Run() {
  try {
    return CWinApp::Run();
  } catch (...) {
    // An exception that reaches this point ends the message loop. While the main frame is closing
    // it is dropped without a log line.
    if (!g_bMainFrameClosing)
      WriteErrorLine(MODULE_QUELBO, ".\\QevControl", 578, "CKPControlApp::Run()!");
  }
  return 0;
}

BOOL CKPControlApp::PreTranslateMessage(MSG* pMsg) {
  // The release of F12 is swallowed here; its key-down still takes the usual way.
  if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_F12) return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}

int CKPControlApp::ExitInstance() {
  ReleaseMenuXPHook();
  // Written back under the same key that InitInstance reads, so the mode lasts to the next start.
  WriteProfileInt(SECTION_SYSTEM, KEY_EX_RIGHTS, GetExRightsMode());
  int nResult = CWinApp::ExitInstance();
  // The templates go with the application's end, while the process-wide objects that they
  // leave (the template map among them) are still there.
  delete m_pDocManager;
  // The base class destructor deletes this pointer too, so it must be null by then.
  m_pDocManager = nullptr;
  return nResult;
}

BOOL CKPControlApp::OnIdle(LONG lCount) { return CWinApp::OnIdle(lCount) ? TRUE : FALSE; }

// Before a main window exists the calling thread's active window is used, which may be null.
CWnd* CKPControlApp::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  if (m_pMainWnd) return m_pMainWnd;
  return CWnd::GetActiveWindow();
}

// The arguments decide what pData is: null means nCode is a command for the web page's frame,
// g_nMsgGetQevMain means a record that starts with a link, and otherwise it is read as a MSG. The
// caller has to pair them correctly, as the pointer is cast unchecked.
int CKPControlApp::OnWebPageRequest(int nCode, void* pData) {
  if (!pData) {
    if (CKPChildFrame* pFrame = FindWebPageFrame()) pFrame->OnMainCommand(UINT(nCode));
    return 0;
  }
  if (UINT(nCode) == g_nMsgGetQevMain) {
    // The record's first member is a link text: its part after the last '?' is a command.
    const char* pszLink = *static_cast<const char* const*>(pData);
    CString strLink = pszLink ? pszLink : "";
    // A text without a dot is not treated as a link and returns 1.
    if (strLink.Find('.') < 0) return 1;
    // The last '?' counts: "a.htm?x?code=1" passes on "code=1". A link without '?' returns 0.
    int nQuery = strLink.ReverseFind('?');
    if (nQuery < 0) return 0;
    CKPChildFrame* pFrame = FindWebPageFrame();
    auto* pView = pFrame ? DYNAMIC_DOWNCAST(CKPHtmlView, pFrame->GetActiveView()) : nullptr;
    if (!pView) return 0;
    return pView->OpenPageFromQuery(strLink.Mid(nQuery + 1));
  }
  const MSG* pMsg = static_cast<const MSG*>(pData);
  CKPChildFrame* pFrame = FindWebPageFrame();
  if (!pFrame || !pFrame->GetActiveView()) return 0;
  // Characters are passed to the page and answered with 1. The codes 13, 27 and 37 to 40 are left
  // to the caller with 0.
  if (pMsg->message == WM_CHAR && pMsg->wParam != 13 && pMsg->wParam != 27 && !(pMsg->wParam >= 37 && pMsg->wParam <= 40)) {
    pFrame->SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
    return 1;
  }
  return 0;
}

void CKPControlApp::AddDocTemplate(CDocTemplate* pTemplate) {
  // The manager has to be a CKPDocManager, since OpenPageByTemplate finds no page through another
  // class.
  if (!m_pDocManager) m_pDocManager = new CKPDocManager;
  m_pDocManager->AddDocTemplate(pTemplate);
}

// Only the plain start is handled here; other shell commands go to the base. Success is judged by
// whether a main window exists afterwards, not by a return value of the new-file step.
BOOL CKPControlApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  if (rCmdInfo.m_nShellCommand != CCommandLineInfo::FileNew) return CWinApp::ProcessShellCommand(rCmdInfo);
  auto fileNew = [this] {
    // The command is routed first, so that a handler along the command route can take it; the
    // direct call is for when none does.
    if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr)) OnFileNew();
  };
  fileNew();
  if (!m_pMainWnd) {
    // The last opened page may be what failed: start once more without it.
    WriteProfileString("System", KEY_LAST_OPEN_DOC, nullptr);
    fileNew();
  }
  return m_pMainWnd != nullptr;
}

void CKPControlApp::OnFileNew() {
  // A null value deletes the entry; a later page save writes it again.
  WriteProfileString("System", KEY_LAST_OPEN_DOC, nullptr);
  // Without a registered template there is no manager, and the command does nothing.
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CKPControlApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}

void CKPControlApp::OnAppExit() {
  // Leaving through WM_CLOSE gives the main window its normal closing steps instead of stopping
  // the message loop directly.
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}
