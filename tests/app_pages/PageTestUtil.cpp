#include "PageTestUtil.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/startup/PageTemplateMap.h"
#include "core/Paths.h"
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
const testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new PageInstallation);
}

IMPLEMENT_DYNCREATE(CStateView, CViewCutPage)

void CStateView::Serialize(CArchive& ar) {
  CViewCutPage::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dwState;
  } else {
    ++m_nReads;
    ar >> m_dwState;
  }
}

short CStateView::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) {
  m_CreatedPages.push_back(*pParams);
  return CViewCutPage::CreateCutPage(pParams, nStockFlag, nRefreshFlag, a, b);
}

void CStateView::LayoutPage(const CRect&, int) { ++m_nLayouts; }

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
  if (message == WM_CHAR || message == WM_KEYDOWN) {
    m_Keys.push_back({message, wParam, lParam});
    return 0;
  }
  if (message == WM_INITMENUPOPUP) m_InitMenus.push_back(::GetMenuItemID(reinterpret_cast<HMENU>(wParam), 0));
  return CKPChildFrame::WindowProc(message, wParam, lParam);
}

void PageProgram::SetUp() {
  m_pApp = new CWinApp("PagesTest");
  m_pApp->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");  // the application frees it
  m_pManager = new CKPDocManager;
  m_pApp->m_pDocManager = m_pManager;
  m_pMain = new CMDIFrameWnd;
  ASSERT_TRUE(m_pMain->Create(nullptr, "Quelbo"));
  m_pApp->m_pMainWnd = m_pMain;
  m_pMain->MoveWindow(0, 0, 800, 600);
  m_pMain->ShowWindow(SW_SHOW);
  PumpUntilIdle();
}

void PageProgram::TearDown() {
  CloseAllPages();
  m_pApp->m_pMainWnd = nullptr;
  if (::IsWindow(m_pMain->m_hWnd)) m_pMain->DestroyWindow();
  PumpUntilIdle();
  MSG quit;
  while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  delete m_pApp;  // deletes the document manager, which forgets the template map
}

CKPMultiDocTemplate* PageProgram::AddTemplate(int nId) {
  auto* pTemplate = new CKPMultiDocTemplate(129, RUNTIME_CLASS(CQuelboDoc), RUNTIME_CLASS(CTestPageFrame),
                                            RUNTIME_CLASS(CStateView));
  m_pApp->AddDocTemplate(pTemplate);
  RegisterDocTemplateId(nId, pTemplate);
  return pTemplate;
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

void PageProgram::CloseAllPages() {
  for (CMDIChildWnd* pChild = m_pMain->MDIGetActive(); pChild; pChild = m_pMain->MDIGetActive()) {
    pChild->MDIDestroy();
    PumpUntilIdle();
  }
}

std::string ReadFileBytes(const CString& path) {
  CFile file;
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
