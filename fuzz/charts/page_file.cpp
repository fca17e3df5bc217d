// Page files (*.qte): the input is a page file opened in a headless program of the real page
// document, frames and views. The first byte picks how and into which page it is opened: a
// file the user opens from anywhere (the split page), or a page of the page list (the new
// split page, the default quote page, the data search page with its two panes, the report
// page, the multi-chart page), over the pages' market. The page is closed again after each
// input. Message boxes that a damaged file brings up are answered, so that the run goes on.
#include <cstdint>

#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "views/pagefiles/PageRecord.h"
#include "views/pages/ViewMulti.h"
#include "core/base/Paths.h"
#include "frames/ChildFrame.h"
#include "frames/DataSide.h"
#include "frames/PageFrameServices.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "fuzz/FuzzWindows.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// The template ids of the pages, by the first byte of an input.
// Kinds are only added at the end, so that the corpus keeps its meaning.
constexpr int kKinds = 6;
const int kTemplateIds[kKinds] = {PAGE_TEMPLATE_SPLIT, 28497, -1, 26041, 26201, 29856};

struct PageProgram {
  CWinApp* pApp;
  CMDIFrameWnd* pMain;
  CKPDocManager* pManager;
  CKPMultiDocTemplate* templates[kKinds] = {};

  PageProgram() {
    fuzz::Home();
    // The pages find the security their files name (600000), so that a multi-chart page
    // builds its grid again.
    fuzz::AddChartMarket();
    // The data side connects nowhere: the page frames' automatic start counts as done.
    AutoConnectDoneFlag() = 1;
    pApp = new CWinApp("PageFuzz");
    pApp->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");  // the application frees it
    std::filesystem::create_directories(fuzz::Home() + "/SelfDir");
    pManager = new CKPDocManager;
    pApp->m_pDocManager = pManager;
    pMain = new CMDIFrameWnd;
    if (!pMain->Create(nullptr, "Quelbo")) __builtin_trap();
    pApp->m_pMainWnd = pMain;
    pMain->MoveWindow(0, 0, 320, 240);  // small: the layer's drawing and scrolling cost by the pixel
    pMain->ShowWindow(SW_SHOW);
    CRuntimeClass* const classes[kKinds][2] = {
        {RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CKPSplitViewBase)},
        {RUNTIME_CLASS(CChildFrameSplit), RUNTIME_CLASS(CViewNewSplit)},
        {RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewQuote)},
        {RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewSearch)},
        {RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewReport)},
        {RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewMulti)},
    };
    for (int i = 0; i < kKinds; ++i) {
      templates[i] = new CKPMultiDocTemplate(129, RUNTIME_CLASS(CQuelboDoc), classes[i][0], classes[i][1]);
      pApp->AddDocTemplate(templates[i]);
      RegisterDocTemplateId(kTemplateIds[i], templates[i]);
    }
    fuzz::AnswerModalDialogs();
    PumpUntilIdle();
  }

  void CloseAllPages() {
    for (CMDIChildWnd* pChild = pMain->MDIGetActive(); pChild; pChild = pMain->MDIGetActive()) {
      pChild->MDIDestroy();
      PumpUntilIdle();
    }
  }
};

}  // namespace

QUELBO_FUZZ_TARGET(page_file)(const uint8_t* data, size_t size) {
  static PageProgram program;
  fuzz::Input in{data, size};
  const int kind = in.Byte() % kKinds;
  CPageRecord record;
  record.m_strName = "Fuzz";
  record.m_nTemplateId = kTemplateIds[kind];
  const CString path = record.GetFilePath(".qte");
  {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) __builtin_trap();
    if (in.size) file.Write(in.data, static_cast<UINT>(in.size));
  }
  if (kind == 0)
    program.pManager->OpenDocumentFile(path);
  else
    program.templates[kind]->OpenDocumentFile(path, TRUE, &record);
  PumpUntilIdle(2000);
  program.CloseAllPages();
  PageTrace().clear();
  return 0;
}
