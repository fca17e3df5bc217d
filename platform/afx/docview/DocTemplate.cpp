// Document templates (single and multiple), the document manager and the recent-file list.
#include "platform/afx/docview/DocTemplate.h"
#include "platform/afx/AfxRes.h"

#include <algorithm>

#include "platform/afx/docview/Document.h"
#include "platform/afx/dialogs/FileDialog.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/frames/MDIFrameWnd.h"
#include "platform/afx/docview/View.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

// Opens files and new documents by pairing a document object with a frame and view built from
// run-time classes, and keeps the recent-file list and its menu items. CDocManager asks each
// template how well it fits a path and hands the path to the best one; that template creates the
// document, then the frame, then loads the contents and last runs the initial update. A document
// and its template point at each other, so AddDocument, RemoveDocument and both destructors must
// keep the two sides in step. CRecentFileList stands apart and shares nothing with the templates.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CDocManager, CObject)

// ---- CDocTemplate ----

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  // Virtual dispatch does not reach a derived class during base construction, so this loads the
  // strings only; a derived template with more resources must load them in its own constructor.
  LoadTemplate();
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
  // Loads once: a later call, such as the one from CDocManager::AddDocTemplate, finds the strings
  // present and does nothing.
  if (m_strDocStrings.IsEmpty()) AfxLoadString(m_nIDResource, m_strDocStrings);
}

// The enumerator is the zero-based field number, so the order of DocStringIndex must match the
// resource string: in "Main\nSheet\n\nSheets\n.sht", docName (1) gives "Sheet" and filterExt (4)
// gives ".sht".
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex i) const {
  return AfxExtractSubString(rString, m_strDocStrings, int(i), '\n');
}

// Sets the back pointer only; the derived templates also record the document so that the position
// walk can find it.
void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  // A document that meanwhile belongs to another template keeps that link.
  if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* pObject = m_pDocClass->CreateObject();
  if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CDocument))) {
    delete pObject;
    return nullptr;
  }
  auto* pDocument = static_cast<CDocument*>(pObject);
  // This virtual call registers the document before it has a frame, so a caller that gives up must
  // delete it, and its destructor then unregisters it.
  AddDocument(pDocument);
  return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context lives on the stack and carries the document and view class into LoadFrame, so the
  // frame must use it during that call and not keep its address.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (!m_pFrameClass) return nullptr;
  CObject* pObject = m_pFrameClass->CreateObject();
  if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    delete pObject;
    return nullptr;
  }
  auto* pFrame = static_cast<CFrameWnd*>(pObject);
  // A frame that fails deletes itself (PostNcDestroy).
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* pDoc = GetNextDoc(pos);
    // The first refusal ends the walk; documents already saved before it stay saved.
    if (!pDoc->SaveModified()) return FALSE;
  }
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* pDoc = GetNextDoc(pos);  // pos moves on before the document goes
    // Closing may delete the document, whose destructor calls RemoveDocument and takes its entry
    // out of the list being walked.
    pDoc->OnCloseDocument();
  }
}

// The extension of a path (".txt"), or "".
static CString ExtensionOf(LPCSTR path) {
  CString p = path;
  int dot = p.ReverseFind('.');
  int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  // A dot counts only after the last separator: "C:\a.b\file" has its dot at 4 and slash at 6 and
  // yields "", while "C:\x\a.txt" yields ".txt". With neither present both are -1, which also
  // yields "".
  return dot > slash ? p.Mid(dot) : CString();
}

// An open document wins over an extension match, and a path that matches nothing still gets
// yesAttemptForeign, so a template with this version accepts any file as a last resort.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* pDoc = GetNextDoc(pos);
    if (pDoc->GetPathName().CompareNoCase(lpszPathName) == 0) {
      rpDocMatch = pDoc;
      return yesAlreadyOpen;
    }
  }
  CString exts;
  if (GetDocString(exts, filterExt) && !exts.IsEmpty()) {
    CString ext = ExtensionOf(lpszPathName);
    // The filter may list several extensions separated by ';'.
    for (int i = 0;; ++i) {
      CString one;
      if (!AfxExtractSubString(one, exts, i, ';')) break;
      one.Trim();
      // ExtensionOf keeps the dot, so "*.txt" is cut to ".txt" before the comparison; a filter of
      // "*.txt; .log" therefore matches both extensions in any letter case.
      if (one.Left(1) == "*") one = one.Mid(1);
      if (!one.IsEmpty() && ext.CompareNoCase(one) == 0) return yesAttemptNative;
    }
  }
  return yesAttemptForeign;
}

BOOL CDocTemplate::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Makes a frame and its view for a new or opened document; the document is deleted when
// the frame could not be made.
static CFrameWnd* FrameForDocument(CDocTemplate* pTemplate, CDocument* pDocument) {
  // When a failing frame destroys its view, CDocument::OnChangedViewList sees an empty list and
  // would close and delete an auto-deleting document. Clearing the flag for the call leaves the
  // document to the caller, which deletes it; the old value is put back on success and failure
  // alike.
  BOOL bAutoDelete = pDocument->m_bAutoDelete;
  pDocument->m_bAutoDelete = FALSE;  // a failed frame must not take the document with it
  CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, nullptr);
  pDocument->m_bAutoDelete = bAutoDelete;
  return pFrame;
}

// ---- CMultiDocTemplate ----

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {
  // The base constructor has loaded the strings by now; this call adds the menu and accelerators.
  CMultiDocTemplate::LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents still open lose their template rather than point at a freed one.
  while (!m_docList.IsEmpty()) static_cast<CDocument*>(m_docList.RemoveHead())->m_pDocTemplate = nullptr;
  // The template owns both handles, so frames that use the shared menu must not outlive it.
  if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

void CMultiDocTemplate::LoadTemplate() {
  CDocTemplate::LoadTemplate();
  if (m_nIDResource != 0 && !m_hMenuShared) {
    LPCSTR name = MAKEINTRESOURCE(m_nIDResource);
    m_hMenuShared = ::LoadMenu(AfxFindResourceHandle(name, RT_MENU), name);
    m_hAccelTable = ::LoadAccelerators(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
  }
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docList.GetHeadPosition(); }

// Moves rPos on to the next entry, or to null after the last, which ends the callers' loops.
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
  return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  // Adding the same document twice leaves one entry, so RemoveDocument needs to take out only one.
  if (!m_docList.Find(pDoc)) m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // Reached from the CDocument destructor too, so pDoc is used here only as an address to look up.
  if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}

// Only reads the counter: with "Sheet" and a count of 0 the title is "Sheet1". OpenDocumentFile
// raises the count after OnNewDocument succeeds, so a failed attempt does not use up a number.
void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strDocName;
  if (!GetDocString(strDocName, docName) || strDocName.IsEmpty()) AfxLoadString(AFX_IDS_UNTITLED, strDocName);
  CString title;
  title.Format("%s%u", strDocName.GetString(), m_nUntitledCount + 1);
  pDocument->SetTitle(title);
}

// The frame and view are made before any contents, so a loading document already has its view.
// Each call makes a new document; whether the file is already open is settled earlier, in
// CDocManager::OpenDocumentFile.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = CreateNewDocument();
  if (!pDocument) {
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
    return nullptr;
  }
  CFrameWnd* pFrame = FrameForDocument(this, pDocument);
  if (!pFrame) {
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
    delete pDocument;
    return nullptr;
  }
  if (!lpszPathName) {
    // A new document: named "<doc name><n>" with the next untitled number.
    SetDefaultTitle(pDocument);
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      // Destroying the frame takes its view along, and the last view to leave makes an
      // auto-deleting document close itself. pDocument must not be deleted or used after this.
      pFrame->DestroyWindow();
      return nullptr;
    }
    m_nUntitledCount++;
  } else {
    CWaitCursor wait;
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      pFrame->DestroyWindow();
      return nullptr;
    }
    // Set only after a successful load, so a file that failed to open does not become the
    // document's path and title.
    pDocument->SetPathName(lpszPathName);
  }
  // Comes last, so that the views' first update sees the finished contents and title.
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// ---- CSingleDocTemplate ----

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The document may live longer than the template, and its destructor calls through this pointer
  // when it is not null.
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  // There is no list, so 1 is a mere marker for "the document is next" and must not be
  // dereferenced. GetNextDoc turns it into the document and sets the position to null, so the
  // usual loop runs once.
  return m_pOnlyDoc ? reinterpret_cast<POSITION>(1) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* pDoc = rPos == reinterpret_cast<POSITION>(1) ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  // A refused document also keeps its template pointer as it was, so its destructor does not call
  // back here on its account.
  if (m_pOnlyDoc) return;  // one document at a time
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  if (m_pOnlyDoc != pDoc) return;
  CDocTemplate::RemoveDocument(pDoc);
  m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strDocName;
  if (!GetDocString(strDocName, docName) || strDocName.IsEmpty()) AfxLoadString(AFX_IDS_UNTITLED, strDocName);
  pDocument->SetTitle(strDocName);
}

// Reuses the existing document and its frame where there are any. bCreated records whether this
// call made the document, and decides on failure whether it is torn down or left in place.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = nullptr;
  CFrameWnd* pFrame = nullptr;
  BOOL bCreated = FALSE;
  BOOL bWasModified = FALSE;
  if (m_pOnlyDoc) {
    // The one document is reused: its changes are asked for first.
    pDocument = m_pOnlyDoc;
    // A cancelled question or a failed save ends here with the current document untouched.
    if (!pDocument->SaveModified()) return nullptr;
    POSITION pos = pDocument->GetFirstViewPosition();
    if (pos)
      if (CWnd* pParent = pDocument->GetNextView(pos)->GetParentFrame(); pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        pFrame = static_cast<CFrameWnd*>(pParent);
  } else {
    pDocument = CreateNewDocument();
    bCreated = TRUE;
  }
  if (!pDocument) {
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
    return nullptr;
  }
  // Needed for a new document, and also for an existing one that has no view inside a frame.
  if (!pFrame) {
    pFrame = FrameForDocument(this, pDocument);
    if (!pFrame) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
      // A reused document still belongs to its earlier users and survives the failure.
      if (bCreated) delete pDocument;
      return nullptr;
    }
  }
  if (!lpszPathName) {
    SetDefaultTitle(pDocument);
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      if (bCreated) pFrame->DestroyWindow();
      return nullptr;
    }
  } else {
    CWaitCursor wait;
    bWasModified = pDocument->IsModified();
    // Cleared so that the flag can tell how far a failed load got: OnOpenDocument sets it just
    // after discarding the old contents. If the file cannot be opened at all the flag is still
    // FALSE, the old contents are intact and bWasModified is put back; if reading fails later the
    // flag is TRUE and the document restarts empty.
    pDocument->SetModifiedFlag(FALSE);
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      if (bCreated) {
        pFrame->DestroyWindow();
      } else if (!pDocument->IsModified()) {
        pDocument->SetModifiedFlag(bWasModified);
      } else {
        // The old contents are gone: the document starts again empty.
        SetDefaultTitle(pDocument);
        pDocument->OnNewDocument();
      }
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName);
  }
  CWinApp* pApp = AfxGetApp();
  // The first frame becomes the main window, before the initial update can look for one; a main
  // window already set is kept.
  if (bCreated && pApp && !pApp->m_pMainWnd) pApp->m_pMainWnd = pFrame;
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// ---- CDocManager ----

BOOL (*CDocManager::pfnPromptFileName)(CString&, UINT, DWORD, BOOL, CDocTemplate*) = nullptr;

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() {
  while (!m_templateList.IsEmpty()) {
    auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.RemoveHead());
    // Templates with m_bAutoDelete belong to the manager from AddDocTemplate on; clear the flag
    // for one that is static or owned elsewhere.
    if (pTemplate->m_bAutoDelete) delete pTemplate;
  }
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
  // A null or repeated template is ignored; a second entry would make the destructor delete it
  // twice.
  if (!pTemplate || m_templateList.Find(pTemplate)) return;
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

int CDocManager::GetOpenDocumentCount() {
  int n = 0;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    for (POSITION p = pTemplate->GetFirstDocPosition(); p;) {
      // Called only to advance p; the document itself is not needed for the count.
      pTemplate->GetNextDoc(p);
      ++n;
    }
  }
  return n;
}

void CDocManager::OnFileNew() {
  if (m_templateList.IsEmpty()) return;
  // With several kinds of document the program would ask which; the first kind is made.
  auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
  // A null path asks for a new untitled document.
  pTemplate->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
  CString newName;
  if (!DoPromptFileName(newName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  // Goes through the application object when there is one, so that an override of its
  // OpenDocumentFile takes part.
  if (CWinApp* pApp = AfxGetApp())
    pApp->OpenDocumentFile(newName);
  else
    OpenDocumentFile(newName);
}

// Returns the document already open on this path, or has the best-fitting template open it; null
// for an empty name or a failure.
CDocument* CDocManager::OpenDocumentFile(LPCSTR lpszFileName) {
  if (!lpszFileName || !*lpszFileName) return nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  CDocTemplate* pBestTemplate = nullptr;
  CDocument* pOpenDocument = nullptr;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    CDocument* pOpen = nullptr;
    CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszFileName, pOpen);
    // Relies on the order of the Confidence values. The strict comparison gives a tie to the
    // template added first: foreign (3) beats the initial noAttempt (0), a later native (4)
    // replaces it, and a second native does not.
    if (match > bestMatch) {
      bestMatch = match;
      pBestTemplate = pTemplate;
    }
    if (match == CDocTemplate::yesAlreadyOpen) {
      pOpenDocument = pOpen;
      break;
    }
  }
  if (pOpenDocument) {
    // Already open: its first frame comes forward.
    POSITION pos = pOpenDocument->GetFirstViewPosition();
    if (pos) {
      CView* pView = pOpenDocument->GetNextView(pos);
      if (CWnd* pParent = pView->GetParentFrame(); pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        auto* pFrame = static_cast<CFrameWnd*>(pParent);
        pFrame->ActivateFrame();
        // An MDI child has the main frame above it, which must come forward as well; a frame with
        // no parent frame stops here.
        if (CWnd* pAppFrame = pFrame->GetParentFrame(); pAppFrame && pAppFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
          static_cast<CFrameWnd*>(pAppFrame)->ActivateFrame();
      }
    }
    return pOpenDocument;
  }
  if (!pBestTemplate) {
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
    return nullptr;
  }
  return pBestTemplate->OpenDocumentFile(lpszFileName);
}

BOOL CDocManager::SaveAllModified() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

// Adds "name (*.ext)\0*.ext\0" of a template to a filter.
static void AppendFilterSuffix(CString& filter, CDocTemplate* pTemplate, CString* pDefaultExt) {
  CString filterName, filterExt;
  if (!pTemplate->GetDocString(filterExt, CDocTemplate::filterExt) || filterExt.IsEmpty() ||
      !pTemplate->GetDocString(filterName, CDocTemplate::filterName) || filterName.IsEmpty())
    return;
  // Keeps the first extension without its dot: ".txt;.log" becomes "txt;.log" and then "txt". A
  // value found earlier is not replaced.
  if (pDefaultExt && pDefaultExt->IsEmpty()) {
    *pDefaultExt = filterExt.Mid(filterExt.Left(1) == "." ? 1 : 0);
    if (pDefaultExt->Find(';') >= 0) *pDefaultExt = pDefaultExt->Left(pDefaultExt->Find(';'));
  }
  filter += filterName;
  // Newlines stand for the zero bytes of the final filter, which DoPromptFileName puts in once the
  // text is complete.
  filter += '\n';
  CString pattern;
  for (int i = 0;; ++i) {
    CString one;
    if (!AfxExtractSubString(one, filterExt, i, ';')) break;
    if (one.IsEmpty()) continue;
    if (!pattern.IsEmpty()) pattern += ';';
    // Builds the pattern the dialog expects: ".txt;.log" becomes "*.txt;*.log", and empty pieces
    // are dropped.
    pattern += one.Left(1) == "." ? "*" + one : one;
  }
  filter += pattern;
  filter += '\n';
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate) {
  // The hook replaces everything below, including the title and filter, and its result is returned
  // unchanged.
  if (pfnPromptFileName) return pfnPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
  CString title;
  AfxLoadString(nIDSTitle, title);
  CString filter, defaultExt;
  if (pTemplate) {
    AppendFilterSuffix(filter, pTemplate, &defaultExt);
  } else {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
      AppendFilterSuffix(filter, GetNextDocTemplate(pos), defaultExt.IsEmpty() ? &defaultExt : nullptr);
  }
  CString all;
  AfxLoadString(AFX_IDS_ALLFILTER, all);
  filter += all;
  // The two closing newlines become the double zero that ends the filter list.
  filter += "\n*.*\n\n";
  // The dialog wants its pairs separated by zeros.
  std::string zeros(filter.GetString(), size_t(filter.GetLength()));
  std::replace(zeros.begin(), zeros.end(), '\n', '\0');
  CFileDialog dlgFile(bOpenFileDialog, defaultExt.IsEmpty() ? nullptr : defaultExt.GetString(), fileName,
                      lFlags | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
  // Only the pointer is stored, so zeros must stay alive and unchanged until DoModal returns.
  dlgFile.m_ofn.lpstrFilter = zeros.c_str();
  dlgFile.m_ofn.lpstrTitle = title;
  // On cancel fileName keeps the value the caller passed in.
  if (dlgFile.DoModal() != IDOK) return FALSE;
  fileName = dlgFile.GetPathName();
  return TRUE;
}

// ---- CRecentFileList ----

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(std::clamp(nSize, 0, 16)),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen) {}

void CRecentFileList::Add(LPCSTR lpszPathName) {
  if (!lpszPathName || !*lpszPathName || m_nSize == 0) return;
  // Newest first; the same file (any letter case) appears once.
  auto same = std::find_if(m_arrNames.begin(), m_arrNames.end(),
                           [&](const CString& s) { return s.CompareNoCase(lpszPathName) == 0; });
  if (same != m_arrNames.end()) m_arrNames.erase(same);
  m_arrNames.insert(m_arrNames.begin(), CString(lpszPathName));
  // Drops the oldest: with a size of 2, adding "c" to "a", "b" leaves "c", "a".
  if (int(m_arrNames.size()) > m_nSize) m_arrNames.resize(size_t(m_nSize));
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  // Later entries move up by one, so indexes held by a caller are out of date after this.
  m_arrNames.erase(m_arrNames.begin() + nIndex);
}

void CRecentFileList::ReadList() {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return;
  m_arrNames.clear();
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    // Profile entries count from 1, so a format of "File%d" reads File1 first. Blank entries are
    // skipped and the rest close up, so an index in the list need not match its entry number.
    entry.Format(m_strEntryFormat, i + 1);
    CString name = pApp->GetProfileString(m_strSectionName, entry, "");
    if (!name.IsEmpty()) m_arrNames.push_back(name);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return;
  // Runs to the capacity and not to the current length, so that every entry ReadList may look at
  // is either written or removed.
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    // Entries past the list are removed, so that a shorter list does not keep old names.
    pApp->WriteProfileString(m_strSectionName, entry, i < GetSize() ? m_arrNames[size_t(i)].GetString() : nullptr);
  }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const {
  if (nIndex < 0 || nIndex >= GetSize()) return FALSE;
  const CString& path = m_arrNames[size_t(nIndex)];
  // Expects lpszCurDir to end in a separator, as UpdateMenu arranges. With "C:\work\" (8
  // characters), "C:\work\a.txt" shows as "a.txt" and "C:\work\sub\a.txt" as "sub\a.txt".
  if (lpszCurDir && nCurDir > 0 && path.GetLength() > nCurDir && path.Left(nCurDir).CompareNoCase(lpszCurDir) == 0) {
    strName = path.Mid(nCurDir);  // a file in the current folder is shown by its name
    return TRUE;
  }
  if (m_nMaxDisplayLength > 0 && path.GetLength() > m_nMaxDisplayLength) {
    // Too long: the name alone (when asked for), else the path's start, "..." and its end.
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString name = path.Mid(slash + 1);
    if (bAtLeastName || name.GetLength() >= m_nMaxDisplayLength) {
      strName = name;
    } else {
      // The 4 is the length of "...\". With a limit of 20, "C:\projects\reports\a.txt" (25) keeps
      // 20 - 5 - 4 = 11 characters and becomes "C:\projects...\a.txt", exactly 20. The minimum of
      // 3 keeps a drive root such as "C:\", even if a long name then passes the limit.
      int keep = m_nMaxDisplayLength - name.GetLength() - 4;
      strName = path.Left(std::max(3, keep)) + "...\\" + name;
    }
    return TRUE;
  }
  strName = path;
  return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  // Fetched once, before the deletion below removes the item that carries the text; it is shown
  // again when the list becomes empty.
  if (m_strOriginal.IsEmpty() && pMenu) pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
  if (GetSize() == 0) {
    // Nothing to list: the placeholder item stays, greyed.
    if (!m_strOriginal.IsEmpty()) pCmdUI->SetText(m_strOriginal);
    pCmdUI->Enable(FALSE);
    return;
  }
  if (!pMenu) return;
  // Removes the placeholder or the items of the previous update, by id over the full capacity
  // since the list may have shrunk. Must run before the insertions, which advance m_nID.
  for (int i = 0; i < m_nSize; ++i) pMenu->DeleteMenu(pCmdUI->m_nID + UINT(i), MF_BYCOMMAND);
  char curDir[MAX_PATH] = "";
  DWORD nCurDir = ::GetCurrentDirectory(MAX_PATH, curDir);
  // The closing separator keeps "C:\work" from matching the start of "C:\workshop\a.txt"; a root
  // such as "C:\" already has one.
  if (nCurDir > 0 && curDir[nCurDir - 1] != '\\' && curDir[nCurDir - 1] != '/' && nCurDir + 1 < MAX_PATH) {
    curDir[nCurDir++] = '\\';
    curDir[nCurDir] = 0;
  }
  for (int i = 0; i < GetSize(); ++i) {
    CString name;
    if (!GetDisplayName(name, i, curDir, int(nCurDir))) break;
    // Ampersands in the name are shown, not taken as mnemonics.
    name.Replace("&", "&&");
    CString text;
    // The mnemonic is one digit: items 1 to 9 get their own number, the tenth gets 0 and the
    // eleventh starts again at 1.
    text.Format("&%d %s", (i + 1) % 10, name.GetString());
    // Position and id advance together, so entry i gets the first id plus i, the range that the
    // next update deletes.
    pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, text);
  }
  // The handler inserted items: the update loop goes on after them.
  pCmdUI->m_nIndex--;
  // Deleting and inserting changed the number of items, so the loop's end is read again from the
  // menu.
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  // Marks the item as handled; otherwise the update loop could grey it for want of a handler.
  pCmdUI->m_bEnableChanged = TRUE;
}
