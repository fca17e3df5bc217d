/*
 * Leaves document work to CKPDoc and adds one gate to saving, judged from the first view and the
 * page record of its parent frame.
 */
#include "app/startup/app/QuelboDoc.h"

#include "views/pagefiles/PageRecord.h"
#include "views/pageview/ViewCutPage.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNCREATE(CQuelboDoc, CKPDoc)

CQuelboDoc::CQuelboDoc() = default;

CQuelboDoc::~CQuelboDoc() = default;

void CQuelboDoc::Serialize(CArchive& ar) { CKPDoc::Serialize(ar); }

BOOL CQuelboDoc::OnNewDocument() { return CKPDoc::OnNewDocument() ? TRUE : FALSE; }

BOOL CQuelboDoc::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  // Only the first view is asked. With no view, another view class or a parent frame that is not a
  // CKPChildFrame, the check is skipped and the base class saves.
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
