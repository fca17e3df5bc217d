// The keyboard menu page: a menu resource shown as a full page. A centred title band above the
// items of the current (sub)menu, drawn as a list; Enter opens an item, a submenu replaces the
// list and Escape goes back one level. Items send a command or carry a command text (a page
// kind and a parameter after the last "?") that opens a page, often after a security is
// chosen.
#pragma once

#include <functional>

#include "app/views/KPBaseView.h"
#include "core/securities/PageParams.h"

// A level's header (item 0): columns, rows, flags and title, separated by ";".
struct MenuPageHeader {
  int nColumns = 1;
  int nRows = 0;
  DWORD dwFlags = 0;
  BOOL bHasTitle = FALSE;  // the flags field is present: the title replaces the page title
  CString strTitle;
};
MenuPageHeader ParseMenuPageHeader(LPCSTR pszText);

// A command text "kind;parameter" made into the page to open: the page parameters, the
// template that shows them (-1 the default quote page), the select-stock dialog's mode (0 none).
struct MenuPageTarget {
  PageParams params{};
  int nTemplate = -1;
  UINT nDialogFlags = 0;
  BOOL bClearCode = FALSE;  // the chosen block's security code is dropped
  BOOL bRequest = TRUE;     // the page asks for its data
};
// FALSE for an unknown kind or a missing required parameter.
BOOL MakeMenuPageTarget(int nKind, LPCSTR pszParameter, MenuPageTarget& target);
// The scroll code of a key (horizontal code in the low byte, vertical in the high byte, 0xFF
// where that bar does not move); -1 for a key that does not scroll.
int MenuPageScrollCode(UINT nChar, BOOL bCtrl);
// Runs a command text "kind;parameter": the dialog when the kind needs one, then the page;
// 1 when a page was opened.
int RunMenuCommandText(LPCSTR pszText);

class CDrawList;

class CViewMenuPage : public CKPBaseView {
  DECLARE_DYNCREATE(CViewMenuPage)
 public:
  CViewMenuPage();
  ~CViewMenuPage() override;

  void OnInitialUpdate() override;
  void BuildPage(int nSelect);
  // Enter: 1 when handled.
  int OpenSelectedItem();
  // Escape: 0 at the root.
  int Back();
  BOOL IsAtRoot() const { return m_Path.GetSize() == 0; }
  CMenu* GetCurrentMenu() { return &m_CurrentMenu; }
  CDrawList* GetList();
  const CString& GetPageTitle() const { return m_strText; }

  int OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void DrawUnderObjects(CDC* pDC) override;

  CMenu m_RootMenu;
  CMenu m_CurrentMenu;
  CUIntArray m_Path;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSizeMsg(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  int TitleBandHeight();
};
