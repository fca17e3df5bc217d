/*
 * Builds pages out of recording test classes: a view and a frame that each put one 32-bit word
 * into the page file and note what they are asked to do. A global environment prepares the
 * installation before the tests run. Templates made by AddTemplate create these classes when a
 * page opens, and FrameOf and ViewOf find them again through the document's list of views, so a
 * test can set their words and read their records. The file helpers give tests the raw bytes of
 * what was saved.
 */
#include "PageTestUtil.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/core/Installation.h"

namespace {
// An installation with the default connection settings (automatic login): without them the
// first page frame asks for a login in a modal window.
struct PageInstallation : Installation {
  void SetUp() override {
    Installation::SetUp();
    std::ifstream in(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini", std::ios::binary);
    Write("Setting/Communication.ini", std::string(std::istreambuf_iterator<char>(in), {}));
  }
};
// Registered during static initialisation, before the tests start; the test framework owns and
// deletes the object.
const testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new PageInstallation);
}

IMPLEMENT_DYNCREATE(CStateView, CViewCutPage)

void CStateView::Serialize(CArchive& ar) {
  // The base part comes first in both directions, since this order is the file's layout.
  CViewCutPage::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dwState;
  } else {
    // Counted before the read, so a load that fails on a short file counts as well.
    ++m_nReads;
    ar >> m_dwState;
  }
}

short CStateView::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) {
  m_CreatedPages.push_back(*pParams);
  return CViewCutPage::CreateCutPage(pParams, nStockFlag, nRefreshFlag, a, b);
}

// The base class is not called, so a layout request is only counted and moves nothing.
void CStateView::Layout(const CRect&, int nFlags) {
  if (nFlags == -1) ++m_nLayouts;
}

IMPLEMENT_DYNCREATE(CTestPageFrame, CKPChildFrame)

void CTestPageFrame::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_dwFrameState;
  else
    ar >> m_dwFrameState;
}

BOOL CTestPageFrame::OpenCommandInPage(UINT nCommand, LPARAM lParam) {
  m_Commands.emplace_back(nCommand, lParam);
  return TRUE;
}

LRESULT CTestPageFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Keys stop here: they are recorded and never reach the base frame.
  if (message == WM_CHAR || message == WM_KEYDOWN) {
    m_Keys.push_back({message, wParam, lParam});
    return 0;
  }
  if (message == WM_INITMENUPOPUP) m_InitMenus.push_back(::GetMenuItemID(reinterpret_cast<HMENU>(wParam), 0));
  return CKPChildFrame::WindowProc(message, wParam, lParam);
}

CKPMultiDocTemplate* PageProgram::AddTemplate(int nId) {
  return AddPageTemplate(nId, RUNTIME_CLASS(CTestPageFrame), RUNTIME_CLASS(CStateView));
}

CTestPageFrame* PageProgram::FrameOf(CDocument* pDoc) {
  if (!pDoc) return nullptr;
  POSITION pos = pDoc->GetFirstViewPosition();
  CWnd* pFrame = pos ? pDoc->GetNextView(pos)->GetParentFrame() : nullptr;
  return dynamic_cast<CTestPageFrame*>(pFrame);
}

CStateView* PageProgram::ViewOf(CDocument* pDoc, int nIndex) {
  POSITION pos = pDoc->GetFirstViewPosition();
  CView* pView = nullptr;
  // An index past the end yields the last view, not null: with two views, index 5 returns the
  // second.
  for (int i = 0; pos && i <= nIndex; ++i) pView = pDoc->GetNextView(pos);
  return dynamic_cast<CStateView*>(pView);
}

CStateView* PageProgram::AddView(CDocument* pDoc) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CStateView);
  context.m_pCurrentDoc = pDoc;
  CWnd* pView = FrameOf(pDoc)->CreateView(&context, AFX_IDW_PANE_FIRST + 1);
  return dynamic_cast<CStateView*>(pView);
}

int PageProgram::OpenPageCount() { return m_pManager->GetOpenDocumentCount(); }

std::string ReadFileBytes(const CString& path) {
  CFile file;
  // A file that cannot be opened reads as empty, just like a file of no bytes.
  if (!file.Open(path, CFile::modeRead)) return {};
  std::string bytes(size_t(file.GetLength()), '\0');
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

void WriteFileBytes(const CString& path, const std::string& bytes) {
  CFile file(path, CFile::modeCreate | CFile::modeWrite);
  file.Write(bytes.data(), UINT(bytes.size()));
}

BOOL FileExists(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }
