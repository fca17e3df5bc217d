// CColorListCtrl: a list view with full-row selection, header drag-and-drop and the program's
// list background colour, whose header may be replaced by a CListHeaderCtrl.
#pragma once

#include "platform/platform.h"

// The background colour the page frames set from the display settings; lists take it when
// they are created.
COLORREF& ListBackgroundColor();

// A header control subclass of a kind chosen by its creator.
class CListHeaderCtrl : public CHeaderCtrl {
 public:
  explicit CListHeaderCtrl(int nKind) : m_nKind(nKind) {}
  int m_nKind;
};

class CColorListCtrl : public CListCtrl {
 public:
  CColorListCtrl() = default;
  ~CColorListCtrl() override;

  // Replaces the list's own header (child 0) by a CListHeaderCtrl of the kind.
  BOOL SubclassHeader(int nKind);
  CListHeaderCtrl* GetReplacedHeader() const { return m_pHeader; }

  CImageList m_images;
  CListHeaderCtrl* m_pHeader = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
