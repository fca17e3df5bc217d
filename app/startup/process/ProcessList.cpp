/*
 * Takes a snapshot of the running processes, brings a process's window forward, and keeps the one
 * write-data manager of the process. A caller gets a list from CreateProcessList, fills it with
 * Populate and walks it with Next; the entries belong to the list and die at the next Populate or
 * with the list. Both kinds of list reach the system through one shared table of functions, bound
 * at first use. The activator and the manager work independently of the lists.
 */
#include "app/startup/process/ProcessList.h"

#include <new>
#include <vector>

#include "platform/afx/ole/Ole.h"
#include "platform/sys/process/SystemMessage.h"
#include "platform/sys/process/ToolHelp.h"

namespace {

// The process functions, bound by name: the snapshot functions from the already loaded
// "KERNEL32.DLL", the process-status functions from "PSAPI.DLL" (loaded here when it is not
// yet, and then freed at exit). Each group counts only when all three entries exist.
struct ProcessApi {
  HANDLE(WINAPI* pfnCreateToolhelp32Snapshot)(DWORD, DWORD) = nullptr;
  BOOL(WINAPI* pfnProcess32First)(HANDLE, LPPROCESSENTRY32) = nullptr;
  BOOL(WINAPI* pfnProcess32Next)(HANDLE, LPPROCESSENTRY32) = nullptr;
  BOOL(WINAPI* pfnEnumProcesses)(DWORD*, DWORD, DWORD*) = nullptr;
  DWORD(WINAPI* pfnGetModuleFileNameExA)(HANDLE, HMODULE, LPSTR, DWORD) = nullptr;
  BOOL(WINAPI* pfnEnumProcessModules)(HANDLE, HMODULE*, DWORD, LPDWORD) = nullptr;
  HMODULE hLoadedPsapi = nullptr;
  bool bBound = false;

  // Only a library loaded here is released; a handle from GetModuleHandle carries no reference of
  // its own and must not be freed.
  ~ProcessApi() {
    if (hLoadedPsapi) ::FreeLibrary(hLoadedPsapi);
  }
  template <typename T>
  static void Bind(T& pfn, HMODULE hModule, LPCSTR pszName) {
    pfn = hModule ? reinterpret_cast<T>(::GetProcAddress(hModule, pszName)) : nullptr;
  }
  // The flag is set before the binding, so the lookup runs a single time: an entry not found then
  // stays null until the program ends.
  void BindOnce() {
    if (bBound) return;
    bBound = true;
    HMODULE hKernel = ::GetModuleHandle("KERNEL32.DLL");
    Bind(pfnCreateToolhelp32Snapshot, hKernel, "CreateToolhelp32Snapshot");
    Bind(pfnProcess32First, hKernel, "Process32First");
    Bind(pfnProcess32Next, hKernel, "Process32Next");
    HMODULE hPsapi = ::GetModuleHandle("PSAPI.DLL");
    if (!hPsapi) hPsapi = hLoadedPsapi = ::LoadLibrary("PSAPI.DLL");
    Bind(pfnEnumProcesses, hPsapi, "EnumProcesses");
    Bind(pfnGetModuleFileNameExA, hPsapi, "GetModuleFileNameExA");
    Bind(pfnEnumProcessModules, hPsapi, "EnumProcessModules");
  }
  bool HasToolhelp() const { return pfnCreateToolhelp32Snapshot && pfnProcess32First && pfnProcess32Next; }
  bool HasPsapi() const { return pfnEnumProcesses && pfnGetModuleFileNameExA && pfnEnumProcessModules; }
};

ProcessApi& GetProcessApi() {
  static ProcessApi api;
  api.BindOnce();
  return api;
}

}  // namespace

// Returns FALSE with an empty list when the functions are missing or the snapshot fails. Once the
// snapshot exists the result is TRUE, however many entries the walk yields.
BOOL CToolhelpProcessList::Populate() {
  Clear();
  ProcessApi& api = GetProcessApi();
  if (!api.HasToolhelp()) return FALSE;
  HANDLE hSnapshot = api.pfnCreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (hSnapshot == INVALID_HANDLE_VALUE) return FALSE;
  PROCESSENTRY32 entry{};
  // Process32First checks the record's size, so it has to be set before the first call.
  entry.dwSize = QPROCESSENTRY32_MIN_SIZE;
  for (BOOL b = api.pfnProcess32First(hSnapshot, &entry); b; b = api.pfnProcess32Next(hSnapshot, &entry))
    Add(entry.th32ProcessID, entry.szExeFile);
  ::CloseHandle(hSnapshot);
  return TRUE;
}

// Asks for the ids first and then opens each process for its path, which costs more calls than the
// snapshot way.
BOOL CPsapiProcessList::Populate() {
  Clear();
  ProcessApi& api = GetProcessApi();
  if (!api.HasPsapi()) return FALSE;
  // Room for 10,000 ids; EnumProcesses fills no more than fit and reports the bytes it wrote, so
  // further processes would be left out unnoticed.
  std::vector<DWORD> ids(10000);
  DWORD dwBytes = 0;
  const BOOL bResult = api.pfnEnumProcesses(ids.data(), DWORD(ids.size() * sizeof(DWORD)), &dwBytes);
  if (!bResult) return FALSE;
  // The count comes back in bytes: 400 bytes are 100 ids of four bytes each.
  for (DWORD i = 0; i < dwBytes / sizeof(DWORD); ++i) {
    char szPath[MAX_PATH] = "";
    if (HANDLE hProcess = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i])) {
      // There is room for one module handle only. The first module of a process is its program
      // file, so the path read next is that of the program.
      HMODULE hModule = nullptr;
      DWORD dwNeeded = 0;
      if (api.pfnEnumProcessModules(hProcess, &hModule, sizeof hModule, &dwNeeded))
        api.pfnGetModuleFileNameExA(hProcess, hModule, szPath, sizeof szPath);
      ::CloseHandle(hProcess);
    }
    // Also reached when the process could not be opened, so the list still holds its id. The entry
    // opens a handle of its own; the one used above is closed by now.
    Add(ids[i], szPath);
  }
  return bResult;
}

namespace {

// EnumWindows passes a single value to its callback, so the wanted id and the windows found travel
// together in this record.
struct ProcessWindowSearch {
  DWORD dwProcessId;
  std::vector<HWND> windows;
};

}  // namespace

// ---- Entries and lists ----

CProcessEntry::CProcessEntry(DWORD dwProcessId, LPCSTR pszName) : m_dwProcessId(dwProcessId), m_strName(pszName) {
  // The handle stays null for id 0, the system's idle process, and when access is refused; users
  // of m_hProcess have to check it.
  if (dwProcessId != 0) m_hProcess = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, dwProcessId);
}

CProcessEntry::~CProcessEntry() {
  if (m_hProcess) ::CloseHandle(m_hProcess);
}

CProcessList::~CProcessList() { Clear(); }

// The array holds untyped pointers, so each is cast back before deletion; otherwise the entry's
// destructor would not run and its process handle would stay open.
void CProcessList::Clear() {
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete static_cast<CProcessEntry*>(m_entries[i]);
  m_entries.RemoveAll();
  m_nPosition = 0;
}

void CProcessList::Add(DWORD dwProcessId, LPCSTR pszName) { m_entries.Add(new CProcessEntry(dwProcessId, pszName)); }

// The returned entry is only lent: the caller must not delete it or keep it past the next
// Populate.
CProcessEntry* CProcessList::Next() {
  if (m_nPosition >= m_entries.GetSize()) return nullptr;
  return static_cast<CProcessEntry*>(m_entries[m_nPosition++]);
}

// The caller owns the returned list and must delete it. The list is still empty and needs a
// Populate; null can also mean that memory ran out.
CProcessList* CreateProcessList() {
  ProcessApi& api = GetProcessApi();
  // The third way, over the system's performance data, has nothing to read on this system.
  if (api.HasToolhelp()) return new (std::nothrow) CToolhelpProcessList;
  if (api.HasPsapi()) return new (std::nothrow) CPsapiProcessList;
  return nullptr;
}

// ---- Activator ----

CProcessWindowActivator::CProcessWindowActivator() { m_bComInitialised = SUCCEEDED(::CoInitialize(nullptr)); }

// CoInitialize also succeeds when COM was already initialised on the thread, and each success
// needs its own CoUninitialize. The object must therefore be destroyed on the thread that made it.
CProcessWindowActivator::~CProcessWindowActivator() {
  if (m_bComInitialised) ::CoUninitialize();
}

// Works in two passes: the enumeration gathers all top-level windows of the process, then the loop
// activates the first suitable one.
BOOL CProcessWindowActivator::ActivateProcessWindow(int nProcessId) {
  ProcessWindowSearch search{DWORD(nProcessId), {}};
  ::EnumWindows(
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        auto* pSearch = reinterpret_cast<ProcessWindowSearch*>(lParam);
        DWORD dwOwner = 0;
        ::GetWindowThreadProcessId(hWnd, &dwOwner);
        if (dwOwner == pSearch->dwProcessId) pSearch->windows.push_back(hWnd);
        // TRUE keeps the enumeration going to the last window.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  for (HWND hWnd : search.windows) {
    char szText[1024] = "";
    // GetParent also returns the owner of a popup window, so owned dialogs are passed over as well
    // as untitled and hidden windows.
    if (::GetParent(hWnd) || ::GetWindowText(hWnd, szText, sizeof szText) <= 0 || !::IsWindowVisible(hWnd)) continue;
    if (::IsIconic(hWnd)) ::ShowWindow(hWnd, SW_RESTORE);
    ::SetForegroundWindow(hWnd);
    ::SetActiveWindow(hWnd);
    ::SetFocus(hWnd);
    return TRUE;
  }
  return FALSE;
}

CString CProcessWindowActivator::FormatSystemError(int nCode, LPCSTR pszText) {
  char szMessage[1024];
  // Without FORMAT_MESSAGE_IGNORE_INSERTS a system text with placeholders such as %1 would ask for
  // arguments that are not supplied here.
  DWORD dwLength = ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(nCode),
                                   0, szMessage, sizeof szMessage, nullptr);
  // "Access is denied." with its line break is 19 characters long, so the zero goes to index 17,
  // right after the full stop. A length of 0 means that no text was found.
  if (dwLength >= 2) szMessage[dwLength - 2] = 0;  // the system's line break
  else lstrcpy(szMessage, "Unknown error.");
  CString strText(pszText ? pszText : "");
  strText += "\r\n";
  strText += szMessage;
  return strText;
}

void CProcessWindowActivator::ShowSystemError(int nCode, LPCSTR pszText) {
  ::MessageBox(nullptr, FormatSystemError(nCode, pszText), nullptr, MB_OK | MB_ICONSTOP);
}

// ---- Write-data manager ----

CWriteDataManager::CWriteDataManager()
    : m_hQueueMutex(::CreateMutex(nullptr, FALSE, nullptr)), m_hStateMutex(::CreateMutex(nullptr, FALSE, nullptr)) {}

CWriteDataManager::~CWriteDataManager() {
  // Destroyed at process exit, when no worker runs and the layer's per-thread state may be
  // gone already: the queue is emptied without taking its mutex.
  for (INT_PTR i = 0; i < m_queue.GetSize(); ++i) delete[] static_cast<BYTE*>(m_queue[i]);
  m_queue.RemoveAll();
  ::CloseHandle(m_hQueueMutex);
  ::CloseHandle(m_hStateMutex);
}

// Waits at most a second for the mutex; a timeout gives 0, the same value as the stopped state.
int CWriteDataManager::GetRunState() {
  if (::WaitForSingleObject(m_hStateMutex, 1000) != WAIT_OBJECT_0) return 0;
  const int nState = m_nRunState;
  ::ReleaseMutex(m_hStateMutex);
  return nState;
}

// Only the running state changes, from 1 to -1; 0 and -1 stay as they are. The call does not wait
// for a worker to end, and it leaves no request when the mutex is not free within a second.
void CWriteDataManager::Stop() {
  if (::WaitForSingleObject(m_hStateMutex, 1000) != WAIT_OBJECT_0) return;
  if (m_nRunState == 1) m_nRunState = -1;
  ::ReleaseMutex(m_hStateMutex);
}

// Made at the first call and destroyed at process exit.
CWriteDataManager& GetWriteDataManager() {
  static CWriteDataManager manager;
  return manager;
}
