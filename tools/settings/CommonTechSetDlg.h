// The settings page "定义常用指标": the user picks, from all indicator formulas, the common
// indicators that the chart pages offer, and orders them.
#pragma once

#include <memory>
#include <vector>

#include "tools/common/ItemDragListBox.h"
#include "controls/dialogs/KPPropertyPageBase.h"

class CExpValue;
class CExpression;

// One list row: the row's text (which the drag lists draw) and the formula holder of the
// catalogue.
struct IndicatorListEntry : DragListItem {
  CExpValue* pEntry = nullptr;
  CExpression* Formula() const;
};

// "名称-全称", or the name alone without a full name.
CString IndicatorDisplayText(const CExpression* pFormula);
// The all list's text: the display text cut by whole characters so that it and the common
// mark '*' fit 63 bytes.
CString MarkedIndicatorText(const CString& strText, BOOL bMarked);

class CCommonTechSetDlg : public CKPPropertyPageBase, public CItemDragListOwner {
  DECLARE_DYNAMIC(CCommonTechSetDlg)
 public:
  explicit CCommonTechSetDlg(CWnd* pOwner = nullptr);
  ~CCommonTechSetDlg() override;

  BOOL OnInitDialog() override;
  // Rewrites the shared common-indicator list in the order of the selected list and sets
  // each formula's common bit.
  void OnOK() override;

  // Both lists draw their rows with the indicator image, and a double click moves a row.
  CItemDragListBox m_listSelected;
  CItemDragListBox m_listAll;
  int m_nLastSelection = -1;

  void FillLists();
  // Adds the all list's current entry (bAdd) or removes the selected list's current entry.
  void MoveSelected(BOOL bAdd);
  void AddAll();
  void RemoveAll();
  void MoveEntry(BOOL bUp);
  void UpdateOrderButtons();
  void UpdateAddButton();

  // A double click on a row of the all list adds it; on the selected list, removes it.
  void OnDragListChosen(CItemDragListBox* pList, LPCSTR lpszText) override;
  void OnDragListLeaving(CItemDragListBox*, int) override {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  IndicatorListEntry* SetEntry(CExpValue* pEntry, const CString& strText);
  IndicatorListEntry* EntryAt(CListBox& list, int nIndex) const;
  // The all list's row of the formula; -1 when it is not listed.
  int FindAllListRow(const IndicatorListEntry* pRecord) const;
  void ReplaceRow(CListBox& list, int nIndex, const CString& strText, IndicatorListEntry* pRecord);

  afx_msg void OnSelchangeAll();
  afx_msg void OnSelchangeSelected();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnAddAll();
  afx_msg void OnRemoveAll();
  afx_msg void OnUp();
  afx_msg void OnDown();
  DECLARE_MESSAGE_MAP()

  std::vector<std::unique_ptr<IndicatorListEntry>> m_entries;
};

