// CTkCommandManager: the process's command profiles and the binding of windows to them. A
// window finds its profile through GetProfileNameOfWnd (its own binding or its nearest bound
// ancestor's); lookups and changes of the two maps happen under the manager's lock.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>

#include "toolkit/menus/commands/TkCommandProfile.h"

#define TK_DEFAULT_PROFILE "default"

class CTkCommandManager {
 public:
  // Starts with the profile "default".
  CTkCommandManager();
  CTkCommandManager(const CTkCommandManager&) = delete;
  CTkCommandManager& operator=(const CTkCommandManager&) = delete;
  virtual ~CTkCommandManager();

  // Each passes the notification to every profile, and so to every command's image.
  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);

  // A null name means "default".
  CTkCommandProfile* GetProfile(LPCSTR lpszName) const;
  bool CreateProfile(LPCSTR lpszName, HWND hWnd = nullptr);
  // A window keeps the first profile bound to it.
  bool BindWindow(LPCSTR lpszName, HWND hWnd);
  // The profile of the window or of its nearest bound ancestor; null when there is none.
  LPCSTR GetProfileNameOfWnd(HWND hWnd) const;

  bool AddCommand(LPCSTR lpszName, const CTkCommandItem& tmpl, bool bUpdate = false, bool* pbAdded = nullptr);
  bool RemoveCommand(LPCSTR lpszName, UINT nCmdID, bool* pbRemoved = nullptr);
  bool RemoveCommandsWithFlags(LPCSTR lpszName, DWORD dwMask, bool bExact = false);
  CTkCommandItem* AllocateCommand(LPCSTR lpszName, UINT nCmdID = 0);
  CTkCommandItem* GetCommand(LPCSTR lpszName, UINT nCmdID) const;
  CTkProfileIcon* GetCommandIcon(LPCSTR lpszName, UINT nCmdID) const;
  HICON GetCommandIconHandle(LPCSTR lpszName, UINT nCmdID) const;
  bool LoadMenuCommands(LPCSTR lpszName, HMENU hMenu, bool bUpdate = false, bool bRecursive = true,
                        bool bLoadTexts = true);
  bool LoadToolBarResource(LPCSTR lpszName, LPCSTR lpszResource, UINT** ppIDs = nullptr, int* pnCount = nullptr,
                           bool bUpdate = false, bool bLoadTexts = true,
                           COLORREF clrTransparent = RGB(192, 192, 192));
  bool SerializeProfile(LPCSTR lpszName, CArchive& ar);
  // Deletes every profile and binding.
  void RemoveAll();

  // The toolkit's version: 0x02020201, or 0x202 as the short word.
  static DWORD GetToolkitVersion(bool bShort = false);
  // The four bytes of the version from the highest, in decimal, joined by chSeparator.
  static CString GetToolkitVersionText(char chSeparator = '.');

 private:
  std::map<CString, std::unique_ptr<CTkCommandProfile>> m_profiles;
  std::unordered_map<HWND, CTkCommandProfile*> m_windowProfiles;
  mutable CCriticalSection m_lock;
};

// The process's command manager, made at start-up and destroyed at exit.
class CTkCommandManagerHolder {
 public:
  CTkCommandManagerHolder();
  ~CTkCommandManagerHolder();
  CTkCommandManagerHolder(const CTkCommandManagerHolder&) = delete;
  CTkCommandManagerHolder& operator=(const CTkCommandManagerHolder&) = delete;

  CTkCommandManager* Get() const { return m_pManager; }

  // The system notifications that toolkit windows receive, passed to the manager once per
  // frame: only when the paint manager's holder lets pWnd's notification through.
  void OnSysColorChange(CWnd* pWnd);
  void OnSettingChange(CWnd* pWnd, UINT uFlags, LPCSTR lpszSection);
  void OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy);
  void OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam);

 private:
  CTkCommandManager* m_pManager;
};

CTkCommandManagerHolder& TkCommandManagerHolder();
inline CTkCommandManager* ToolkitAutoPtrGet(const CTkCommandManagerHolder& holder) { return holder.Get(); }
// Shorthand for ToolkitAutoPtrGet(TkCommandManagerHolder()).
inline CTkCommandManager* TkCmdManager() { return TkCommandManagerHolder().Get(); }
