// One line of text drawn in its rectangle with the chart title font.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class ColorItem;

class CDrawTitle : public CKPDrawObj {
  DECLARE_DYNAMIC(CDrawTitle)

 public:
  CDrawTitle(const RECT& rect, LPCSTR pszText, ColorItem* pColour, UINT nFormat);

  void Draw(CDC* pDC, int nFlags) override;
  void SetTitle(LPCSTR pszText, CViewObject* pView);
  const CString& GetTitle() const { return m_strTitle; }

 private:
  CString m_strTitle;
  ColorItem* m_pColour;
  UINT m_nFormat;
};
