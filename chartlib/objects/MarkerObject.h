// A drawable that only carries a text and two numbers: the marker objects of a pane
// container, which the page views read back to place their own marks. It draws nothing.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class CMarkerObject : public CKPDrawObj {
  DECLARE_SERIAL(CMarkerObject)

 public:
  CMarkerObject() = default;
  explicit CMarkerObject(const RECT& rect) : CKPDrawObj(rect) {}

  void SetText(LPCSTR pszText) { m_strText = pszText ? pszText : ""; }
  const CString& GetText() const { return m_strText; }
  void SetValues(int a, int b) {
    m_nFirst = a;
    m_nSecond = b;
  }
  int GetFirst() const { return m_nFirst; }
  int GetSecond() const { return m_nSecond; }

 private:
  CString m_strText;
  INT32 m_nFirst = 0;
  INT32 m_nSecond = 0;
};
