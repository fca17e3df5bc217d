/*
 * Forwards calls to the formula component, whose functions are bound by name at run time. Load
 * fills the function pointers, and the forwarding methods test theirs and do nothing or return 0
 * or null when it is unbound. OpenExpress alone loads the library on demand; the others depend on
 * an earlier Load. It also answers single-indicator requests itself and remembers the window that
 * the component opened.
 */
#include "tools/common/FormulaDllLoader.h"

#include "core/base/ComponentRecords.h"
#include "tools/common/DlgIndicatorPick.h"

BOOL CFormulaDllLoader::Load() {
  // The exports are bound once, right after loading; later calls leave the pointers alone.
  if (IsLoaded()) return TRUE;
  if (!LoadModule()) return FALSE;
  Bind(m_pfnCloseCompile, "QevCloseCompile");
  Bind(m_pfnOpenExpress, "QevOpenExpress");
  Bind(m_pfnOpenCompile, "QevOpenCompile");
  Bind(m_pfnOnMessage, "QevOnMessage");
  Bind(m_pfnShowExpression, "KPShowExpression");
  Bind(m_pfnFindExpression, "KPFindExpression");
  Bind(m_pfnSetControlColor, "SetControlColor");
  return TRUE;
}

void* CFormulaDllLoader::OpenExpress(void* pValue, void* pOpenInfo) {
  // The component has no picker for a single indicator: the program's own chooser answers.
  if (auto* pInfo = static_cast<KestromOpenInfo*>(pOpenInfo); pInfo && pInfo->windowType == FORMULA_PICK_INDICATOR)
    return RunIndicatorPick(pInfo, AfxGetMainWnd());
  // After a failed load each call tries again. If the library is loaded but lacks the export, Load
  // returns at once and the result is null.
  if (!m_pfnOpenExpress) Load();
  void* pResult = m_pfnOpenExpress ? m_pfnOpenExpress(pValue, pOpenInfo) : nullptr;
  // Some requests answer a result code instead of a window: the answer counts as the open
  // window only when it is the object of a window that exists (compared, never dereferenced).
  if (pResult) {
    struct Search {
      const void* pObject;
      HWND hFound;
    } search{pResult, nullptr};
    ::EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
          auto* pSearch = reinterpret_cast<Search*>(lParam);
          // FromHandlePermanent finds existing window objects only and creates no temporary ones,
          // so a result code matches nothing. Returning FALSE ends the enumeration at the first
          // match.
          if (CWnd::FromHandlePermanent(hWnd) != pSearch->pObject) return TRUE;
          pSearch->hFound = hWnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    // A result without a window leaves the previously remembered one in place.
    if (search.hFound) m_hOpenWindow = search.hFound;
  }
  return pResult;
}

CWnd* CFormulaDllLoader::GetOpenWindow() const {
  // A handle is stored because it can be tested after the window is gone. FromHandle may return a
  // temporary object, so callers should not keep the pointer.
  return m_hOpenWindow && ::IsWindow(m_hOpenWindow) ? CWnd::FromHandle(m_hOpenWindow) : nullptr;
}

int CFormulaDllLoader::CloseCompile(void* pArg) { return m_pfnCloseCompile ? m_pfnCloseCompile(pArg) : 0; }

int CFormulaDllLoader::OpenCompile(void* pFirst, void* pSecond, void* pThird) {
  return m_pfnOpenCompile ? m_pfnOpenCompile(pFirst, pSecond, pThird) : 0;
}

int CFormulaDllLoader::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  return m_pfnOnMessage ? m_pfnOnMessage(nMessage, wParam, lParam) : 0;
}

void CFormulaDllLoader::SetControlColor(int nKind, const void* pColors) {
  if (m_pfnSetControlColor) m_pfnSetControlColor(nKind, pColors);
}

int CFormulaDllLoader::FindExpression(void* pArg) { return m_pfnFindExpression ? m_pfnFindExpression(pArg) : 0; }

CFormulaDllLoader& GetFormulaDllLoader() {
  static CFormulaDllLoader loader;
  return loader;
}
