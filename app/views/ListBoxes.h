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

  enum : int { RECORD_SIZE = 256, TEXT_OFFSET = 11 };
  // Copies the record and adds a row with the copy as its data; the row's index.
  int AddRecord(const void* pRecord256);
  // A record of the owner's value (in the owner's bytes) and a text, added as a row.
  int AddTextRecord(LPCSTR lpszText, DWORD_PTR dwValue);
  // The owner's value of a row made by AddTextRecord; 0 for a row without a record.
  DWORD_PTR GetRecordValue(int nIndex) const;
  // The text of a row's record; empty for a row without a record.
  CString GetRecordText(int nIndex) const;
  void ClearRecords();
  int GetRecordCount() const { return int(m_Records.GetSize()); }

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // A double click picks the row for the window that holds the list's owner, the way a click
  // on a tab does, and lets an info page show its content in full.
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  // The record of a row when it is one of this list's copies.
  const BYTE* RecordOf(int nIndex) const;

  CPtrArray m_Records;  // BYTE[256] each, owned
};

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
