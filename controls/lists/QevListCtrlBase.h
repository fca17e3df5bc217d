// CQevListCtrlBase: the list view from which the program's list windows derive. A one-byte
// list kind chosen by the owner decides the image list and extended style and how the list
// reports selection, double clicks, check marks, keys and drags to its parent (WM_USER+10
// and the registered message "Compile Drag Data", both sent).
#pragma once

#include "platform/platform.h"

class CQevListCtrlBase : public CListCtrl {
  DECLARE_DYNCREATE(CQevListCtrlBase)
 public:
  // The report message of the list.
  static constexpr UINT kReportMessage = WM_USER + 10;
  // The registered message of check marks and drags.
  static UINT DragDataMessage();

  CQevListCtrlBase();
  ~CQevListCtrlBase() override;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

  void SetStyleType(BYTE kind);
  // Appends a new StringIntPair {first-column text, item data} for every checked item (image
  // index 1) to the caller's array, which owns them; answers the array's size.
  int GetCheckedItems(CPtrArray& out);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  virtual BOOL TrackDrag(UINT nFlags, CPoint point);

  // A text that is wider than `width`: its longest fitting prefix less four characters,
  // then "..." (a prefix of three characters or fewer keeps its first character only).
  // Double-byte characters are kept whole. The text stays whole when no prefix fits.
  static CString ShortenText(CDC* pDC, const CString& text, int width);

  CPtrArray m_ownedRecords;  // CObject records that subclasses attach to items, freed with the list
  BYTE m_kind = 0;
  DWORD m_reserved1 = 0;
  CImageList m_imageList;
  BOOL m_bDragEnabled = TRUE;
  DWORD m_reserved2 = 0;
  UINT m_customBitmapId = 0;

 protected:
  void FreeOwnedRecords();
  // Toggles (or sets, with `state` 0 or 1) the check mark of an item and reports it.
  void SetCheck(int item, int state);
  CString FirstColumnText(int item);
  BOOL IsCheckList() const { return m_kind == 18 || m_kind == 19; }

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};
