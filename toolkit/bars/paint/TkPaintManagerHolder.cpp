/*
 * Owns the one current paint manager, replaces it on request and relays system changes to it. The
 * constructor registers the object as the process holder, records the Windows version and binds
 * the theme library. The first request for a manager creates a default one if none was selected.
 * Window notifications pass a filter that picks one bar per frame before they reach the manager.
 * The theme colours read here are kept in the holder, where a paint manager picks them up while it
 * rebuilds its own colours.
 */
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

#include "core/base/FixedField.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"

// The position of a name is its index in m_themeApi, so the order must match the k... constants
// below: GetThemeColor, for instance, has to stay at 15 and IsAppThemed at 37.
const char* const CTkPaintManagerHolder::s_themeApiNames[themeApiCount] = {
    "OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText", "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent", "GetThemePartSize", "GetThemeTextExtent", "GetThemeTextMetrics",
    "GetThemeBackgroundRegion", "HitTestThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent", "GetThemeColor", "GetThemeMetric", "GetThemeString", "GetThemeBool",
    "GetThemeInt", "GetThemeEnumValue", "GetThemePosition", "GetThemeFont", "GetThemeRect", "GetThemeMargins",
    "GetThemeIntList", "GetThemePropertyOrigin", "SetWindowTheme", "GetThemeFilename", "GetThemeSysColor",
    "GetThemeSysColorBrush", "GetThemeSysBool", "GetThemeSysSize", "GetThemeSysFont", "GetThemeSysString",
    "GetThemeSysInt", "IsThemeActive", "IsAppThemed", "GetWindowTheme", "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled", "GetThemeAppProperties", "SetThemeAppProperties", "GetCurrentThemeName",
    "GetThemeDocumentationProperty", "DrawThemeParentBackground", "EnableTheming", "DrawThemeBackgroundEx"};

// Entry i is the property whose colour lands in m_taskbandColors[i]. Paint managers index that
// array by position, so reordering these numbers would silently swap colours.
const int CTkPaintManagerHolder::s_taskbandProperties[taskbandColorCount] = {3804, 3805, 3806, 3807,
                                                                             3808, 3821, 3823};

namespace {

// Indexes of the four entry points the toolkit calls.
enum { kOpenThemeData = 0, kCloseThemeData = 1, kGetThemeColor = 15, kIsAppThemed = 37 };

typedef BOOL (*IsAppThemedFn)();
typedef HTHEME (*OpenThemeDataFn)(HWND, LPCWSTR);
typedef HRESULT (*GetThemeColorFn)(HTHEME, int, int, int, COLORREF*);
typedef HRESULT (*CloseThemeDataFn)(HTHEME);

// Set by the first holder constructed and cleared by its destructor. Code that runs while the
// holder is being built can use it without re-entering the function-local static in
// TkPaintManagerHolder().
CTkPaintManagerHolder* g_processHolder = nullptr;

}  // namespace

CTkPaintManagerHolder& TkPaintManagerHolder() {
  static CTkPaintManagerHolder holder;
  return holder;
}

CTkPaintManagerHolder* TkCurrentPaintManagerHolder() { return g_processHolder; }

// Registration comes first, so that the holder can already be found during the rest of
// construction. A second holder would leave the first one registered.
CTkPaintManagerHolder::CTkPaintManagerHolder() {
  if (!g_processHolder) g_processHolder = this;
  m_strOsDescription = "Unknown";
  // GetVersionExA fails unless the size is filled in first: five 4-byte fields plus 128 characters
  // of service pack text make 148. On failure the description stays "Unknown" and the flag bytes
  // stay zero.
  m_osVersion.dwOSVersionInfoSize = 148;
  if (GetVersionExA(&m_osVersion)) DetectWindowsVersion(m_osVersion);
  BindThemeApi();
}

CTkPaintManager* CTkPaintManagerHolder::MakeDefaultManager() const {
  // Asked for before any style was chosen: the flat style, as if it had been selected.
  auto* self = const_cast<CTkPaintManagerHolder*>(this);
  // The cast selects the overload that takes a manager; a bare nullptr would fit the CRuntimeClass
  // one equally well.
  self->SelectPaintManager(static_cast<CTkPaintManager*>(nullptr));
  return m_pPaintManager;
}

CTkPaintManagerHolder::~CTkPaintManagerHolder() {
  // The manager goes before the process pointer is cleared, so its destructor can still find the
  // holder.
  delete m_pPaintManager;
  m_pPaintManager = nullptr;
  if (g_processHolder == this) g_processHolder = nullptr;
}

// Flags are rebuilt from zero, so the method can be called again with another record. For NT 5.1,
// m_osFlags becomes osNT | osWinXP = 0x90 and m_ntFlags 0x07.
void CTkPaintManagerHolder::DetectWindowsVersion(const OSVERSIONINFOA& info) {
  m_osVersion = info;
  m_osFlags = 0;
  m_ntFlags = 0;
  const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
  const char* name = "";
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      m_osFlags |= osWin32s;
      name = "Win32s";
      break;
    case VER_PLATFORM_WIN32_WINDOWS:
      // osWin95 marks the whole 9x family, not just Windows 95: version 4.10 ends with osWin95,
      // osWin98OrLater and osWin98 all set, 0x0E.
      m_osFlags |= osWin95;
      if (major > 4 || (major == 4 && minor != 0)) m_osFlags |= osWin98OrLater;
      if (!(m_osFlags & osWin98OrLater)) {
        name = "Windows 95";
      } else if (major == 4 && minor != 0) {
        m_osFlags |= osWin98;
        name = "Windows 98";
      } else {
        name = "Windows 98 or later";
      }
      break;
    case VER_PLATFORM_WIN32_NT:
      m_osFlags |= osNT;
      if (major == 5 && minor == 0) {
        m_osFlags |= osWin2000;
        name = "Windows 2000";
      } else if (major == 5 && minor == 1) {
        m_osFlags |= osWinXP;
        name = "Windows XP";
      } else if (major != 5) {
        name = "Windows NT";
        if (major == 4) m_osFlags |= osNT4;
      }
      // These bits accumulate: 4.0 gives 0x01, 5.0 gives 0x03, 5.1 and above give 0x07.
      if (major >= 4) m_ntFlags |= ntAtLeast4;
      if (major >= 5) m_ntFlags |= ntAtLeast5;
      if (major > 5 || (major == 5 && minor != 0)) m_ntFlags |= ntAbove50;
      break;
    default:
      break;
  }
  CString csd = FieldText(info.szCSDVersion, sizeof info.szCSDVersion);
  // The result reads like "Windows XP v.5.1 (build 2600) Service Pack 3".
  m_strOsDescription.Format("%s v.%lu.%lu (build %lu) %s", name, (unsigned long)major, (unsigned long)minor,
                            (unsigned long)info.dwBuildNumber, (LPCSTR)csd);
}

void CTkPaintManagerHolder::BindThemeApi() {
  // Nothing is reread while both bits are set. A caller that wants fresh colours after a theme
  // change must clear them first, as the Office 2003 manager does.
  if ((m_themeFlags & (themeApiBound | themeTaskbandColors)) == (themeApiBound | themeTaskbandColors)) return;
  // Cleared up front so that each early return below leaves them unset; themeColorsAllowed is not
  // touched.
  m_themeFlags &= BYTE(~(themeAppThemed | themeTaskbandColors));

  // The library is looked for once: the search goes through several folders and names, and
  // the colours are reloaded a few times while the main frame is built.
  if (!m_hUxTheme && !m_bUxThemeSought) {
    // Set before the search, so a failed search is not repeated either.
    m_bUxThemeSought = true;
    m_hUxTheme = GetModuleHandleA("uxtheme.dll");
    if (!m_hUxTheme) m_hUxTheme = LoadLibraryA("uxtheme.dll");
  }
  int found = 0;
  for (int k = 0; k < themeApiCount; ++k) {
    FARPROC proc = m_hUxTheme ? GetProcAddress(m_hUxTheme, s_themeApiNames[k]) : nullptr;
    m_themeApi[k] = proc;
    if (proc) ++found;
  }
  if (!m_hUxTheme || found == 0) return;
  // Only these four are required; the other slots may stay null.
  if (!m_themeApi[kIsAppThemed] || !m_themeApi[kOpenThemeData] || !m_themeApi[kCloseThemeData] ||
      !m_themeApi[kGetThemeColor])
    return;

  m_themeFlags |= themeApiBound;
  if (reinterpret_cast<IsAppThemedFn>(m_themeApi[kIsAppThemed])()) m_themeFlags |= themeAppThemed;

  static const WCHAR kTaskband[] = {'t', 'a', 's', 'k', 'b', 'a', 'n', 'd', 0};
  HTHEME theme = reinterpret_cast<OpenThemeDataFn>(m_themeApi[kOpenThemeData])(GetDesktopWindow(), kTaskband);
  if (!theme) return;
  auto getColor = reinterpret_cast<GetThemeColorFn>(m_themeApi[kGetThemeColor]);
  int read = 0;
  // Stops at the first failing HRESULT, so `read` counts the leading successes. The bound is
  // tested before the array is indexed.
  while (read < taskbandColorCount && getColor(theme, 2, 0, s_taskbandProperties[read], &m_taskbandColors[read]) >= 0)
    ++read;
  // All or nothing: after six of seven reads the array is partly overwritten, but the bit stays
  // clear and HasThemeColors() reports false.
  if (read == taskbandColorCount) m_themeFlags |= themeTaskbandColors;
  reinterpret_cast<CloseThemeDataFn>(m_themeApi[kCloseThemeData])(theme);
}

// Takes ownership of `pm` even on failure. The old manager is deleted before the new one is
// checked, so a refused object leaves none current, and the next ToolkitAutoPtrGet() builds the
// default. Passing the current manager again succeeds without rebuilding its colours.
bool CTkPaintManagerHolder::SelectPaintManager(CTkPaintManager* pm) {
  if (m_pPaintManager) {
    if (m_pPaintManager == pm) return true;
    delete m_pPaintManager;
    m_pPaintManager = nullptr;
  }
  CTkPaintManager* next = pm ? pm : new CTkPaintManagerXP;
  if (!next->IsKindOf(RUNTIME_CLASS(CTkPaintManager))) {
    delete next;
    return false;
  }
  // Installed before the colours are built, so code reached from there that asks for the current
  // manager gets this one instead of starting a default.
  m_pPaintManager = next;
  m_pPaintManager->ReloadSystemColors();
  m_pPaintManager->RebuildColorMap();
  return true;
}

bool CTkPaintManagerHolder::SelectPaintManager(CRuntimeClass* rc) {
  if (!rc) return m_pPaintManager ? true : SelectPaintManager(static_cast<CTkPaintManager*>(nullptr));
  CObject* object = rc->CreateObject();
  if (!object) return false;
  // Checked before the hand-over, because the other overload drops the current manager first. Here
  // a class of the wrong kind leaves it in place.
  if (!object->IsKindOf(RUNTIME_CLASS(CTkPaintManager))) {
    delete object;
    return false;
  }
  return SelectPaintManager(static_cast<CTkPaintManager*>(object));
}

bool CTkPaintManagerHolder::IsToolkitFrameWindow(CWnd* pWnd) {
  if (TkIsKindOfClassNamed(pWnd, "CTkStatusControlBar")) return true;
  CWnd* pFrameWnd = pWnd ? (pWnd->IsFrameWnd() ? pWnd : pWnd->GetParentFrame()) : nullptr;
  // Bars in a floating frame are judged by the main frame that owns it.
  if (pFrameWnd && pFrameWnd->IsKindOf(RUNTIME_CLASS(CTkMiniDockFrameWnd))) pFrameWnd = pFrameWnd->GetParentFrame();
  if (!pFrameWnd || !pFrameWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return true;
  if (pFrameWnd->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) return true;
  auto* pFrame = static_cast<CFrameWnd*>(pFrameWnd);
  // One bar of the frame lets a broadcast through: its status bar, else its first toolkit dock bar.
  CControlBar* pStatus = pFrame->GetControlBar(AFX_IDW_STATUS_BAR);
  // The status bar itself has already returned true at the top, so with one present the frame's
  // other windows are refused.
  if (TkIsKindOfClassNamed(pStatus, "CTkStatusControlBar")) return pWnd == pStatus;
  // The order decides: with outer bars at the top and left, only the top one passes.
  for (UINT nID : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT}) {
    CControlBar* pBar = TkFindDockBar(pFrame, nID);
    if (pBar && pBar->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar))) return pWnd == pBar;
  }
  return true;
}

void CTkPaintManagerHolder::OnSysColorChange(CWnd* pWnd) {
  // With no manager yet there is nothing to update, and a notification does not create one.
  if (!IsToolkitFrameWindow(pWnd) || !m_pPaintManager) return;
  m_pPaintManager->OnSysColorChange();
}

void CTkPaintManagerHolder::OnSettingChange(CWnd* pWnd, UINT nFlags, LPCSTR lpszSection) {
  if (!IsToolkitFrameWindow(pWnd) || !m_pPaintManager) return;
  m_flags &= BYTE(~1);
  m_pPaintManager->OnSettingChange(nFlags, lpszSection);
}

void CTkPaintManagerHolder::OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy) {
  // Done ahead of the filter, so the remembered colour depth is dropped whichever window reports
  // the change.
  CTkPaintManager::ForgetScreenBitsPerPixel();
  if (!IsToolkitFrameWindow(pWnd) || !m_pPaintManager) return;
  m_flags &= BYTE(~1);
  m_pPaintManager->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CTkPaintManagerHolder::OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  if (!IsToolkitFrameWindow(pWnd) || !m_pPaintManager) return;
  m_flags &= BYTE(~1);
  m_pPaintManager->OnThemeChanged(wParam, lParam);
}
