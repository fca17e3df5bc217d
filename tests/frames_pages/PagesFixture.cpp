#include "PagesFixture.h"

#include <fstream>

#include "views/pagefiles/PageConfig.h"
#include "frames/PageFrameServices.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/sys/files/PathMap.h"
#include "tests/core/Installation.h"

namespace {
// The variable exists so that the registration runs before main. GoogleTest owns the environment
// and deletes it.
const testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);
}

IMPLEMENT_DYNCREATE(CWordPageView, CViewCutPage)

void CWordPageView::Serialize(CArchive& ar) {
  // The base part comes first both when saving and when loading, since an archive is read in the
  // order it was written.
  CViewCutPage::Serialize(ar);
  if (ar.IsStoring())
    ar << m_dwWord;
  else
    ar >> m_dwWord;
}

IMPLEMENT_DYNCREATE(CCommandPageFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CNoLoginPageFrame, CKPChildFrame)

LRESULT CNoLoginPageFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  constexpr UINT kConnectOnRequest = 30046;
  if (message == WM_COMMAND && LOWORD(wParam) == kConnectOnRequest) return 0;
  return CKPChildFrame::WindowProc(message, wParam, lParam);
}

LRESULT CCommandPageFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A zero lParam marks a menu or accelerator command, so control notifications are left out.
  if (message == WM_COMMAND && lParam == 0) m_Commands.push_back(LOWORD(wParam));
  return CChildFrame::WindowProc(message, wParam, lParam);
}

void PagesProgram::SetUp() {
  HeadlessPageProgram::SetUp();
  PageTrace().clear();
  PageTraceOn() = true;
}

void PagesProgram::TearDown() {
  // Tracing stops before the base class closes the program, so the shutdown leaves no entries.
  PageTraceOn() = false;
  PageTrace().clear();
  HeadlessPageProgram::TearDown();
}

CKPMultiDocTemplate* PagesProgram::AddTemplate(int nId, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass) {
  return AddPageTemplate(nId, pFrameClass ? pFrameClass : RUNTIME_CLASS(CCommandPageFrame),
                         pViewClass ? pViewClass : RUNTIME_CLASS(CWordPageView));
}

void PagesProgram::AddUserPage(LPCSTR pszName, int nTemplateId) {
  CString id;
  id.Format("%d", nTemplateId);
  ::WritePrivateProfileString(pszName, "\xD2\xB3\xC3\xE6ID", id, GetPageConfig()->GetPath());  // 页面ID
}

std::string ReadBytes(const CString& path) {
  // A file that cannot be opened gives an empty string.
  std::ifstream in(QMapPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const CString& path, const std::string& bytes) {
  std::ofstream(QMapPath(path, true), std::ios::binary | std::ios::trunc) << bytes;
}
