// What a print or preview pass knows about itself: the print dialog with the chosen printer
// and page range, the page being printed, the area of the page to draw on, and whether the
// pass is a preview. A view fills it in OnPreparePrinting (SetMaxPage when it knows its page
// count) and reads it in OnPrepareDC and OnPrint; clearing m_bContinuePrinting in
// OnPrepareDC ends a pass whose page count was not known beforehand.
#pragma once

#include "platform/afx/dialogs/CommonDialogs.h"

class CFrameWnd;
class CView;

struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = WORD(nMinPage); }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = WORD(nMaxPage); }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  // The range the user chose (the whole document when printing all pages).
  UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
  UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
  UINT GetOffsetPage() const { return m_nOffsetPage; }

  CPrintDialog* m_pPD;          // owns the printer DC it returned
  BOOL m_bDocObject = FALSE;
  DWORD m_dwFlags = 0;
  int m_nOffsetPage = 0;
  BOOL m_bDirect = FALSE;       // printing without the print dialog
  BOOL m_bPreview = FALSE;      // a preview pass
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 0;  // 1 or 2 pages side by side; 0: the application's choice
  CString m_strPageDesc;        // "page %u\npages %u-%u\n" of the status bar in preview
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;             // the printable area of the page, in logical units
  int m_nJobNumber = SP_ERROR;
};

// What the frame changes when it shows a preview, so that closing the preview restores it.
struct CPrintPreviewState {
  UINT nIDMainPane = 0xE900;    // AFX_IDW_PANE_FIRST
  HMENU hMenu = nullptr;        // the frame's menu, taken away during the preview
  DWORD dwStates = 0;           // bit n: the frame's n-th control bar was visible
  CView* pViewActiveOld = nullptr;
  // The frame's close procedure while it previews (closing the frame closes the preview);
  // the frame's own one is kept here meanwhile.
  BOOL (*lpfnCloseProc)(CFrameWnd* pFrameWnd) = nullptr;
  HACCEL hAccelTable = nullptr;
};
