// The drag list whose rows the user moves by drag and drop, shared by the settings dialogs.
#pragma once

#include "platform/platform.h"

// The row data of a drag list.
struct DragListItem {
  INT32 value = 0;
  CString text;
};

class CItemDragListBox;

// What a dialog that holds drag lists hears from them. It is found as the list's parent.
class CItemDragListOwner {
 public:
  virtual ~CItemDragListOwner() = default;
  // Mode 2: a press on another row is about to leave the selected row (its index still).
  virtual void OnDragListLeaving(CItemDragListBox* pList, int nOldIndex) = 0;
  // Modes 1 and 3: a double click chose the selected row (the text is empty: the row is
  // the list's selection).
  virtual void OnDragListChosen(CItemDragListBox* pList, LPCSTR lpszText) = 0;
};

// A drag list whose rows (DragListItem data, LBS_OWNERDRAWFIXED) move by drag and drop.
class CItemDragListBox : public CDragListBox {
 public:
  CItemDragListBox() = default;
  ~CItemDragListBox() override;

  // 1 plain, 2 and 3 as the owner dialog wants them (3: rows with an icon).
  void SetMode(BYTE cMode) { m_cMode = cMode; }
  BYTE GetMode() const { return m_cMode; }

  // Moves the dragged row to the row under the point; a drop on itself or on the row right
  // after it changes nothing.
  void Dropped(int nSrcIndex, CPoint pt) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
  CItemDragListOwner* Owner() const;

  BYTE m_cMode = 1;
};
