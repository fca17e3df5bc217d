// The page reserved for the window of the outside news library (QevNewsDll.dll): one hosted
// child that fills the page, keys and info requests that reach the page as "QEV Comm Data"
// records passed on, and a close call to the library when the page ends.
#pragma once

#include "views/pageview/ViewCutPage.h"

class CExtDataDll;

// The binding of the news library, made (and the library loaded) on first use; null when
// none is held.
CExtDataDll*& NewsLibraryBinding();

class CViewSpecial : public CViewCutPage {
  DECLARE_DYNCREATE(CViewSpecial)
 public:
  CViewSpecial();

  // The window of the news library that fills the page (not owned); null for none.
  void SetHostedWindow(CWnd* pWnd);
  CWnd* GetHostedWindow() const { return m_pHosted; }
  void SetTitleStringId(int nId) { m_nTitleId = nId; }

  void OnSize(UINT nType, int cx, int cy) override;
  void Layout(const CRect& rect, int nFlags) override;
  CString GetTitle() override;
  // A forwarding record (wParam the number of "QEV Comm Data"): its message, wParam and
  // lParam at bytes 6, 10 and 14. 1 for a key passed to the page; else 0.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

  // Tells the news library to close and lets it go; a page tells it once.
  void CloseNewsLibrary();

 protected:
  void PostNcDestroy() override;

  CWnd* m_pHosted = nullptr;
  int m_nTitleId = -1;
  BOOL m_bLibraryClosed = FALSE;
};
