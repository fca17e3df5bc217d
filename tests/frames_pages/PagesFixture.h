// A headless program with a main MDI frame and page templates made of the real page frames
// (CChildFrame) and test page views, a page list in the installation, and a page frame that
// records the commands it is sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "views/pageview/ViewCutPage.h"
#include "frames/ChildFrame.h"
#include "platform/platform.h"
#include "tests/HeadlessPageProgram.h"

// A page view whose saved state is one word.
class CWordPageView : public CViewCutPage {
  DECLARE_DYNCREATE(CWordPageView)
 public:
  void Serialize(CArchive& ar) override;
  DWORD m_dwWord = 0;
};

// A page frame that records the WM_COMMAND ids it is sent.
class CCommandPageFrame : public CChildFrame {
  DECLARE_DYNCREATE(CCommandPageFrame)
 public:
  std::vector<UINT> m_Commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A page frame that is not asked to log in: a test's simulator client (or none) stands for the
// connection, and a login window would wait for a user.
class CNoLoginPageFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CNoLoginPageFrame)

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class PagesProgram : public HeadlessPageProgram {
 protected:
  PagesProgram() : HeadlessPageProgram(1000, 700) {}
  void SetUp() override;
  void TearDown() override;

  // A template of the frame and view classes under an id.
  CKPMultiDocTemplate* AddTemplate(int nId, CRuntimeClass* pFrameClass = nullptr, CRuntimeClass* pViewClass = nullptr);
  // Writes a user page into the page list: its name and template id.
  static void AddUserPage(LPCSTR pszName, int nTemplateId);
};

std::string ReadBytes(const CString& path);
void WriteBytes(const CString& path, const std::string& bytes);
