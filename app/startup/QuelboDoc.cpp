/*
 * Adds two rules to the base page document: which default pages may be saved, and how the document
 * closes its views and frames before it deletes itself. The other overrides pass straight to
 * CKPDoc.
 */
#include "app/startup/QuelboDoc.h"

#include "app/views/PageRecord.h"
#include "app/views/ViewCutPage.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNCREATE(CQuelboDoc, CKPDoc)

CQuelboDoc::CQuelboDoc() = default;

CQuelboDoc::~CQuelboDoc() = default;

void CQuelboDoc::Serialize(CArchive& ar) { CKPDoc::Serialize(ar); }

BOOL CQuelboDoc::OnNewDocument() { return CKPDoc::OnNewDocument() ? TRUE : FALSE; }

// Only the first view is checked. With template id -1, a page of type 4 or 5 is saved, while
// another type returns FALSE and writes nothing. Views of another class or outside a page frame go
// to the base unchecked.
BOOL CQuelboDoc::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  POSITION pos = GetFirstViewPosition();
  CView* pView = pos ? GetNextView(pos) : nullptr;
  if (pView && pView->IsKindOf(RUNTIME_CLASS(CViewCutPage))) {
    auto* pPage = static_cast<CViewCutPage*>(pView);
    CWnd* pFrame = pView->GetParentFrame();
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame))) {
      // The default quote page is kept only while it shows a technical-analysis page.
      const CPageRecord& record = static_cast<CKPChildFrame*>(pFrame)->m_PageRecord;
      if (record.m_nTemplateId == -1 && !pPage->IsPageType(4) && !pPage->IsPageType(5)) return FALSE;
    }
  }
  return CKPDoc::DoSave(lpszPathName, bReplace);
}

void CQuelboDoc::OnCloseDocument() {
  // The document stays while its frames go, so that their ends do not delete it first.
  BOOL bAutoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    auto* pView = static_cast<CView*>(m_viewList.GetHead());
    CWnd* pFrame = pView->GetParentFrame();
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      PreCloseFrame(static_cast<CFrameWnd*>(pFrame));
      pFrame->DestroyWindow();
    } else {
      pView->DestroyWindow();
    }
    // Destroying a view normally takes it off the list. If the same pointer is still at the head,
    // it is removed by hand, or the loop would not end.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  // Must stay the last statement, as no member may be touched after it.
  if (m_bAutoDelete) delete this;
}
