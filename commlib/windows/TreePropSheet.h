// CTreePropSheet: a property sheet that picks its pages from a tree of page titles on the
// left, beside a framed page area whose top band can show the current page's title and
// icon. A title may be a path: "::" separates its levels ("\::" keeps a separator in a title,
// "\\" stands for a backslash); items that stand for a level, not a page, are grouping items
// and show the empty-page message when selected. Tree mode 0 leaves an ordinary tabbed sheet.
#pragma once

#include "controls/dialogs/KPPropertySheetBase.h"
#include "platform/platform.h"

class CSheetPageFrame;

#define TREESHEET_TREE_ID 32494
#define TREESHEET_FRAME_ID 0xFFFF

class CTreePropSheet : public CKPPropertySheetBase {
  DECLARE_DYNAMIC(CTreePropSheet)
 public:
  explicit CTreePropSheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CTreePropSheet() override;

  // Only before the sheet window exists (FALSE afterwards). The caption and image flags are
  // taken only with a non-zero tree mode.
  BOOL SetTreeMode(BOOL bTreeMode, BOOL bPageCaption = FALSE, BOOL bTreeImages = FALSE);
  BOOL SetTreeWidth(int nWidth);
  // A copy of the page images, one per page in page order.
  void SetTabImages(CImageList* pImages);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual CString FormatEmptyPageText(LPCSTR lpszFormat, LPCSTR lpszTitle);
  virtual CTreeCtrl* NewPageTree();
  virtual CSheetPageFrame* NewPageFrame();

  // Splits the first level off a title path: returns it (unescaped) and leaves the rest.
  static CString SplitTitlePath(CString& strPath);
  HTREEITEM InsertPagePath(LPCSTR lpszPath, HTREEITEM hParent);
  void FillPageTree();
  HTREEITEM FindTreeItemOfPage(int nPage, HTREEITEM hStart = TVI_ROOT) const;
  void SelectNextTreePage();
  void SelectPreviousTreePage();

  CTreeCtrl* GetPageTree() const { return m_pPageTree; }
  CSheetPageFrame* GetPageFrame() const { return m_pPageFrame; }
  CImageList& GetTreeImages() { return m_treeImages; }

  // Optional: two images for grouping items (normal, selected); not owned.
  CImageList* m_pDefaultImages = nullptr;
  // Shown in the page area when no page is; one "%s" for the selected item's title.
  CString m_strEmptyPageMessage;

 protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddRemovePage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIsDialogMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTreeSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  bool InTreeMode() const { return m_bTreeMode && m_pPageTree && m_pPageTree->m_hWnd; }
  BOOL TreeKeys(const MSG* pMsg);
  BOOL DeactivateCurrentPage();
  BOOL ActivateTreePage(int nPage);
  LRESULT TellPage(CPropertyPage* pPage, UINT nCode);
  void SyncTreeWithActivePage();
  void RefreshPageCaption();
  HTREEITEM DeepestLast(HTREEITEM hItem) const;

  CImageList m_tabImages;
  BOOL m_bTreeMode = TRUE;
  CTreeCtrl* m_pPageTree = nullptr;
  CSheetPageFrame* m_pPageFrame = nullptr;
  BOOL m_bSelectionGuard = FALSE;
  BOOL m_bPageCaption = FALSE;
  BOOL m_bTreeImages = FALSE;
  CImageList m_treeImages;
  int m_nTreeWidth = 150;
};
