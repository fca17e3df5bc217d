// List boxes shared by dialogs and views: the owner-drawn list of 256-byte index records in
// the program's colours, and the drag list whose rows the user moves by drag and drop.
#pragma once

#include "platform/platform.h"

// A list of 256-byte records: 11 bytes of the owner's, then the row's terminated text. The
// owner gives it LBS_OWNERDRAWFIXED without LBS_HASSTRINGS.
class CKPListBoxIndex : public CListBox {
  DECLARE_DYNCREATE(CKPListBoxIndex)
 public:
  CKPListBoxIndex();
  ~CKPListBoxIndex() override;

  // Copies the record and adds a row with the copy as its data; the row's index.
  int AddRecord(const void* pRecord256);
  void ClearRecords();
  int GetRecordCount() const { return int(m_Records.GetSize()); }

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

  CPtrArray m_Records;  // BYTE[256] each, owned
};

// The row data of a drag list.
struct DragListItem {
  INT32 value = 0;
  CString text;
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
  BYTE m_cMode = 1;
};
