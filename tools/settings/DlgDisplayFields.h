// CDlgDisplayFields: two field lists, the available fields and the displayed ones in display
// order, serving four tasks chosen by the dialog template: the named report column groups
// (10002), the fields and menu texts of the ranking menu (30842), the fields of the star-field
// chart's two axes (10138), and the units linked to an analysis unit (30850).
#pragma once

#include <map>
#include <vector>

#include "tools/common/ItemDragListBox.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "grid/RankingMenuItem.h"


class CDlgDisplayFields : public CQevBaseDialog, public CItemDragListOwner {
  DECLARE_DYNAMIC(CDlgDisplayFields)
 public:
  enum : int { kAxisSlots = 20, kMaxRankingItems = 59 };
  enum : int {
    FILL_SAVED_GROUP = 1,
    FILL_CATALOGUE_GROUP = 2,
    FILL_GRID_COLUMNS = 3,
    FILL_RANKING_ITEMS = 4,
    FILL_LINKED_UNITS = 5,
  };

  // For 30850 the parent is the analysis unit whose links are edited.
  CDlgDisplayFields(CWnd* pParent, UINT nTemplate);
  ~CDlgDisplayFields() override;

  // The template of the dialog constructed last, process-wide.
  static UINT s_nLastTemplate;
  // Column id -> ranking record, filled when the ranking list is loaded and emptied after the
  // ranking fields are saved; it lives for the process.
  static std::map<int, RankingMenuItem>& RankingNameMap();

  // The catalogue's groups a user may pick from (the axes: the four quote and finance groups),
  // without the excluded names; the one named is selected.
  void FillColumnGroupCombo(CComboBox* pCombo, LPCSTR pszSelect, const CStringArray* pExcluded);
  // Empties the target and fills it by mode; item 0 is selected when no name to select is
  // given. The item count.
  int FillFieldList(int nMode, CListBox* pTarget, LPCSTR pszName, CListBox* pSecond, LPCSTR pszSelect, void* pOwner);
  // Adds the selected available field to the displayed ones, or removes the selected
  // displayed field; FALSE when refused or nothing was selected.
  BOOL MoveField(CListBox* pSource);
  // "股票", "期货" and "财务"; an empty name asks about the selected group.
  BOOL IsSystemGroup(LPCSTR pszName);
  // Puts the row-number or marker column first, then code and name; FALSE abandons the save.
  BOOL PrepareGroupForSave();
  // Keeps the menu texts of the previously selected displayed field and shows the new one's.
  void FriendlyNames();
  // The column ids of the two axes.
  const int* GetAxis(int nAxis) const { return nAxis ? m_YAxis : m_XAxis; }

  UINT GetTemplate() const { return m_nTemplate; }

  // A double click on an available field adds it; on a displayed one, removes it.
  void OnDragListChosen(CItemDragListBox* pList, LPCSTR lpszText) override;
  void OnDragListLeaving(CItemDragListBox*, int) override {}

  // An analysis unit of the page that may be linked (30850): its id, its name and itself.
  struct LinkedUnit {
    int id = 0;
    CString name;
    void* unit = nullptr;
  };
  std::vector<LinkedUnit> m_Units;  // the page's other units, filled by the opener
  int m_nOwnerId = 0;               // the unit whose links are edited
  CString m_strOwnerName;

  CString m_strGroup;        // the saved group selected at start (10002), else the first
  CComboBox m_GroupCombo;    // 10013, the saved groups (10002)
  CComboBox m_SourceCombo;   // 10007, the catalogue group of the available list
  CItemDragListBox m_Shown;      // 10008
  CItemDragListBox m_Available;  // 10004
  int m_nLastShown = -1;
  int m_nAxis = -1;  // -1 not loaded, 0 X, 1 Y, -2 while saving
  int m_XAxis[kAxisSlots] = {};
  int m_YAxis[kAxisSlots] = {};

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnAdd();
  afx_msg void OnAddAll();
  afx_msg void OnRemove();
  afx_msg void OnRemoveAll();
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void OnShownSelChange();
  afx_msg void OnAvailableSelChange();
  afx_msg void OnGroupSelChange();
  afx_msg void OnSourceSelChange();
  afx_msg void OnSaveGroup();
  afx_msg void OnSaveGroupAs();
  afx_msg void OnDeleteGroup();
  afx_msg void OnNewCustom();
  afx_msg void OnDeleteCustom();
  afx_msg void OnProperties();
  afx_msg void OnAxisChange();
  DECLARE_MESSAGE_MAP()

  void SaveGroup();
  void ReloadGroup();
  void RefillAvailable();
  void UpdateGroupButtons();
  void UpdateCustomButtons();
  void SwapShown(int nFrom, int nTo);
  void SaveRankingItems();
  // Keeps the shown axis list and shows the checked one.
  void SwitchAxis();
  void SaveAxes();
  void SaveLinkedUnits();
  CString SourceGroupName();

  UINT m_nTemplate;
};

// The text of a list item without the marker of a displayed field.
CString StripFieldMarker(const CString& strText);
