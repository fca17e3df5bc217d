#include "PagesFixture.h"

#include <fstream>

#include "app/startup/PageTemplateMap.h"
#include "app/startup/QuelboDoc.h"
#include "app/views/PageConfig.h"
#include "core/Paths.h"
#include "frames/PageFrameServices.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/sys/PathMap.h"
#include "tests/core/Installation.h"

namespace {
const testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);
}

IMPLEMENT_DYNCREATE(CWordPageView, CViewCutPage)

void CWordPageView::Serialize(CArchive& ar) {
  CViewCutPage::Serialize(ar);
  if (ar.IsStoring())
    ar << m_dwWord;
  else
    ar >> m_dwWord;
}

IMPLEMENT_DYNCREATE(CCommandPageFrame, CChildFrame)

LRESULT CCommandPageFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && lParam == 0) m_Commands.push_back(LOWORD(wParam));
  return CChildFrame::WindowProc(message, wParam, lParam);
}

void PagesProgram::SetUp() {
  m_pApp = new CWinApp("PagesTest");
  m_pApp->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");  // the application frees it
  m_pManager = new CKPDocManager;
  m_pApp->m_pDocManager = m_pManager;
  m_pMain = new CMDIFrameWnd;
  ASSERT_TRUE(m_pMain->Create(nullptr, "Quelbo"));
  m_pApp->m_pMainWnd = m_pMain;
  m_pMain->MoveWindow(0, 0, 1000, 700);
  m_pMain->ShowWindow(SW_SHOW);
  PumpUntilIdle();
  PageTrace().clear();
}

void PagesProgram::TearDown() {
  g_fnPageDialog = nullptr;
  g_fnPageMessageBox = nullptr;
  CloseAllPages();
  m_pApp->m_pMainWnd = nullptr;
  if (::IsWindow(m_pMain->m_hWnd)) m_pMain->DestroyWindow();
  PumpUntilIdle();
  MSG quit;
  while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  delete m_pApp;
}

CKPMultiDocTemplate* PagesProgram::AddTemplate(int nId, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass) {
  auto* pTemplate = new CKPMultiDocTemplate(129, RUNTIME_CLASS(CQuelboDoc),
                                            pFrameClass ? pFrameClass : RUNTIME_CLASS(CCommandPageFrame),
                                            pViewClass ? pViewClass : RUNTIME_CLASS(CWordPageView));
  m_pApp->AddDocTemplate(pTemplate);
  RegisterDocTemplateId(nId, pTemplate);
  return pTemplate;
}

void PagesProgram::AddUserPage(LPCSTR pszName, int nTemplateId) {
  CString id;
  id.Format("%d", nTemplateId);
  ::WritePrivateProfileString(pszName, "\xD2\xB3\xC3\xE6ID", id, GetPageConfig()->GetPath());  // 页面ID
}

void PagesProgram::CloseAllPages() {
  for (CMDIChildWnd* pChild = m_pMain->MDIGetActive(); pChild; pChild = m_pMain->MDIGetActive()) {
    pChild->MDIDestroy();
    PumpUntilIdle();
  }
}

std::string ReadBytes(const CString& path) {
  std::ifstream in(QMapPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const CString& path, const std::string& bytes) {
  std::ofstream(QMapPath(path, true), std::ios::binary | std::ios::trunc) << bytes;
}
