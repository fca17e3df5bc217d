/*
 * Implements the application object and the process-wide services around it: start-up, resource
 * lookup, the profile and the wait cursor. AfxWinMain picks up the object recorded in g_app, fills
 * in the names it lacks, runs the two Init steps and then the message loop. Integer and binary
 * profile writes and binary reads go through the string functions, and profile access needs
 * m_pszProfileName, which AfxWinMain supplies when the program has not. The wait cursor's count is
 * kept per thread, while the application pointer and resource handle are shared by all threads.
 */
#include "platform/afx/app/WinApp.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/afx/app/AfxState.h"
#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)

namespace {
// The first CWinApp constructed; later ones do not replace it, and only its own destructor clears
// it.
CWinApp* g_app = nullptr;
std::mutex g_moduleMutex;
HINSTANCE g_hResource = nullptr;
// Kept apart from the handle so that a null set on purpose differs from one never set.
bool g_hResourceSet = false;
}  // namespace

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() {
  if (g_app && g_app->m_hInstance) return g_app->m_hInstance;
  return ::GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  // AfxGetInstanceHandle runs with the lock held, so it must not call back into the resource
  // handle functions: the mutex is not recursive.
  return g_hResourceSet ? g_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  g_hResource = hInstResource;
  g_hResourceSet = true;
}

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType) {
  // A null type skips both searches and yields the program's handle; LoadCursor and LoadIcon below
  // ask this way.
  HINSTANCE hInst = AfxGetResourceHandle();
  // The framework's own templates (the printing dialog, the preview tool bar) live in the
  // layer's table, found when the program's resources do not replace them.
  if (!lpszType || QFindResourceData(hInst, lpszName, lpszType, nullptr, nullptr)) return hInst;
  static const HINSTANCE hFramework = QGetModuleInstance(reinterpret_cast<const void*>(&AfxFindResourceHandle));
  if (hFramework && QFindResourceData(hFramework, lpszName, lpszType, nullptr, nullptr)) return hFramework;
  // Found in neither place: the handle returned is no proof that the resource exists, so the
  // caller still has to check its load.
  return hInst;
}

LPCSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : ""; }

// ---- CWinApp ----

CWinApp::CWinApp(LPCSTR lpszAppName) {
  if (!g_app) g_app = this;
  if (lpszAppName) m_pszAppName = strdup(lpszAppName);
  // The main thread's CWinThread is the application.
  AfxGetThreadState()->m_pThread = this;
  m_nThreadID = ::GetCurrentThreadId();
  m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp() {
  delete m_pDocManager;  // and the templates it owns
  m_pDocManager = nullptr;
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  for (LPCSTR* p : {&m_pszAppName, &m_pszExeName, &m_pszProfileName, &m_pszRegistryKey, &m_pszHelpFilePath}) {
    // These strings are released with free, so each must be null or come from malloc or strdup,
    // never a literal or new[].
    free(const_cast<char*>(*p));
    *p = nullptr;
  }
  // Cleared after the deletions above, so AfxGetApp still answers while they run.
  if (g_app == this) g_app = nullptr;
  m_hThread = nullptr;  // the main thread has no handle of ours to close
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  if (!m_pMainWnd) AfxPostQuitMessage(0);  // nothing to show: the pump ends at once
  return CWinThread::Run();
}

// Count 0 runs the base and asks for another call, count 1 runs it again and stops, and higher
// counts do nothing. The base's own answer is ignored.
BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
    return TRUE;  // once more, for the temporary objects
  }
  if (lCount == 1) CWinThread::OnIdle(lCount);
  return FALSE;
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();  // the recent files, when the program keeps them
  return int(m_msgCur.wParam);
}

// ---- Profile ----

static CString ProfileFile(const CWinApp* app) {
  // A null and an empty name both mean no profile: reads then give the default and writes return
  // FALSE.
  if (app->m_pszProfileName && *app->m_pszProfileName) return app->m_pszProfileName;
  return "";
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  CString file = ProfileFile(this);
  // The result is unsigned: a default of -1 comes back as 4294967295 until cast to int.
  if (file.IsEmpty()) return UINT(nDefault);
  return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, file);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  char text[16];
  snprintf(text, sizeof text, "%d", nValue);
  return WriteProfileString(lpszSection, lpszEntry, text);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  CString file = ProfileFile(this);
  if (!lpszDefault) lpszDefault = "";
  if (file.IsEmpty()) return lpszDefault;
  // Grow the buffer until the value fits (the result is nSize - 1 when it was cut).
  std::vector<char> buffer(4096);
  for (;;) {
    DWORD got = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, buffer.data(), DWORD(buffer.size()), file);
    // A value of 4094 characters fits the first buffer; one of 4095 looks the same as a cut one
    // and causes another round. The size goes 4096, 16384 and so on up to 16 MB, where the text is
    // returned even if cut.
    if (got + 1 < buffer.size() || buffer.size() >= (1u << 24)) return CString(buffer.data(), int(got));
    buffer.resize(buffer.size() * 4);
  }
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  CString file = ProfileFile(this);
  if (file.IsEmpty()) return FALSE;
  return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, file);
}

// Binary values are stored as two letters per byte, 'A' plus the low nibble, then 'A' plus the
// high nibble, so that existing profiles read back unchanged.
BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  *ppData = nullptr;
  *pBytes = 0;
  CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
  // A missing entry and an empty one look alike here, so a value written with zero bytes reads
  // back as FALSE.
  if (text.IsEmpty()) return FALSE;
  UINT n = UINT(text.GetLength()) / 2;
  // On success the caller owns this array and frees it with delete[].
  auto* data = new BYTE[n];
  for (UINT i = 0; i < n; ++i) {
    BYTE lo = BYTE(text[int(2 * i)] - 'A'), hi = BYTE(text[int(2 * i + 1)] - 'A');
    // The cast to BYTE wraps letters below 'A' to large values ('0' gives 239), so one comparison
    // rejects both sides of 'A' to 'P'.
    if (lo > 15 || hi > 15) {
      delete[] data;  // not a value this function wrote
      return FALSE;
    }
    data[i] = BYTE((hi << 4) | lo);
  }
  *ppData = data;
  *pBytes = n;
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  std::string text(size_t(nBytes) * 2, 'A');
  for (UINT i = 0; i < nBytes; ++i) {
    // The byte 0x3F becomes "PD": 15 gives 'P', then 3 gives 'D'.
    text[2 * i] = char('A' + (pData[i] & 0x0F));
    text[2 * i + 1] = char('A' + ((pData[i] >> 4) & 0x0F));
  }
  return WriteProfileString(lpszSection, lpszEntry, text.c_str());
}

// ---- Cursors and icons ----

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const {
  return ::LoadCursor(AfxFindResourceHandle(lpszResourceName, nullptr), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const {
  return ::LoadIcon(AfxFindResourceHandle(lpszResourceName, nullptr), lpszResourceName);
}
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

// ---- Wait cursor ----

static void DoWaitCursorState(int nCode) {
  // Calls nest: for 1, 1, -1, -1 the count goes 1, 2, 1, 0, and only the first and last touch the
  // cursor. An unmatched -1 is ignored, and 0 shows the wait cursor again if something changed it
  // during the wait.
  AFX_THREAD_STATE* state = AfxGetThreadState();
  if (nCode > 0) {
    if (state->m_nWaitCursorCount++ == 0) state->m_hcurWaitCursorRestore = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  } else if (nCode < 0) {
    if (state->m_nWaitCursorCount > 0 && --state->m_nWaitCursorCount == 0) ::SetCursor(state->m_hcurWaitCursorRestore);
  } else if (state->m_nWaitCursorCount > 0) {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  }
}

void CWinApp::DoWaitCursor(int nCode) { DoWaitCursorState(nCode); }

static void WaitCursor(int nCode) {
  // Waiting also works without an application object, since the count lives in the thread's state.
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(nCode);
  else
    DoWaitCursorState(nCode);
}

void CCmdTarget::BeginWaitCursor() { WaitCursor(1); }
void CCmdTarget::EndWaitCursor() { WaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { WaitCursor(0); }

CWaitCursor::CWaitCursor() { WaitCursor(1); }
CWaitCursor::~CWaitCursor() { WaitCursor(-1); }
void CWaitCursor::Restore() { WaitCursor(0); }

// ---- Start-up ----

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
  // The application object must be constructed before this point, typically as a global.
  CWinApp* app = AfxGetApp();
  if (!app) {
    fprintf(stderr, "quelbo: no application object\n");
    return -1;
  }
  app->m_hInstance = hInstance ? hInstance : ::GetModuleHandle(nullptr);
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  // The order matters, as each name defaults to the one before: an application named "Demo" gets
  // "Demo" and "Demo.INI". This precedes InitInstance so that it can already read the profile.
  if (!app->m_pszAppName) app->m_pszAppName = strdup("Quelbo");
  if (!app->m_pszExeName) app->m_pszExeName = strdup(app->m_pszAppName);
  if (!app->m_pszProfileName) {
    CString ini = CString(app->m_pszExeName) + ".INI";
    app->m_pszProfileName = strdup(ini);
  }
  // A second CWinApp would have taken this slot in its constructor; the one being run takes it
  // back.
  AfxGetThreadState()->m_pThread = app;
  if (!app->InitApplication() || !app->InitInstance()) {
    // A failed start may leave a main window behind, or a pointer whose window is already gone,
    // hence the IsWindow test.
    if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

// ---- Exceptions ----

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage("\xD5\xD2\xB2\xBB\xB5\xBD\xCB\xF9\xD0\xE8\xB5\xC4\xD7\xCA\xD4\xB4\xA1\xA3", lpszError,
                     nMaxError);  // 找不到所需的资源。
}

// Thrown as a pointer, so a handler must catch a pointer type; catching by reference would not
// match.
void AfxThrowResourceException() { throw new CResourceException(); }
