// CDocument: title and path, the modified flag, the view list, and the life of a document
// (new, open, save, close) with its archive and its question before changes are lost.
#include "platform/afx/docview/Document.h"

#include <cstdio>
#include "platform/afx/AfxRes.h"

#include "platform/afx/docview/DocTemplate.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/docview/View.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views outliving their document would point at freed memory.
  for (POSITION pos = GetFirstViewPosition(); pos;) GetNextView(pos)->m_pDocument = nullptr;
  m_viewList.RemoveAll();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// ---- Title and path ----

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle ? lpszTitle : "";
  UpdateFrameCounts();
}

// The name of a file without its folder ("a.dat" of "C:\x\a.dat" or "/x/a.dat").
static CString FileNameOf(const CString& path) {
  int cut = -1;
  for (int i = 0; i < path.GetLength(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (::IsDBCSLeadByte(c) && i + 1 < path.GetLength()) {
      ++i;  // a double-byte character may carry a backslash as its second byte
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') cut = i;
  }
  return path.Mid(cut + 1);
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = lpszPathName ? lpszPathName : "";
  SetTitle(FileNameOf(m_strPathName));
  if (bAddToMRU && !m_strPathName.IsEmpty())
    if (CWinApp* pApp = AfxGetApp()) pApp->AddToRecentFileList(m_strPathName);
}

void CDocument::ClearPathName() {
  m_strPathName.Empty();
}

BOOL CDocument::IsModified() { return m_bModified; }

void CDocument::SetModifiedFlag(BOOL bModified) { m_bModified = bModified; }

// ---- Views ----

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }

CView* CDocument::GetNextView(POSITION& rPosition) const { return static_cast<CView*>(m_viewList.GetNext(rPosition)); }

void CDocument::AddView(CView* pView) {
  if (!pView || pView->m_pDocument) return;  // a view belongs to one document
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  if (!pView || pView->m_pDocument != this) return;
  if (POSITION pos = m_viewList.Find(pView)) m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // The last view gone: the document closes itself.
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* pView = GetNextView(pos);
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
  }
}

void CDocument::UpdateFrameCounts() {
  // Count the visible frames showing this document.
  std::vector<CFrameWnd*> frames;
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* pView = GetNextView(pos);
    if (!pView->m_hWnd || !pView->IsWindowVisible()) continue;
    CWnd* pParent = pView->GetParentFrame();
    if (!pParent || !pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) continue;
    auto* pFrame = static_cast<CFrameWnd*>(pParent);
    bool seen = false;
    for (CFrameWnd* f : frames) seen = seen || f == pFrame;
    if (!seen) frames.push_back(pFrame);
  }
  // Several frames are numbered 1, 2... in view order; a single one has no number.
  int nFrames = int(frames.size());
  int i = 0;
  for (CFrameWnd* pFrame : frames) {
    pFrame->m_nWindow = nFrames == 1 ? 0 : ++i;
    pFrame->OnUpdateFrameTitle(TRUE);
  }
}

// ---- Life ----

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

CFile* CDocument::GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  auto* pFile = new CFile;
  if (!pFile->Open(lpszFileName, nOpenFlags, pError)) {
    delete pFile;
    return nullptr;
  }
  return pFile;
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (!pFile) return;
  if (bAbort)
    pFile->Abort();
  else
    pFile->Close();
  delete pFile;
}

void CDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  char text[512] = "";
  if (!e || !e->GetErrorMessage(text, sizeof text)) {
    CString prompt;
    AfxLoadString(nIDPDefault, prompt);
    lstrcpyn(text, prompt, int(sizeof text));
  }
  fprintf(stderr, "quelbo: cannot %s %s: %s\n", bSaving ? "save" : "open", lpszPathName ? lpszPathName : "",
          text);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  CFileException fe;
  CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  if (!pFile) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while half read
  try {
    CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    loadArchive.m_pDocument = this;
    Serialize(loadArchive);
    loadArchive.Close();
    ReleaseFile(pFile, FALSE);
  } catch (CException* e) {
    ReleaseFile(pFile, TRUE);
    DeleteContents();  // nothing of a file read halfway stays
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
  // Written to a file beside the target and moved over it only when complete, so that a
  // failed save leaves the previous file as it was.
  CString tempName = lpszPathName;
  tempName += ".sav~";
  CFileException fe;
  CFile* pFile = GetFile(tempName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
  if (!pFile) {
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  try {
    CArchive saveArchive(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
    saveArchive.m_pDocument = this;
    Serialize(saveArchive);
    saveArchive.Close();
    ReleaseFile(pFile, FALSE);
    if (::GetFileAttributes(lpszPathName) != INVALID_FILE_ATTRIBUTES) CFile::Remove(lpszPathName);
    CFile::Rename(tempName, lpszPathName);
  } catch (CException* e) {
    if (pFile && pFile->m_hFile != CFile::hFileNull) ReleaseFile(pFile, TRUE);
    else delete pFile;
    pFile = nullptr;
    ::DeleteFile(tempName);
    ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Keep the document while its frames go: each frame's end would otherwise delete it.
  BOOL bAutoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    CView* pView = static_cast<CView*>(m_viewList.GetHead());
    CWnd* pFrame = pView->GetParentFrame();
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      PreCloseFrame(static_cast<CFrameWnd*>(pFrame));
      pFrame->DestroyWindow();
    } else {
      pView->DestroyWindow();
    }
    // A view that did not leave the list on its window's end leaves it now.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg) {
  // Another frame still showing the document: no question now.
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* pView = GetNextView(pos);
    CWnd* pFrame = pView->GetParentFrame();
    if (pFrame && pFrame != pFrameArg) return TRUE;
  }
  return SaveModified();
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName;
  if (name.IsEmpty()) {
    name = m_strTitle;
    if (name.IsEmpty()) AfxLoadString(AFX_IDS_UNTITLED, name);
  } else {
    name = FileNameOf(name);
  }
  CString prompt;
  AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    case IDNO:
      return TRUE;
    default:
      return FALSE;  // a box that could not be shown keeps the changes
  }
}

BOOL CDocument::DoFileSave() {
  DWORD attributes = ::GetFileAttributes(m_strPathName);
  // A read-only or missing file is saved under a name the user chooses.
  if (m_strPathName.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
    return DoSave(nullptr);
  return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName ? lpszPathName : "";
  if (newName.IsEmpty()) {
    CDocTemplate* pTemplate = GetDocTemplate();
    newName = m_strPathName;
    if (bReplace && newName.IsEmpty()) {
      newName = m_strTitle;
      // A title that names no file: drop what a file name cannot hold.
      int bad = -1;
      for (int i = 0; i < newName.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(newName[i]);
        if (::IsDBCSLeadByte(c)) {
          ++i;
          continue;
        }
        if (strchr(" #%;/\\:*?\"<>|", c)) {
          bad = i;
          break;
        }
      }
      if (bad >= 0) newName = newName.Left(bad);
      CString ext;
      if (pTemplate && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
        if (ext.Find(';') >= 0) ext = ext.Left(ext.Find(';'));
        newName += ext;
      }
    }
    CWinApp* pApp = AfxGetApp();
    CDocManager* pManager = pApp ? pApp->m_pDocManager : nullptr;
    CDocManager fallback;
    if (!pManager) pManager = &fallback;
    if (!pManager->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                    OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, pTemplate))
      return FALSE;  // cancelled
  }
  if (!OnSaveDocument(newName)) return FALSE;
  if (bReplace) SetPathName(newName);
  return TRUE;
}

// ---- Menus, accelerators and commands ----

HMENU CDocument::GetDefaultMenu() { return nullptr; }

HACCEL CDocument::GetDefaultAccelerator() { return nullptr; }

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Then the template, which stands for the kind of document.
  if (m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()
