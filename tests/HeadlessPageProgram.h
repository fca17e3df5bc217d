// Shared by the page test executables: a headless program with the page document manager and
// a shown main MDI frame of a given size, torn down page by page so that every page frame
// closes as it would in the program.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "core/base/Paths.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

class HeadlessPageProgram : public ::testing::Test {
 protected:
  HeadlessPageProgram(int cxMain, int cyMain) : m_cxMain(cxMain), m_cyMain(cyMain) {}

  void SetUp() override {
    m_pApp = new CWinApp("PagesTest");
    m_pApp->m_pszProfileName = strdup(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");  // the application frees it
    m_pManager = new CKPDocManager;
    m_pApp->m_pDocManager = m_pManager;
    m_pMain = MakeMainWindow();
    ASSERT_NE(m_pMain, nullptr);
    m_pApp->m_pMainWnd = m_pMain;
    m_pMain->MoveWindow(0, 0, m_cxMain, m_cyMain);
    m_pMain->ShowWindow(SW_SHOW);
    PumpUntilIdle();
  }

  void TearDown() override {
    CloseAllPages();
    m_pApp->m_pMainWnd = nullptr;
    if (::IsWindow(m_pMain->m_hWnd)) m_pMain->DestroyWindow();
    PumpUntilIdle();
    MSG quit;
    while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    delete m_pApp;  // deletes the document manager, which forgets the template map
  }

  // The program's main window: a plain MDI frame. A fixture whose windows ask the shell for
  // pages makes the shell's main frame instead.
  virtual CMDIFrameWnd* MakeMainWindow() {
    auto* pMain = new CMDIFrameWnd;
    if (pMain->Create(nullptr, "Quelbo")) return pMain;
    delete pMain;
    return nullptr;
  }

  // A template of page documents with the frame and view classes, registered under its id.
  CKPMultiDocTemplate* AddPageTemplate(int nId, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass) {
    auto* pTemplate = new CKPMultiDocTemplate(129, RUNTIME_CLASS(CQuelboDoc), pFrameClass, pViewClass);
    m_pApp->AddDocTemplate(pTemplate);
    RegisterDocTemplateId(nId, pTemplate);
    return pTemplate;
  }

  void CloseAllPages() {
    for (CMDIChildWnd* pChild = m_pMain->MDIGetActive(); pChild; pChild = m_pMain->MDIGetActive()) {
      pChild->MDIDestroy();
      PumpUntilIdle();
    }
  }

  CWinApp* m_pApp = nullptr;
  CMDIFrameWnd* m_pMain = nullptr;
  CKPDocManager* m_pManager = nullptr;

 private:
  int m_cxMain;
  int m_cyMain;
};
