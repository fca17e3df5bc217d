// The info page view as the info windows see it: the info browser shows its items' texts in
// one, and the windows that open an item in the active page switch the page's one. The page
// views' info page implements it; the info windows never name the page view's class.
#pragma once

#include "platform/platform.h"

class CPtrArray;
struct InfoItemRecord;
struct InfoListEntry;
struct StockKey;

class IInfoPageView {
 public:
  // The kind of info shown (0: the items' list and texts).
  virtual void SetInfoKind(int nKind) = 0;
  // List mode: the rows of saved records or of title records under a caption, with the key
  // fields and the security the items' texts are asked for.
  virtual void ShowInfoList(LPCSTR pszKey1, const InfoListEntry* pSelected, const StockKey* pStock,
                            const CPtrArray* pArrayA, const CPtrArray* pArrayB, LPCSTR pszCaption, LPCSTR pszKey2,
                            LPCSTR pszKey3, LPCSTR pszKey4, const InfoItemRecord* pRecords, int nCount) = 0;
  // An info text: HTML in the browser, else plain text in the text pane.
  virtual void WriteInfoHtml(const CString& strText, int nMode, LPCSTR pszTitle) = 0;
  // Shows an address in the browser; 0 when there is no browser.
  virtual int ShowInfoPage(LPCSTR pszAddress, int nInfoKind) = 0;
  // The browser shows the text (not the text pane).
  virtual BOOL IsWebMode() const = 0;

 protected:
  ~IInfoPageView() = default;
};

// The info page view of a window, or null when the window is no info page view.
inline IInfoPageView* InfoPageViewOf(CWnd* pWnd) { return dynamic_cast<IInfoPageView*>(pWnd); }

// The info browser's text pane is an info page view made as a child window of the browser
// (nID its control id): the page views' room installs the maker when it is loaded. Null until
// then, or when the window cannot be made.
using InfoPageViewMaker = CWnd* (*)(CWnd* pParent, UINT nID);
void SetInfoPageViewMaker(InfoPageViewMaker pfnMaker);
CWnd* MakeInfoPageView(CWnd* pParent, UINT nID);
