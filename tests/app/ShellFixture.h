// What the shell's tests share: the test program's application object (the program's own
// class), an installation folder of its own, a main frame made as the program makes it,
// and page frames that keep every registered message they are sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/QuoteApp.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "chartlib/display/PublicData.h"

struct DragData;

// The application object of the test program.
CQuoteApp& TestApp();
// The installation folder the tests run on (QUELBO_HOME), with a trailing slash.
std::string TestHome();

// One registered message as a page frame received it.
struct ReceivedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string frame;
};
std::vector<ReceivedMessage>& ReceivedMessages();

// A page view that keeps the keys it is sent.
class CKeyRecordingView : public CView {
  DECLARE_DYNCREATE(CKeyRecordingView)
 public:
  void OnDraw(CDC*) override {}
  std::vector<UINT> m_keys;    // key-downs
  std::vector<UINT> m_keysUp;  // key-ups

 protected:
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

// A page frame that keeps every registered message and answers m_nAnswer (but for the
// question for its data provider).
class CRecordingPageFrame : public CChildFrame {
  DECLARE_DYNCREATE(CRecordingPageFrame)
 public:
  std::string m_strName;
  LRESULT m_nAnswer = 0;
  DragData* m_pLastDrag = nullptr;
  std::vector<UINT> m_commands;  // main commands

  BOOL OnMainCommand(UINT nID) override {
    m_commands.push_back(nID);
    return TRUE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Sets the text of a settings item of the display options.
void SetSetting(DWORD dwItem, LPCSTR pszValue);

class ShellTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A main frame (of a derived class when given) loaded as the application loads it, made
  // the main window and shown.
  CMainFrame* MakeMainFrame(CMainFrame* pFrame = nullptr);
  // A page frame with a key-recording view, as an MDI child of the main frame.
  CRecordingPageFrame* OpenPage(const char* name, LRESULT answer = 0);
  // Pumps the thread as the program's loop does, with the application's pre-translation.
  void Pump();

  CMainFrame* m_pFrame = nullptr;
};
