// CTkPaintManagerHolder: the one holder of the current paint manager. Built on first use: it
// detects the system version and binds the visual-styles library. The flat style is made only
// when a manager is asked for before any was selected, so that a program that selects its own
// style first (the main frame does) never builds one it throws away. The toolkit windows
// forward colour, setting, display and theme changes through it.
#pragma once

#include "toolkit/bars/paint/TkPaintManager.h"

typedef void* HTHEME;

class CTkPaintManagerHolder {
 public:
  CTkPaintManagerHolder();
  ~CTkPaintManagerHolder();
  CTkPaintManagerHolder(const CTkPaintManagerHolder&) = delete;
  CTkPaintManagerHolder& operator=(const CTkPaintManagerHolder&) = delete;

  // The current manager; the flat style when none was selected yet.
  CTkPaintManager* ToolkitAutoPtrGet() const { return m_pPaintManager ? m_pPaintManager : MakeDefaultManager(); }
  CTkPaintManager* operator->() const { return ToolkitAutoPtrGet(); }

  // Makes `pm` current (the holder owns it); none: a new flat-style manager.
  bool SelectPaintManager(CTkPaintManager* pm = nullptr);
  // Creates and installs an object of `rc`; none: makes sure some manager is current.
  bool SelectPaintManager(CRuntimeClass* rc);

  void BindThemeApi();
  void OnSysColorChange(CWnd* pWnd);
  void OnSettingChange(CWnd* pWnd, UINT nFlags, LPCSTR lpszSection);
  void OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy);
  void OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam);
  // Whether a broadcast notification seen by `pWnd` is processed: every bar of a frame sees it,
  // and only one of them lets it through, so that each frame's change reaches the managers once.
  bool IsToolkitFrameWindow(CWnd* pWnd);

  // Sets the OS and NT flag bytes and the description from a version record.
  void DetectWindowsVersion(const OSVERSIONINFOA& info);

  enum {  // m_osFlags
    osWin32s = 0x01, osWin95 = 0x02, osWin98 = 0x04, osWin98OrLater = 0x08,
    osNT = 0x10, osNT4 = 0x20, osWin2000 = 0x40, osWinXP = 0x80
  };
  enum { ntAtLeast4 = 0x01, ntAtLeast5 = 0x02, ntAbove50 = 0x04 };  // m_ntFlags
  enum {  // m_themeFlags
    themeApiBound = 0x01, themeAppThemed = 0x02, themeTaskbandColors = 0x04, themeColorsAllowed = 0x08
  };
  enum { themeApiCount = 48, taskbandColorCount = 7 };
  static const char* const s_themeApiNames[themeApiCount];
  static const int s_taskbandProperties[taskbandColorCount];

  CTkPaintManager* m_pPaintManager = nullptr;  // null until one is selected or asked for
  BYTE m_flags = 0;
  int m_reserved = 0;
  CString m_strOsDescription;
  OSVERSIONINFOA m_osVersion{};
  BYTE m_osFlags = 0;
  BYTE m_ntFlags = 0;
  FARPROC m_themeApi[themeApiCount]{};
  HMODULE m_hUxTheme = nullptr;
  bool m_bUxThemeSought = false;  // the library was looked for (found or not)
  BYTE m_themeFlags = themeColorsAllowed;
  COLORREF m_taskbandColors[taskbandColorCount]{};

  // Whether the theme-colour bits (bound, task-band colours read, allowed) are all set.
  bool HasThemeColors() const {
    const BYTE need = themeApiBound | themeTaskbandColors | themeColorsAllowed;
    return (m_themeFlags & need) == need;
  }

 private:
  CTkPaintManager* MakeDefaultManager() const;
};

// The process-wide holder, built on first use.
CTkPaintManagerHolder& TkPaintManagerHolder();
// The process-wide holder while it exists (also during its own construction), else null.
CTkPaintManagerHolder* TkCurrentPaintManagerHolder();
// The current paint manager.
inline CTkPaintManager* ToolkitAutoPtrGet() { return TkPaintManagerHolder().ToolkitAutoPtrGet(); }
