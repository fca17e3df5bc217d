// The owner-drawn list of 256-byte index records in the program's colours, shared by the
// page views' tabs and the info pages.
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
