// The formula component "Kestrom.dll": its editors, its import of formula files and its
// colours. One process-wide loader.
#pragma once

#include "core/files/OutsideLibrary.h"

class CFormulaDllLoader : public COutsideLibrary {
 public:
  using PFN_CLOSE_COMPILE = int (*)(void* pArg);
  using PFN_OPEN_EXPRESS = void* (*)(void* pRecord, void* pParent);
  using PFN_OPEN_COMPILE = int (*)(void* pFirst, void* pSecond, void* pThird);
  using PFN_ON_MESSAGE = int (*)(UINT nMessage, WPARAM wParam, LPARAM lParam);
  using PFN_SHOW_EXPRESSION = int (*)(void* pArg);
  using PFN_FIND_EXPRESSION = int (*)(void* pArg);
  using PFN_SET_CONTROL_COLOR = void (*)(int nKind, const void* pColors);

  // Another file name serves tests, which bind stand-ins of their own.
  explicit CFormulaDllLoader(LPCSTR pszFileName = "Kestrom.dll") : COutsideLibrary(pszFileName) {}
  // TRUE when the library is (already) loaded; missing exports stay null.
  BOOL Load();
  // Loads the library first when the export is not bound yet; the component's window or null.
  // The callers' own value comes first (0 from the page frames), the KestromOpenInfo second.
  void* OpenExpress(void* pValue, void* pOpenInfo);
  // The window that the component opened last, while it is a window; null otherwise. Its
  // answers come to it from the page frames before they are processed.
  CWnd* GetOpenWindow() const;
  int CloseCompile(void* pArg);
  int OpenCompile(void* pFirst, void* pSecond, void* pThird);
  int OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
  void SetControlColor(int nKind, const void* pColors);
  int FindExpression(void* pArg);

  PFN_CLOSE_COMPILE m_pfnCloseCompile = nullptr;
  PFN_OPEN_EXPRESS m_pfnOpenExpress = nullptr;
  PFN_OPEN_COMPILE m_pfnOpenCompile = nullptr;
  PFN_ON_MESSAGE m_pfnOnMessage = nullptr;
  PFN_SHOW_EXPRESSION m_pfnShowExpression = nullptr;  // callers use it directly
  PFN_FIND_EXPRESSION m_pfnFindExpression = nullptr;
  PFN_SET_CONTROL_COLOR m_pfnSetControlColor = nullptr;

 private:
  HWND m_hOpenWindow = nullptr;
};

CFormulaDllLoader& GetFormulaDllLoader();
