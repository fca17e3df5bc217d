/*
 * Opens page windows for a document template, either from a page file or as a new untitled page.
 * OpenPage first looks for an open frame with the record's name, then chooses between the page
 * file and a page without one. For a file, the document is made first, then its frame with the
 * views, and the content is read last, because CKPDoc::Serialize reads into views that already
 * exist. The page record travels with the frame, and later searches compare the name in it.
 */
#include "app/startup/app/KPMultiDocTemplate.h"

#include "chartlib/data/PageFrame.h"
#include "platform/afx/AfxRes.h"

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "views/pagefiles/PageRecord.h"
#include "frames/DataSide.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNAMIC(CKPMultiDocTemplate, CMultiDocTemplate)

void ReportNoPageDocument() { AfxMessageBox("\xBD\xA8\xC1\xA2\xBF\xD5\xCE\xC4\xB5\xB5\xCA\xA7\xB0\xDC\xA1\xA3"); }  // 建立空文档失败。

CKPMultiDocTemplate::CKPMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                         CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CKPMultiDocTemplate::~CKPMultiDocTemplate() = default;

CFrameWnd* CKPMultiDocTemplate::CreatePageFrame(CDocument* pDoc, CFrameWnd* pOther, const CPageRecord* pRecord) {
  if (!m_pFrameClass) return nullptr;
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* pObject = m_pFrameClass->CreateObject();
  if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    delete pObject;
    return nullptr;
  }
  auto* pFrame = static_cast<CFrameWnd*>(pObject);
  // The record goes in before LoadFrame, which creates the view, so the frame already holds it
  // while its content is being built.
  if (pRecord && pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame)))
    static_cast<CKPChildFrame*>(pFrame)->SetPageRecord(pRecord, FALSE);
  // A frame that fails to load deletes itself.
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return pFrame;
}

// The page frame made for a document, with its automatic deletion off meanwhile.
static CFrameWnd* PageFrameFor(CKPMultiDocTemplate* pTemplate, CDocument* pDoc, const CPageRecord* pRecord) {
  // A CDocument with m_bAutoDelete set deletes itself when its last view goes. With it off, a
  // frame that fails halfway leaves pDoc valid, and OpenDocumentFile can delete it itself.
  BOOL bAutoDelete = pDoc->m_bAutoDelete;
  pDoc->m_bAutoDelete = FALSE;
  CFrameWnd* pFrame = pTemplate->CreatePageFrame(pDoc, nullptr, pRecord);
  pDoc->m_bAutoDelete = bAutoDelete;
  return pFrame;
}

// TRUE when the page file exists and can be read.
static BOOL IsReadablePageFile(LPCSTR lpszPathName) {
  CFile file;
  CFileException fe;
  // Only a test, made before any window exists; the handle is closed again because OnOpenDocument
  // opens the file itself.
  if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyNone, &fe)) return FALSE;
  file.Close();
  return TRUE;
}

CDocument* CKPMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible, const CPageRecord* pRecord) {
  CDocument* pDocument = CreateNewDocument();
  if (!pDocument) {
    ReportNoPageDocument();
    return nullptr;
  }
  CFrameWnd* pFrame = nullptr;
  if (lpszPathName) {
    // A missing or unreadable page simply does not open.
    if (IsReadablePageFile(lpszPathName)) pFrame = PageFrameFor(this, pDocument, pRecord);
    if (!pFrame) {
      // No frame owns the document yet, so it is deleted here. After a failed read below,
      // DestroyWindow is enough: the view goes with the frame, and the document, its auto-delete
      // restored, follows.
      delete pDocument;
      return nullptr;
    }
    CWaitCursor wait;
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      if (pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame)))
        static_cast<CKPChildFrame*>(pFrame)->SetActiveViewQuiet(nullptr);
      else
        pFrame->SetActiveView(nullptr, FALSE);
      pFrame->DestroyWindow();
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName);
  } else {
    pFrame = PageFrameFor(this, pDocument, pRecord);
    if (!pFrame) {
      ReportNoPageDocument();
      delete pDocument;
      return nullptr;
    }
    SetDefaultTitle(pDocument);
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      pFrame->DestroyWindow();
      return nullptr;
    }
    // Counted only after OnNewDocument succeeds, so a failed page leaves its number to the next
    // one.
    m_nUntitledCount++;
  }
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  if (pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame))) static_cast<CKPChildFrame*>(pFrame)->StartAutoConnect();
  return pDocument;
}

void CKPMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strDocName;
  CString title;
  // The number is one above the pages counted so far: with a count of 2 and the name "Page" the
  // title is "Page3". Without a document name the title is the plain untitled text, with no
  // number.
  if (GetDocString(strDocName, docName) && !strDocName.IsEmpty())
    title.Format("%s%d", strDocName.GetString(), int(m_nUntitledCount) + 1);
  else
    AfxLoadString(AFX_IDS_UNTITLED, title);
  pDocument->SetTitle(title);
}

// The open page frame that shows the page of a name, or null.
static CKPChildFrame* FindOpenPageFrame(const CString& strName) {
  // Frames without a named record hold an empty name, so an empty search would match the first of
  // them.
  if (strName.IsEmpty()) return nullptr;
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return nullptr;
  // The search covers the templates of the whole application, as the named page may have been
  // opened by another one.
  for (POSITION tpos = pApp->GetFirstDocTemplatePosition(); tpos;) {
    CDocTemplate* pTemplate = pApp->GetNextDocTemplate(tpos);
    for (POSITION dpos = pTemplate->GetFirstDocPosition(); dpos;) {
      CDocument* pDoc = pTemplate->GetNextDoc(dpos);
      for (POSITION vpos = pDoc->GetFirstViewPosition(); vpos;) {
        CWnd* pFrame = pDoc->GetNextView(vpos)->GetParentFrame();
        if (!pFrame || !pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame))) continue;
        auto* pPageFrame = static_cast<CKPChildFrame*>(pFrame);
        if (pPageFrame->m_PageRecord.m_strName == strName) return pPageFrame;
      }
    }
  }
  return nullptr;
}

CKPChildFrame* CKPMultiDocTemplate::OpenPage(const CPageRecord* pRecord) {
  if (!pRecord) return nullptr;
  if (CKPChildFrame* pFrame = FindOpenPageFrame(pRecord->m_strName)) {
    // The page-ready flag is down just while the frame is activated and is 1 afterwards.
    SetPageReadyFlag(0);
    pFrame->ActivateFrame(-1);
    SetPageReadyFlag(1);
    return pFrame;
  }
  const CString strPath = pRecord->GetFilePath(".qte");
  // A split page takes the file route even when its file is missing, and OpenDocumentFile then
  // returns null.
  if (pRecord->m_nTemplateId != PAGE_TEMPLATE_SPLIT && ::GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES) {
    // A page of a fixed template builds its views from the template: it needs no document
    // until the user saves one.
    CKPChildFrame* pFrame = NewPage(nullptr);
    if (pFrame) pFrame->SetPageRecord(pRecord, TRUE);
    return pFrame;
  }
  if (!OpenDocumentFile(strPath, TRUE, pRecord)) return nullptr;
  return GetActiveChildFrame();
}

CKPChildFrame* CKPMultiDocTemplate::NewPage(CDocument** ppDocument) {
  // The qualified call runs the framework's own version, so neither CreatePageFrame nor
  // StartAutoConnect is called here; CKPDocManager::OpenStartPage starts the connection itself
  // once it has the frame.
  CDocument* pDocument = CMultiDocTemplate::OpenDocumentFile(nullptr, TRUE);
  if (ppDocument) *ppDocument = pDocument;
  return GetActiveChildFrame();
}
