/*
 * Turns the base splitter into a bar moving up and down, storing neighbour ids in the lists the
 * base drags and lays out by.
 */
#include "platform/platform.h"
#include "chartlib/panes/DrawPaneSplitter.h"

IMPLEMENT_DYNAMIC(CDrawPaneSplitter, CDrawSplitter)

CDrawPaneSplitter::CDrawPaneSplitter(const RECT& rect, CViewObject* pView, CKPBase* pParent)
    : CDrawSplitter(rect, pView, pParent, TRUE) {
  GetBarCursor();
}

int CDrawPaneSplitter::AddFirstLinkEx(DWORD dwId) { return (int)m_First.Add(dwId); }
int CDrawPaneSplitter::AddSecondLinkEx(DWORD dwId) { return (int)m_Second.Add(dwId); }

HCURSOR CDrawPaneSplitter::GetBarCursor() const {
  // Loaded on the first call and then shared; the system's sizing cursor replaces a missing
  // resource.
  static HCURSOR s_hCursor = [] {
    HCURSOR h = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(28551));
    return h ? h : ::LoadCursor(nullptr, IDC_SIZENS);
  }();
  return s_hCursor;
}
