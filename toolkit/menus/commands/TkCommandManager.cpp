/*
 * Keeps the command profiles by name, maps windows to them, and turns calls that take a profile
 * name into calls on the profile itself. The command methods share one path: GetProfile looks the
 * name up under m_lock and returns a plain pointer, and the work then runs in CTkCommandProfile
 * with that lock released. The window map points into the profile map; this holds because only
 * RemoveAll drops profiles, and it empties both. System notifications enter through
 * CTkCommandManagerHolder, which filters them by window before the manager passes them to the
 * profiles.
 */
#include "toolkit/menus/commands/TkCommandManager.h"

#include <mutex>

#include "toolkit/bars/paint/TkPaintManagerHolder.h"

namespace {

// A null name and TK_DEFAULT_PROFILE reach the same profile; lookups and CreateProfile both go
// through here so that they agree on the key.
LPCSTR ProfileName(LPCSTR lpszName) { return lpszName ? lpszName : TK_DEFAULT_PROFILE; }

}  // namespace

CTkCommandManager::CTkCommandManager() {
  CreateProfile(TK_DEFAULT_PROFILE);
}

CTkCommandManager::~CTkCommandManager() { RemoveAll(); }

void CTkCommandManager::OnSysColorChange() {
  CSingleLock lock(&m_lock, TRUE);
  for (auto& entry : m_profiles) entry.second->OnSysColorChange();
}

void CTkCommandManager::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
  CSingleLock lock(&m_lock, TRUE);
  for (auto& entry : m_profiles) entry.second->OnSettingChange(uFlags, lpszSection);
}

void CTkCommandManager::OnDisplayChange(int nBitsPerPixel, int cx, int cy) {
  CSingleLock lock(&m_lock, TRUE);
  for (auto& entry : m_profiles) entry.second->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CTkCommandManager::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  CSingleLock lock(&m_lock, TRUE);
  for (auto& entry : m_profiles) entry.second->OnThemeChanged(wParam, lParam);
}

CTkCommandProfile* CTkCommandManager::GetProfile(LPCSTR lpszName) const {
  CSingleLock lock(&m_lock, TRUE);
  // find, not operator[]: asking for an unknown name must not leave an empty slot in the map,
  // which the notification loops would then dereference.
  auto it = m_profiles.find(CString(ProfileName(lpszName)));
  return it == m_profiles.end() ? nullptr : it->second.get();
}

bool CTkCommandManager::CreateProfile(LPCSTR lpszName, HWND hWnd) {
  {
    CSingleLock lock(&m_lock, TRUE);
    const CString name = ProfileName(lpszName);
    auto& slot = m_profiles[name];
    // The slot is empty only if operator[] has just made it for a new name. A filled one is kept,
    // so creating "default" again returns true and its commands survive.
    if (!slot) slot = std::make_unique<CTkCommandProfile>(name);
  }
  // The result is dropped: the profile exists by now, and a window bound earlier to another
  // profile stays with that one.
  if (hWnd) BindWindow(lpszName, hWnd);
  return true;
}

// Returns true also when hWnd was bound before, even to another profile: true means that the name
// and the window were usable, not that the binding changed.
bool CTkCommandManager::BindWindow(LPCSTR lpszName, HWND hWnd) {
  if (!hWnd) return false;
  CSingleLock lock(&m_lock, TRUE);
  auto it = m_profiles.find(CString(ProfileName(lpszName)));
  if (it == m_profiles.end()) return false;
  m_windowProfiles.emplace(hWnd, it->second.get());  // a bound window keeps its profile
  return true;
}

LPCSTR CTkCommandManager::GetProfileNameOfWnd(HWND hWnd) const {
  CSingleLock lock(&m_lock, TRUE);
  // ::GetParent gives the owner of an owned popup window, so a popup finds the profile of the
  // window that owns it. The returned text belongs to the profile and lasts no longer than it.
  for (; hWnd; hWnd = ::GetParent(hWnd)) {
    auto it = m_windowProfiles.find(hWnd);
    if (it != m_windowProfiles.end()) return it->second->GetName();
  }
  return nullptr;
}

bool CTkCommandManager::AddCommand(LPCSTR lpszName, const CTkCommandItem& tmpl, bool bUpdate, bool* pbAdded) {
  if (pbAdded) *pbAdded = false;
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile && profile->AddCommand(tmpl, bUpdate, pbAdded);
}

bool CTkCommandManager::RemoveCommand(LPCSTR lpszName, UINT nCmdID, bool* pbRemoved) {
  if (pbRemoved) *pbRemoved = false;
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile && profile->RemoveCommand(nCmdID, pbRemoved);
}

bool CTkCommandManager::RemoveCommandsWithFlags(LPCSTR lpszName, DWORD dwMask, bool bExact) {
  CTkCommandProfile* profile = GetProfile(lpszName);
  if (!profile) return false;
  profile->RemoveCommandsWithFlags(dwMask, bExact);
  // True says that the profile exists, not that a command matched.
  return true;
}

CTkCommandItem* CTkCommandManager::AllocateCommand(LPCSTR lpszName, UINT nCmdID) {
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile ? profile->AllocateCommand(nCmdID) : nullptr;
}

CTkCommandItem* CTkCommandManager::GetCommand(LPCSTR lpszName, UINT nCmdID) const {
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile ? profile->GetCommand(nCmdID) : nullptr;
}

CTkProfileIcon* CTkCommandManager::GetCommandIcon(LPCSTR lpszName, UINT nCmdID) const {
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile ? profile->GetCommandIcon(nCmdID) : nullptr;
}

HICON CTkCommandManager::GetCommandIconHandle(LPCSTR lpszName, UINT nCmdID) const {
  CTkProfileIcon* icon = GetCommandIcon(lpszName, nCmdID);
  return icon ? icon->GetIcon(true) : nullptr;
}

bool CTkCommandManager::LoadMenuCommands(LPCSTR lpszName, HMENU hMenu, bool bUpdate, bool bRecursive,
                                         bool bLoadTexts) {
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile && profile->LoadMenuCommands(hMenu, bUpdate, bRecursive, bLoadTexts);
}

bool CTkCommandManager::LoadToolBarResource(LPCSTR lpszName, LPCSTR lpszResource, UINT** ppIDs, int* pnCount,
                                            bool bUpdate, bool bLoadTexts, COLORREF clrTransparent) {
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile && profile->LoadToolBarResource(lpszResource, ppIDs, pnCount, bUpdate, bLoadTexts, clrTransparent);
}

bool CTkCommandManager::SerializeProfile(LPCSTR lpszName, CArchive& ar) {
  CTkCommandProfile* profile = GetProfile(lpszName);
  return profile && profile->Serialize(ar);
}

void CTkCommandManager::RemoveAll() {
  CSingleLock lock(&m_lock, TRUE);
  // The bindings go first, since they point into the profiles that the next line deletes.
  m_windowProfiles.clear();
  m_profiles.clear();
}

DWORD CTkCommandManager::GetToolkitVersion(bool bShort) {
  // Worked out once, under a lock of its own.
  static std::once_flag once;
  static DWORD dwVersion = 0;
  // CTkCommandProfile::Serialize stores this number and, on loading, refuses an archive whose
  // short form differs, so a change of either high byte makes saved usage counts unreadable.
  std::call_once(once, [] { dwVersion = (2u << 24) | (2u << 16) | (2u << 8) | 1u; });
  return bShort ? (dwVersion >> 16) : dwVersion;
}

CString CTkCommandManager::GetToolkitVersionText(char chSeparator) {
  const DWORD dwVersion = GetToolkitVersion(false);
  CString text;
  text.Format("%u%c%u%c%u%c%u", (dwVersion >> 24) & 0xFF, chSeparator, (dwVersion >> 16) & 0xFF, chSeparator,
              (dwVersion >> 8) & 0xFF, chSeparator, dwVersion & 0xFF);
  return text;
}

// ---- The process's manager ----

CTkCommandManagerHolder::CTkCommandManagerHolder() : m_pManager(new CTkCommandManager) {}

CTkCommandManagerHolder::~CTkCommandManagerHolder() {
  delete m_pManager;
  m_pManager = nullptr;
}

void CTkCommandManagerHolder::OnSysColorChange(CWnd* pWnd) {
  if (m_pManager && TkPaintManagerHolder().IsToolkitFrameWindow(pWnd)) m_pManager->OnSysColorChange();
}

void CTkCommandManagerHolder::OnSettingChange(CWnd* pWnd, UINT uFlags, LPCSTR lpszSection) {
  if (m_pManager && TkPaintManagerHolder().IsToolkitFrameWindow(pWnd)) m_pManager->OnSettingChange(uFlags, lpszSection);
}

void CTkCommandManagerHolder::OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy) {
  if (m_pManager && TkPaintManagerHolder().IsToolkitFrameWindow(pWnd))
    m_pManager->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CTkCommandManagerHolder::OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  if (m_pManager && TkPaintManagerHolder().IsToolkitFrameWindow(pWnd)) m_pManager->OnThemeChanged(wParam, lParam);
}

CTkCommandManagerHolder& TkCommandManagerHolder() {
  // Built on the first call; the language guards the initialisation against two threads arriving
  // together.
  static CTkCommandManagerHolder holder;
  return holder;
}
