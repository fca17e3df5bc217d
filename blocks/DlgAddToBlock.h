// CDlgAddToBlock: the block management dialog. It shows the block categories, the blocks of a
// category and the securities of a block; it creates, renames, empties and deletes blocks,
// moves them between user categories, picks a block for its caller and keeps each block's
// report heading. The watch list "自选板块" always exists and is never renamed or deleted.
#pragma once

#include <cstdint>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "platform/platform.h"

class StockRecord;
struct StockKey;

class CDlgAddToBlock : public CQevBaseDialog {
 public:
  CDlgAddToBlock(int nMode, CWnd* pParent);
  ~CDlgAddToBlock() override;

  CQevListCtrlBase blockList;
  CString countText;
  CQevListCtrlBase codeList;
  CQevListCtrlBase categoryList;
  int modeKind = 0;
  BOOL modeIsAll = FALSE;
  CString editOldName;
  CWnd* parent = nullptr;
  CComboBox headingCombo;
  int mode = 0;
  CString currentCategory;
  CStringArray systemCategories;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void FillCategoryList();
  void FillBlockList(CString strCategory);
  void FillCodeList(LPCSTR pszBlock);
  void FillHeadingCombo();
  void UpdateButtons();
  static void EnsureWatchListFile();
  BOOL ShowSecurityInActivePage(StockRecord* pStock);
  CString SelectedBlock();

  // The commands (buttons and keys).
  void OnNewBlock();
  void OnRenameBlock();
  // An in-place rename's end: the new text (trimmed here); TRUE when the block was renamed.
  BOOL RenameBlock(int nItem, CString strNew);
  void OnEmptyBlock();
  void OnDeleteBlock();
  void DeleteCategory();
  void OnAddCodes();
  void OnRemoveCode();
  void OnBlockWizard();
  // A drop of the selected blocks on the category under a screen point; 1 when moved.
  LRESULT DropOnCategory(CPoint screenPoint);
  // A security another window hands over: added to the selected block.
  LRESULT AddHandedOver(const StockKey& key);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void ShowCount(LPCSTR pszFormat);
  void SelectCode(StockRecord* pStock);
  void Announce();
  BOOL IsUserCategory() const;
  BOOL IsSystemCategory(const CString& strName) const;

  afx_msg LRESULT OnListNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCategoryBeginEdit(NMHDR* pNMHDR, LRESULT* pResult) { *pResult = 1; (void)pNMHDR; }
  afx_msg void OnHeadingChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// The name dialog of a new block.
class CDlgNewName : public CQevBaseDialog {
 public:
  explicit CDlgNewName(CWnd* pParent = nullptr);
  CString name;
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

