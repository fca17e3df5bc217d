/*
 * Loads and saves a page file: a small header, then the state of each view, then the state of the
 * first view's page frame, all through one archive. Loading fills views that already exist and
 * makes none, so the page has to be built first. OnOpenDocument runs Serialize with the page-ready
 * flag down; a wrong view count comes back through m_bLoaded, a damaged file as an exception. The
 * save commands and SavePageFile end in DoSave, so an override of DoSave governs them all.
 */
#include "app/startup/KPDoc.h"

#include "app/mainframe/MainFrame.h"
#include "app/views/KPBaseView.h"
#include "views/PageRecord.h"
#include "views/ViewCutPage.h"
#include "core/base/Paths.h"
#include "formula/batch/PageParams.h"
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

// The stored order is view count (short), PAGE_FILE_FORMAT (WORD), the views in list order, then
// the frame. The loading half reads the same order, so a change to one half needs the same change
// in the other.
void CKPDoc::Serialize(CArchive& ar) {
  int nViews = 0;
  for (POSITION pos = GetFirstViewPosition(); pos; GetNextView(pos)) ++nViews;
  CKPChildFrame* pFrame = nullptr;
  if (ar.IsStoring()) {
    ar << short(nViews);
    PageFormatVersion = PAGE_FILE_FORMAT;
    ar << WORD(PAGE_FILE_FORMAT);
    bool bFirst = true;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
      CView* pView = GetNextView(pos);
      if (bFirst) pFrame = PageFrameOf(pView);
      bFirst = false;
      pView->Serialize(ar);
    }
    if (pFrame) static_cast<CObject*>(pFrame)->Serialize(ar);
    return;
  }
  short nCount = 0;
  WORD wFormat = 0;
  ar >> nCount >> wFormat;
  PageFormatVersion = short(wFormat);
  // A file stored with 3 views and read into a page of 2 stops here, before a view can read bytes
  // that belong to another. Nothing is thrown; m_bLoaded carries the refusal to OnOpenDocument.
  if (nCount != nViews) {
    m_bLoaded = FALSE;
    return;
  }
  bool bFirst = true;
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* pView = GetNextView(pos);
    CKPChildFrame* pViewFrame = PageFrameOf(pView);
    if (bFirst) {
      pFrame = pViewFrame;
      if (pFrame) {
        // SetActiveView does nothing for a view that is already active, so the active view is
        // cleared first to make the next call take full effect.
        pFrame->SetActiveViewQuiet(nullptr);
        pFrame->SetActiveView(pView, TRUE);
      }
      bFirst = false;
    }
    // The qualified call runs the CKPBaseView version even when the view's class overrides it. It
    // comes before the view reads its state, so that the loaded values are the last ones set.
    if (pView->IsKindOf(RUNTIME_CLASS(CKPBaseView))) static_cast<CKPBaseView*>(pView)->CKPBaseView::OnInitialUpdate();
    pView->Serialize(ar);
    if (pView->IsKindOf(RUNTIME_CLASS(CViewCutPage))) {
      auto* pPage = static_cast<CViewCutPage*>(pView);
      if (pPage->GetFrameViewList()) pPage->ReattachFrameViews();
    }
    // Data is requested once the view has its loaded state, as the requests depend on what the
    // page shows.
    if (pViewFrame) pViewFrame->RefreshPageData();
  }
  if (pFrame) static_cast<CObject*>(pFrame)->Serialize(ar);
}

BOOL CKPDoc::OnOpenDocument(LPCSTR lpszPathName) {
  // The old value is kept and put back on each return, instead of a plain 1, so an open that runs
  // inside another loading step leaves the flag as it found it.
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
    // An empty file counts as a page with nothing stored: reading the view count from it would
    // throw, so Serialize is skipped and the open succeeds.
    if (pFile->GetLength() != 0) {
      // bNoFlushOnDelete matters when Serialize throws: the archive is then destroyed during
      // unwinding and must not flush. The inner block ends its life before the file is released.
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
    // Drops whatever was read before the exception, so no half-loaded content stays in the
    // document.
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
  // A view count that does not fit also comes through here, and only the return value tells the
  // caller. The fallback frame is activated while the page-ready flag is still down; its data is
  // requested after the flag is back.
  CKPChildFrame* pFallback = g_pFallbackChildFrame;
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

// Only the low word of nMode picks the case; higher bits are ignored, so 0x10000 added to a mode
// changes nothing. A null record saves nothing. PAGE_SAVE_AND_CLOSE returns TRUE whether or not
// the save or the close took place.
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

// Called after the save, because a successful save under a new name changes the document's path
// and the entry is to hold the new one.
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
  // A null path makes DoSave ask the user for the file name.
  DoSave(nullptr);
  RememberLastPage();
}
