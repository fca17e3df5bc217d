// The info index page view: a one-column list of info titles beside the info browser view of
// the same page. A node of the info tree arrives with WM_USER+10 (or is opened in the
// info-tree bar while the view is the page's current one); the view asks the info
// server for it and lists the titles the answer carries; a chosen title's text shows in the
// browser. Titles can go to the favourites, be deleted from a favourites file, be all chosen.
#pragma once

#include "core/info/InfoListEntry.h"
#include "views/pageview/ViewCutPage.h"

class CQevListCtrlBase;

// Ids of the view's list and commands.
enum : UINT {
  INFOINDEX_LIST_ID = 30776,
  ID_INFOINDEX_ADD_FAVOURITES = 30796,
  ID_INFOINDEX_DELETE = 30797,
  ID_INFOINDEX_SELECT_ALL = 30798,
  INFOINDEX_NODE_MESSAGE = WM_USER + 10,
};
// The info module's operations on the view: 6 resets it.
constexpr WPARAM INFOINDEX_RESET = 6;

class CViewInfoIndex : public CViewCutPage {
  DECLARE_DYNCREATE(CViewInfoIndex)
 public:
  CViewInfoIndex();
  ~CViewInfoIndex() override;

  CQevListCtrlBase* GetTitleList() const { return m_pList; }
  // The node last given, a copy the view owns; null before the first or after a reset.
  const InfoItemRecord* GetCurrentNode() const { return m_bHasNode ? &m_Node : nullptr; }
  // The view's own key fields (the second is the favourites file a delete rewrites) and the
  // request flag ('Y' or 'y' asks with flag 8 as well).
  void SetKeyFields(LPCSTR psz1, LPCSTR psz2, LPCSTR psz3, LPCSTR psz4);
  const CString& GetKeyField(int n) const { return m_strKeys[n & 3]; }
  char GetRequestFlag() const { return m_cRequestFlag; }
  // Empties the list and forgets the node; 'Y', 'N', 'y' or 'n' set the request flag.
  void Reset(char cFlag);
  // Asks the info server for the current node's item (its text, or the titles of an index
  // node); FALSE when nothing went out.
  BOOL RequestData();
  // The info browser of the page, asked of the page frame; null without a frame.
  CView* FindInfoBrowser(int nKind);
  // Enters the titles of an info data block, each with the node's security and key text;
  // the number entered.
  int InsertTitles(const BYTE* pBlock, int nLength);
  // The requester key of the view's own index requests.
  INT32 GetRequesterKey() const { return m_lRequesterKey; }

  // ---- Commands ----
  void AddSelectedToFavourites();
  void DeleteSelected();
  void SelectAll();
  // 30796 and 30797: whether the item is enabled; -1 for other ids.
  int GetCommandState(UINT nID);

  void ShowTableContextMenu(UINT nHint, int x, int y) override;
  // The right button over the list shows the view's own menu.
  void OnContextMenu(CWnd* pWnd, CPoint point) override;
  void Layout(const CRect& rect, int nFlags) override;
  void RefreshView(CPoint point) override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // A title-list node opened in the info tree is this view's node, as WM_USER+10 gives one.
  BOOL TakeInfoTreeNode(const InfoItemRecord* pNode) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnSize(UINT nType, int cx, int cy) override;
  // Hands a request to the page frame; tests record it.
  virtual void SendInfoRequest(const BYTE* pRecord, int nLength, int nFlags);
  afx_msg LRESULT OnNodeMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInfoModuleMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnAddFavourites() { AddSelectedToFavourites(); }
  afx_msg void OnDeleteSelected() { DeleteSelected(); }
  afx_msg void OnSelectAll() { SelectAll(); }
  afx_msg void OnUpdateItemCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  // Frees the record of a list item and forgets it.
  void FreeItemRecord(int nItem);
  void ApplyListLook();
  CRect ListRect();

  CQevListCtrlBase* m_pList = nullptr;
  InfoItemRecord m_Node{};
  BOOL m_bHasNode = FALSE;
  // Whether the current node is one of the list's own titles (its text goes to the browser)
  // or a node from outside (its answer lists titles).
  BOOL m_bNodeIsTitle = FALSE;
  CPtrArray m_ItemRecords;  // InfoItemRecord*, owned
  StockRecord* m_pStock = nullptr;
  CString m_strKeys[4];
  char m_cRequestFlag = '-';
  INT32 m_lRequesterKey = 0;
  BYTE m_cSequence = 0;
};
