// What the features ask of the shell beyond the active page: opening pages and the shell's
// own windows. The shell's main window implements it; the features find it through the main
// window and never name the shell's classes.
#pragma once
#include "platform/platform.h"

class CGridColumn;
class CKPGridTable;
class CMenu;
class CNewsTreeCtrl;
class CPageFrame;

class IShellCommands {
 public:
  // Opens (bOpen) or finds the page of a page template; the page's frame, or null.
  virtual CPageFrame* OpenPageByTemplate(int nTemplateId, BOOL bOpen) = 0;
  // Opens or finds the page of a name; the page's frame, or null.
  virtual CPageFrame* OpenPageByName(LPCSTR pszName, BOOL bActivate) = 0;
  // The keyboard wizard for a key typed in a window: the wizard, or null when the key opens none.
  virtual CWnd* ShowKeyboardWizardForKey(CWnd* pWnd, const MSG* pMsg) = 0;
  // The title of the active page as the shell shows it: the text (empty and not bKeep: the page view's own title).
  virtual void SetActivePageTitle(LPCSTR pszText, BOOL bKeep) = 0;
  // A window of the formula component with its prompt and target; null when the component is not loaded.
  virtual void* OpenFormulaWindow(DWORD dwType, LPCSTR pszPrompt, void* pTarget, int nMode) = 0;
  // A child HTML view of a parent window showing a file or address; null when it cannot be made.
  virtual CWnd* CreateHtmlView(CWnd* pParent, UINT nID, LPCSTR pszUrl) = 0;
  // A report grid's display-fields dialog, at the grid's column group; IDOK or IDCANCEL.
  virtual INT_PTR RunGridDisplayFields(CKPGridTable* pTable) = 0;
  // A report grid's column-format dialog, at the column; IDOK or IDCANCEL.
  virtual INT_PTR RunGridColumnFormat(CKPGridTable* pTable, CGridColumn* pColumn) = 0;
  // The main window takes its changed settings again (boss key, tips, page turning).
  virtual void ApplyMainSettings() = 0;
  // After colour, font or display changes: every page frame and the shell's bars take them;
  // the page of the frame given (null: none) is drawn again.
  virtual void BroadcastSettingsChange(CPageFrame* pFrame) = 0;
  // The window of a folder of the navigation bar (its tree), or null while the bar is not made.
  virtual CWnd* FindNavToolBarButton(int nFolder) = 0;
  // Appends the push subscriptions of the securities the program watches (the index strip's
  // and the open windows'), as the data side sends them, to a bundle of requests.
  virtual void AddPushSubscriptions(CPtrArray& packets, CWordArray& lengths) = 0;
  // Runs a configured program with its arguments (null: none): the shell's program start's result.
  virtual int RunExternalProgram(LPCSTR pszPath, LPCSTR pszArguments) = 0;
  // An info page view (or one of its panes) shows (bShow) or hides a text or address.
  virtual void ShowInfoPageText(CWnd* pInfoView, LPCSTR pszText, BOOL bShow) = 0;
  // The menu of the main window's menu bar, or null.
  virtual CMenu* GetMainMenu() = 0;
  // The tree of the main window's info-tree bar while the bar exists, or null.
  virtual CNewsTreeCtrl* GetInfoTreeCtrl() = 0;
  // An item of a user's group in the info-tree bar (the group made on its first item); nothing without the bar.
  virtual void AddUserInfoItem(LPCSTR pszGroup, LPCSTR pszName, BYTE nKind, LPCSTR pszFile) = 0;
  // Removes an item of a user's group from the info-tree bar.
  virtual void RemoveUserInfoItem(LPCSTR pszGroup, LPCSTR pszName) = 0;
  // The application's bridge to the web page (a link with a query opens a page of the program: 1).
  virtual int RunWebPageRequest(int nCode, void* pData) = 0;

 protected:
  ~IShellCommands() = default;
};

// The shell of the main window, or null while there is no main window of the shell's.
inline IShellCommands* GetShellCommands() { return dynamic_cast<IShellCommands*>(AfxGetMainWnd()); }
