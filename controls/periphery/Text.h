// CText: an edit control with its own colours and font and an optional filter of typed
// characters, used by the info and notice windows.
#pragma once

#include <memory>

#include "controls/periphery/QevEdit.h"

// Maps a typed character to the one to insert; 0 refuses it.
class CTextCharFilter {
 public:
  virtual ~CTextCharFilter() = default;
  virtual UINT MapChar(UINT nChar) = 0;
};

class CText : public CQevEdit {
  DECLARE_DYNCREATE(CText)
 public:
  CText();

  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetTextColor() const { return m_clrText; }
  COLORREF GetBkColor() const { return m_clrBk; }
  // The control owns the filter; nullptr removes it.
  void SetCharFilter(CTextCharFilter* pFilter) { m_pFilter.reset(pFilter); }

  CBrush m_brBk;
  COLORREF m_clrBk;
  COLORREF m_clrText;
  std::unique_ptr<CTextCharFilter> m_pFilter;
  LOGFONT m_logFont{};
  CFont m_font;
  CString m_strText;

 protected:
  void RedrawNow();
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
