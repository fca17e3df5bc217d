// Least stand-ins for the classes and services that other parts of the program bring: the
// page frame, the page documents and templates, the seventeen page views, the display
// options, the toolkit's bars, the timed message box, the agreement, the tip of the day and
// the data-download thread. Each stands here, together, until its real class lands; then
// the real one replaces it and its lines here go.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

// ---- Trace of the stand-in services, in call order (tests read it) ----
std::vector<std::string>& StandInTrace();

// ---- Page frame ----
#if __has_include("frames/KPChildFrame.h")
#include "frames/KPChildFrame.h"
#else
// The page frame: an MDI child that takes the relayed registered messages (its handlers
// answer 0 until the real frame handles them).
class CKPChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CKPChildFrame)
 public:
  CKPChildFrame() = default;
  ~CKPChildFrame() override = default;

  virtual LRESULT OnCompileData(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnCompileUpdateData(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnCompileDragData(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnWindowDataExchange(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnDownloadMessage(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnGetMainData(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnCommData(WPARAM, LPARAM) { return 0; }
  virtual void ConnectMainStation() {}
  virtual void DisconnectAll() {}
  virtual void BuildCurrentPageRequests(void*, int, WORD* pCount, void*, void*, int, int) {
    if (pCount) *pCount = 0;
  }
  virtual void CollectPageRequests(void*, int, void*, void*) {}
  // A command of the main command switch.
  virtual BOOL OnMainCommand(UINT) { return FALSE; }
  // The page's main page view.
  virtual CView* GetCurrentCutPage() { return GetActiveView(); }
  // Asks the page's views to send their requests again.
  virtual void RefreshPageData() {}
  // Whether the page may close now.
  virtual BOOL IsPageCloseAllowed() { return TRUE; }

  CString m_strPageName;     // the page record's name
  CString m_strDisplayTitle; // the title the menu bar shows for the page
  int m_nTemplateId = -1;

 protected:
  DECLARE_MESSAGE_MAP()
};
#endif

// The page frames of the templates: every CChildFrame is the fallback page frame while it
// is the newest one.
class CChildFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  CChildFrame();
  ~CChildFrame() override;
  void ActivateFrame(int nCmdShow = -1) override;
};

class CChildFrameSplit : public CChildFrame {
  DECLARE_DYNCREATE(CChildFrameSplit)
 public:
  CChildFrameSplit() = default;
};

// ---- Page documents and templates ----
#if __has_include("app/startup/QuelboDoc.h")
#include "app/startup/QuelboDoc.h"
#else
class CQuelboDoc : public CDocument {
  DECLARE_DYNCREATE(CQuelboDoc)
 public:
  CQuelboDoc() = default;
};
#endif

#if __has_include("app/startup/KPMultiDocTemplate.h")
#include "app/startup/KPMultiDocTemplate.h"
#else
class CKPMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CKPMultiDocTemplate)
 public:
  using CMultiDocTemplate::CMultiDocTemplate;
};
#endif

#if __has_include("app/startup/PageTemplateMap.h")
#include "app/startup/PageTemplateMap.h"
#else
class CKPChildFrame;
// The page templates by template command id.
void RegisterDocTemplateId(int nId, CKPMultiDocTemplate* pTemplate);
CKPMultiDocTemplate* FindDocTemplate(int nId);
void ClearDocTemplateMap();
// The page frame of a template id: the open one (bOpen: else a new one); null when none.
CKPChildFrame* OpenPageByTemplate(int nId, BOOL bOpen, void* p = nullptr, void* q = nullptr, void* r = nullptr);
#endif

#if __has_include("app/startup/KPDocManager.h")
#include "app/startup/KPDocManager.h"
#else
// The document manager: file-new opens the start page, the quote report (26201).
class CKPDocManager : public CDocManager {
  DECLARE_DYNAMIC(CKPDocManager)
 public:
  void OnFileNew() override;
};
#endif

// ---- The seventeen page views: least views that paint their page's background ----
class CStandInPageView : public CView {
  DECLARE_DYNAMIC(CStandInPageView)
 public:
  void OnDraw(CDC* pDC) override;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

#define STAND_IN_VIEW(name)              \
  class name : public CStandInPageView { \
    DECLARE_DYNCREATE(name)              \
  };
STAND_IN_VIEW(CKPSplitViewBase)
STAND_IN_VIEW(CViewNewSplit)
STAND_IN_VIEW(CViewQuote)
STAND_IN_VIEW(CViewMulti)
STAND_IN_VIEW(CViewInfo)
STAND_IN_VIEW(CViewSpecial)
STAND_IN_VIEW(CViewDetail)
STAND_IN_VIEW(CViewReportAnalysis)
STAND_IN_VIEW(CViewFinanceAnalysis)
STAND_IN_VIEW(CViewSearch)
STAND_IN_VIEW(CFLHomeView)
STAND_IN_VIEW(CInfoTreeDisp)
STAND_IN_VIEW(CKPGraphicFinanceView)
STAND_IN_VIEW(CViewCompare)
#undef STAND_IN_VIEW

// The web page: runs the commands that links carry.
class CKPHtmlView : public CStandInPageView {
  DECLARE_DYNCREATE(CKPHtmlView)
 public:
  virtual void RunLinkCommand(LPCSTR pszCommand);
};

// The quote report page: its column titles over the black page.
class CViewReport : public CStandInPageView {
  DECLARE_DYNCREATE(CViewReport)
 public:
  void OnDraw(CDC* pDC) override;
};

// ---- Display options ----
// The display options that the shell reads and writes.
struct CPublicDataStandIn {
  DWORD m_dwOptions = 0;        // first option word
  DWORD m_dwOptions2 = 0;       // second option word
  ULONGLONG m_qwViewFlags = 0;  // the 64-bit view flag word
  BYTE m_DisplayOptions[256]{}; // the display-option block whose address "Compile Data" 0 answers
  // Settings items by id, each its value as text.
  std::vector<std::pair<int, CString>> m_Items;

  const CString* FindCommandEntry(int nId) const;
  void SetCommandEntry(int nId, LPCSTR pszValue);
  void SetOptionBits(DWORD a, DWORD b) { m_dwOptions |= a, m_dwOptions2 |= b; }
  void ClearOptionBits(DWORD a, DWORD b) { m_dwOptions &= ~a, m_dwOptions2 &= ~b; }
  void InitOptionDefaults() {}
  void LoadCurrentPageStyle() {}
};
CPublicDataStandIn* GetPublicDataStandIn();

// ---- Shell services ----
// The user agreement: accepted (tests may answer otherwise).
extern std::function<BOOL()> g_fnAgreementAnswer;
void CheckUserAgreement(BYTE* pbAgreed);
void PublishClientWindowInfo(LPCSTR pszMainWindowText);
void ShowTipAtStartup();
void LoadDisplayTemplates(LPCSTR pszColour, LPCSTR pszFont, int nKind);
void LoadStyleKeyTemplate(LPCSTR pszName);
void ReleaseMenuXPHook();
// The about boxes: 7108 the picture box, 26106 the list of files.
void ShowAboutDialog(UINT nDialogId);
// The variant of a menu family for a market class (0x1000 stocks gives id + 1).
int GetMarketCommandId(int nFamilyId, int nMarketClass);

// The timed message box: closes itself with nTimeoutCommand; here it answers at once.
int ShowTimedMessageBox(UINT nStyle, LPCSTR pszText, LPCSTR pszCaption, UINT nTimeMs, int nTimeoutCommand,
                        LPCSTR pszCountdown, CWnd* pOwner, int* pOut);

// The data-download window object and its thread: recorded, not started.
struct CDataDownloadTempl {
  CDataDownloadTempl(CWnd* pParent, int nFlag) : m_pParent(pParent), m_nFlag(nFlag) {}
  CWnd* m_pParent;
  int m_nFlag;
};
void StartDataDownloadThread(CWnd* pMainWnd, CDataDownloadTempl* pDownload);
int GetDataDownloadStartCount();

// ---- Toolkit bars ----
// The menu bar: a plain bar that shows a menu's top-level items and opens their pop-ups.
// It takes over the frame's menu, also when the MDI client sets a new one.
class CStandInMenuBar : public CControlBar {
  DECLARE_DYNAMIC(CStandInMenuBar)
 public:
  BOOL Create(CFrameWnd* pFrame, DWORD dwStyle, UINT nID);
  void SetMenu(HMENU hMenu);
  HMENU GetMenu() const { return m_hMenu; }
  // The main frame's messages, offered first; the stand-in takes none.
  BOOL TranslateMenuBarMessage(MSG*) { return FALSE; }
  // Item rectangles in client coordinates, one per top-level item.
  std::vector<CRect> ItemRects() const;

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  void DoPaint(CDC* pDC) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  HMENU m_hMenu = nullptr;
};

// The status bar slot at the bottom of the frame (empty until the status window lands).
class CStandInStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStandInStatusBar)
 public:
  BOOL Create(CFrameWnd* pFrame, UINT nID);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

// A tool bar without buttons: the command-image bar and the line-drawing bar.
class CStandInToolBar : public CControlBar {
  DECLARE_DYNAMIC(CStandInToolBar)
 public:
  BOOL Create(CWnd* pParent, DWORD dwStyle, UINT nID);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  CSize m_sizeFloat{60, 260};
};
