#include "app/startup/app/KPDoc.h"

#include "app/mainframe/MainFrame.h"
#include "app/views/KPBaseView.h"
#include "views/info/KPSplitViewBase.h"
#include "chartlib/data/PageFrame.h"
#include "views/pagefiles/PageRecord.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "core/base/Paths.h"
#include "core/securities/PageParams.h"
#include "frames/DataSide.h"
#include "frames/KPChildFrame.h"
#include "platform/afx/AfxRes.h"

IMPLEMENT_DYNCREATE(CKPDoc, CDocument)

BEGIN_MESSAGE_MAP(CKPDoc, CDocument)
  ON_COMMAND(ID_FILE_CLOSE, OnPageClose)
  ON_COMMAND(ID_FILE_SAVE, OnPageSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnPageSaveAs)
END_MESSAGE_MAP()

CKPDoc::CKPDoc() = default;

CKPDoc::~CKPDoc() = default;

// The page frame that shows a view, or null.
static CKPChildFrame* PageFrameOf(CView* pView) {
  CWnd* pFrame = pView ? pView->GetParentFrame() : nullptr;
  return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame)) ? static_cast<CKPChildFrame*>(pFrame) : nullptr;
}

// A view inside another view of the same document (a unit of a split page) is kept in its
// container's record, not in a record of its own.
static BOOL IsNestedView(CView* pView) {
  CDocument* pDoc = pView->GetDocument();
  for (CWnd* p = pView->GetParent(); p && !p->IsFrameWnd(); p = p->GetParent())
    if (auto* pOuter = DYNAMIC_DOWNCAST(CView, p); pOuter && pOuter->GetDocument() == pDoc) return TRUE;
  return FALSE;
}

void CKPDoc::GetRecordedViews(CPtrArray& views) {
  views.RemoveAll();
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* pView = GetNextView(pos);
    if (!IsNestedView(pView)) views.Add(pView);
  }
}

// Whether any view of the document keeps units with what they show (an analysis unit, a
// multi-chart page), which only the later format holds.
static BOOL HoldsUnitContent(CDocument* pDoc) {
  for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
    CView* pView = pDoc->GetNextView(pos);
    if (pView->IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)) || pView->IsKindOf(RUNTIME_CLASS(CViewMulti))) return TRUE;
  }
  return FALSE;
}

void CKPDoc::Serialize(CArchive& ar) {
  // The views are taken before any is read: reading a split view creates its units, which
  // join the document as they are made.
  CPtrArray views;
  GetRecordedViews(views);
  const int nViews = int(views.GetSize());
  CKPChildFrame* pFrame = nullptr;
  if (ar.IsStoring()) {
    ar << short(nViews);
    const WORD wFormat = HoldsUnitContent(this) ? WORD(PAGE_FORMAT_UNIT_CONTENT) : WORD(PAGE_FILE_FORMAT);
    PageFormatVersion = short(wFormat);
    ar << wFormat;
    for (INT_PTR i = 0; i < views.GetSize(); ++i) {
      auto* pView = static_cast<CView*>(views[i]);
      if (i == 0) pFrame = PageFrameOf(pView);
      pView->Serialize(ar);
    }
    if (pFrame) static_cast<CObject*>(pFrame)->Serialize(ar);
    return;
  }
  short nCount = 0;
  WORD wFormat = 0;
  ar >> nCount >> wFormat;
  PageFormatVersion = short(wFormat);
  // Earlier files of split pages also counted the units, each written again after its
  // container: the page's one view reads the whole tree, the repeated records are left
  // unread, and with them the frame's placement, which a maximised page does not need.
  const BOOL bUnitsCounted = nCount > nViews && nViews == 1 && static_cast<CView*>(views[0])->IsKindOf(RUNTIME_CLASS(CViewCutPage));
  if (nCount != nViews && !bUnitsCounted) {
    m_bLoaded = FALSE;
    return;
  }
  for (INT_PTR i = 0; i < views.GetSize(); ++i) {
    auto* pView = static_cast<CView*>(views[i]);
    CKPChildFrame* pViewFrame = PageFrameOf(pView);
    if (i == 0) {
      pFrame = pViewFrame;
      if (pFrame) {
        pFrame->SetActiveViewQuiet(nullptr);
        pFrame->SetActiveView(pView, TRUE);
      }
    }
    if (pView->IsKindOf(RUNTIME_CLASS(CKPBaseView))) static_cast<CKPBaseView*>(pView)->CKPBaseView::OnInitialUpdate();
    pView->Serialize(ar);
    if (pView->IsKindOf(RUNTIME_CLASS(CViewCutPage))) {
      auto* pPage = static_cast<CViewCutPage*>(pView);
      if (pPage->GetFrameViewList()) pPage->ReattachFrameViews();
    }
    if (pViewFrame) pViewFrame->RefreshPageData();
  }
  if (bUnitsCounted) {
    // The tree read must be the one the file counted, else the file is another page's.
    int nNow = 0;
    for (POSITION pos = GetFirstViewPosition(); pos; GetNextView(pos)) ++nNow;
    if (nNow != nCount) m_bLoaded = FALSE;
    return;
  }
  if (pFrame) static_cast<CObject*>(pFrame)->Serialize(ar);
}

BOOL CKPDoc::OnOpenDocument(LPCSTR lpszPathName) {
  const int nWasReady = IsPageReady();
  SetPageReadyFlag(0);
  CFileException fe;
  CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  if (!pFile) {
    SetPageReadyFlag(nWasReady);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);
  m_bLoaded = TRUE;  // a document read again starts from a fitting file (an empty one fits)
  try {
    CWaitCursor wait;
    if (pFile->GetLength() != 0) {
      CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
      loadArchive.m_pDocument = this;
      Serialize(loadArchive);
      loadArchive.Close();
    }
    ReleaseFile(pFile, FALSE);
  } catch (CException* e) {
    // A damaged page file: the page does not open, and the file stays for the user to keep
    // or replace; the run log says which file it was.
    ReleaseFile(pFile, TRUE);
    DeleteContents();
    e->Delete();
    CString text;
    text.Format("\xD2\xB3\xC3\xE6\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5,\xCE\xB4\xC4\xDC\xB4\xF2\xBF\xAA: %s", lpszPathName);  // 页面文件已损坏,未能打开: %s
    WriteQuelboError("KPDoc", __LINE__, text);
    SetPageReadyFlag(nWasReady);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  if (!m_bLoaded) {
    // A page file of another page (its view count does not fit): the page does not open, and
    // the user learns why from the run log.
    CString text;
    text.Format("\xD2\xB3\xC3\xE6\xCE\xC4\xBC\xFE\xD3\xEB\xD2\xB3\xC3\xE6\xB2\xBB\xB7\xFB,\xCE\xB4\xC4\xDC\xB4\xF2\xBF\xAA: %s", lpszPathName);  // 页面文件与页面不符,未能打开: %s
    WriteQuelboError("KPDoc", __LINE__, text);
  }
  CKPChildFrame* pFallback = static_cast<CKPChildFrame*>(g_pFallbackPageFrame);
  CWnd* pMain = AfxGetMainWnd();
  if (pMain && pFallback && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
    ::SendMessage(static_cast<CMDIFrameWnd*>(pMain)->m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(pFallback->GetSafeHwnd()), 0);
  SetPageReadyFlag(nWasReady);
  if (pFallback) {
    pFallback->RefreshPageData();
    pFallback->SetAllViewsTypeProvider(nullptr);
  }
  return m_bLoaded;
}

BOOL CKPDoc::OnNewDocument() { return CDocument::OnNewDocument() ? TRUE : FALSE; }

BOOL CKPDoc::SavePageFile(const CPageRecord* pRecord, int nMode) {
  switch (nMode & 0xFFFF) {
    case PAGE_SAVE_UNLESS_PROTECTED:
      return pRecord && !pRecord->IsProtected() && DoSave(pRecord->GetFilePath(".qte"), TRUE);
    case PAGE_SAVE_ALWAYS:
      return pRecord && DoSave(pRecord->GetFilePath(".qte"), TRUE);
    case PAGE_SAVE_AND_CLOSE:
      if (pRecord && !pRecord->IsProtected()) DoSave(pRecord->GetFilePath(".qte"), TRUE);
      if (SaveModified()) OnCloseDocument();  // the document may be gone from here on
      return TRUE;
    default:
      return FALSE;
  }
}

void CKPDoc::RememberLastPage() {
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileString("System", "LastOpenDoc", GetPathName());
}

void CKPDoc::OnPageClose() {
  if (SaveModified()) OnCloseDocument();
}

void CKPDoc::OnPageSave() {
  DoFileSave();
  RememberLastPage();
}

void CKPDoc::OnPageSaveAs() {
  DoSave(nullptr);
  RememberLastPage();
}
