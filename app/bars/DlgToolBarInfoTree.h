// The info-tree bar (dialog bar type 0x1005, the main frame's bar 4101): a folder list over
// the info category tree built from InfoTree.ini (the formula tree joins it as a folder when
// the formula component is loaded) and the HTML pane of the left info page, the info
// services the user subscribes to. Resting the mouse on an info item pops up its note.
#pragma once

#include "app/bars/DlgToolBarInfoXiaDan.h"
#include "platform/platform.h"

class CNewsTreeCtrl;
class CQevCoolTab;
class CDlgPrompt;
class CHtmlInfoDlg;
struct CommNotify;

// Folder ids of the folder list.
enum : DWORD { INFO_FOLDER_FORMULA = 0, INFO_FOLDER_INFO = 1, INFO_FOLDER_PAGE = 2 };
constexpr UINT kInfoHoverTimer = 11111;
constexpr UINT kInfoHoverDelay = 1500;
constexpr UINT kInfoTreeControlId = 1001;

// Rebuilds the tree from a settings file (InfoTree.ini, or SelectStockTree.ini whose items are
// queries): every root item but the user's own group "我的资讯" goes, then one folder per
// section path level ("公告-上交所"), one item per key with a value "payload;type". The last
// inserted item goes to pLast.
void RebuildInfoTree(CNewsTreeCtrl* pTree, LPCSTR pszFile, HTREEITEM* pLast);

class CDlgToolBarInfoTree : public CTkControlBarQev {
 public:
  CDlgToolBarInfoTree();
  ~CDlgToolBarInfoTree() override;

  virtual CSize GetDefaultSize() { return CSize(127, 200); }
  void LayoutChildren() override;
  // The public background, tree text colour and tree font for the info tree.
  virtual void ApplyDisplaySettings();
  void SelectFolder(DWORD dwFolderId);
  void ShowFolderWindow(CWnd* pWindow, BOOL bShow);
  HTREEITEM AddUserInfoItem(LPCSTR pszGroup, LPCSTR pszName, BYTE nKind, LPCSTR pszFile);
  void RemoveUserInfoItem(LPCSTR pszGroup, LPCSTR pszName);
  void RebuildTree();
  // The pane shows the left info page again (after the info service rewrote it); a page not
  // written yet leaves the pane waiting.
  void RefreshSidePage();
  CHtmlInfoDlg* GetSidePage() const { return m_pSidePage; }

  // The hover of an item: the wait for its note starts unless the same item already waits.
  void OnItemHover(HTREEITEM hItem);
  // The wait is over: the note shows when the cursor is still over the item.
  void OnHoverTimer();
  CNewsTreeCtrl* GetInfoTree() const { return m_pInfoTree; }
  CQevCoolTab* GetFolderList() const { return m_pFolderList; }
  CDlgPrompt* GetNotePopup() const { return m_pNotePopup; }
  HTREEITEM GetHoverItem() const { return m_hHoverItem; }

  // Whether info notes pop up at all (process-wide).
  static BOOL& NotesEnabled();

 protected:
  virtual BOOL IsCursorOverItem(HTREEITEM hItem);
  void AddFolder(LPCSTR pszText, CWnd* pWindow, DWORD dwFolderId);
  void ShowFolderOfIndex(int nIndex);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnGetInfoTip(NMHDR* pNotify, LRESULT* pResult);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTabChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTabRButtonUp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 public:
  CNewsTreeCtrl* m_pInfoTree = nullptr;
  CWnd* m_pFormulaWindow = nullptr;
  CHtmlInfoDlg* m_pSidePage = nullptr;  // the HTML pane; cleared when the pane goes
  CWnd* m_pSecondTree = nullptr;  // never set by this bar
  CQevCoolTab* m_pFolderList = nullptr;
  CWnd* m_pCurrentFolder = nullptr;
  CPtrArray m_Folders;  // CWnd*, in the order the folders were added
  CDlgPrompt* m_pNotePopup = nullptr;
  CString m_strNoteText;
  CString m_strHoverText;
  UINT_PTR m_nHoverTimer = UINT_PTR(-1);
  HTREEITEM m_hHoverItem = nullptr;
};

// The main frame's info-tree bar, made and docked when missing (null without a main frame).
CDlgToolBarInfoTree* GetMainInfoTreeBar(BOOL bCreate);
// Shows the bar when hidden (it then reloads what its folder shows), hides it when shown.
void ToggleMainInfoTreeBar();
