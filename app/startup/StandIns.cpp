#include "app/startup/StandIns.h"

#include <map>

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/RegisteredMessages.h"
#include "app/res/resource.h"

std::vector<std::string>& StandInTrace() {
  static std::vector<std::string> trace;
  return trace;
}

// ---- Page frame ----
#if !__has_include("frames/KPChildFrame.h")
IMPLEMENT_DYNCREATE(CKPChildFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CKPChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()
#endif

IMPLEMENT_DYNCREATE(CChildFrame, CKPChildFrame)
IMPLEMENT_DYNCREATE(CChildFrameSplit, CChildFrame)

CChildFrame::CChildFrame() { g_pFallbackChildFrame = this; }

void CChildFrame::ActivateFrame(int nCmdShow) {
  // Pages fill the main window.
  CKPChildFrame::ActivateFrame(nCmdShow == -1 ? SW_SHOWMAXIMIZED : nCmdShow);
}

CChildFrame::~CChildFrame() {
  if (g_pFallbackChildFrame == this) g_pFallbackChildFrame = nullptr;
}

// ---- Page documents and templates ----
#if !__has_include("app/startup/QuelboDoc.h")
IMPLEMENT_DYNCREATE(CQuelboDoc, CDocument)
#endif
#if !__has_include("app/startup/KPMultiDocTemplate.h")
IMPLEMENT_DYNAMIC(CKPMultiDocTemplate, CMultiDocTemplate)
#endif

#if !__has_include("app/startup/PageTemplateMap.h")
namespace {
std::map<int, CKPMultiDocTemplate*>& TemplateIds() {
  static std::map<int, CKPMultiDocTemplate*> ids;
  return ids;
}
}  // namespace

void RegisterDocTemplateId(int nId, CKPMultiDocTemplate* pTemplate) {
  if (pTemplate) TemplateIds()[nId] = pTemplate;
}

CKPMultiDocTemplate* FindDocTemplate(int nId) {
  auto it = TemplateIds().find(nId);
  return it == TemplateIds().end() ? nullptr : it->second;
}

void ClearDocTemplateMap() { TemplateIds().clear(); }

CKPChildFrame* OpenPageByTemplate(int nId, BOOL bOpen, void*, void*, void*) {
  CKPMultiDocTemplate* pTemplate = FindDocTemplate(nId);
  if (!pTemplate) return nullptr;
  POSITION pos = pTemplate->GetFirstDocPosition();
  while (pos) {
    CDocument* pDoc = pTemplate->GetNextDoc(pos);
    POSITION viewPos = pDoc->GetFirstViewPosition();
    while (viewPos) {
      CView* pView = pDoc->GetNextView(viewPos);
      if (auto* pFrame = DYNAMIC_DOWNCAST(CKPChildFrame, pView->GetParentFrame())) return pFrame;
    }
  }
  if (!bOpen) return nullptr;
  CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
  if (!pDoc) return nullptr;
  POSITION viewPos = pDoc->GetFirstViewPosition();
  CView* pView = viewPos ? pDoc->GetNextView(viewPos) : nullptr;
  return pView ? DYNAMIC_DOWNCAST(CKPChildFrame, pView->GetParentFrame()) : nullptr;
}
#endif

#if !__has_include("app/startup/KPDocManager.h")
IMPLEMENT_DYNAMIC(CKPDocManager, CDocManager)

void CKPDocManager::OnFileNew() {
  CDocTemplate* pTemplate = FindDocTemplate(ID_REPORT_PAGE);
  if (!pTemplate && !m_templateList.IsEmpty()) pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
  if (pTemplate) pTemplate->OpenDocumentFile(nullptr);
}
#endif

// ---- Page views ----
IMPLEMENT_DYNAMIC(CStandInPageView, CView)
BEGIN_MESSAGE_MAP(CStandInPageView, CView)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CStandInPageView::OnEraseBkgnd(CDC*) { return TRUE; }

void CStandInPageView::OnDraw(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, RGB(0, 0, 0));
}

IMPLEMENT_DYNCREATE(CKPSplitViewBase, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewNewSplit, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewQuote, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewMulti, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewReport, CStandInPageView)
IMPLEMENT_DYNCREATE(CKPHtmlView, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewInfo, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewSpecial, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewDetail, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewReportAnalysis, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewFinanceAnalysis, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewSearch, CStandInPageView)
IMPLEMENT_DYNCREATE(CFLHomeView, CStandInPageView)
IMPLEMENT_DYNCREATE(CInfoTreeDisp, CStandInPageView)
IMPLEMENT_DYNCREATE(CKPGraphicFinanceView, CStandInPageView)
IMPLEMENT_DYNCREATE(CViewCompare, CStandInPageView)

void CKPHtmlView::RunLinkCommand(LPCSTR pszCommand) { StandInTrace().push_back(std::string("link ") + pszCommand); }

void CViewReport::OnDraw(CDC* pDC) {
  CStandInPageView::OnDraw(pDC);
  static const char* const kColumns[] = {
      "\xB4\xFA\xC2\xEB",          // 代码
      "\xC3\xFB\xB3\xC6",          // 名称
      "\xD7\xEE\xD0\xC2",          // 最新
      "\xD5\xC7\xB5\xF8",          // 涨跌
      "\xD5\xC7\xB7\xF9",          // 涨幅
      "\xB3\xC9\xBD\xBB\xC1\xBF",  // 成交量
      "\xB3\xC9\xBD\xBB\xB6\xEE",  // 成交额
      "\xD7\xF2\xCA\xD5",          // 昨收
      "\xBD\xF1\xBF\xAA",          // 今开
      "\xD7\xEE\xB8\xDF",          // 最高
      "\xD7\xEE\xB5\xCD",          // 最低
  };
  CRect rect;
  GetClientRect(&rect);
  const int kRow = 22, kColumn = 80;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(192, 192, 192));
  int x = 8;
  for (const char* title : kColumns) {
    pDC->TextOut(x, 4, title, int(strlen(title)));
    x += kColumn;
  }
  CPen grid(PS_SOLID, 1, RGB(128, 0, 0));
  CPen* old = pDC->SelectObject(&grid);
  for (int y = kRow; y < rect.bottom; y += kRow) {
    pDC->MoveTo(0, y);
    pDC->LineTo(rect.right, y);
  }
  pDC->SelectObject(old);
}

// ---- Display options ----
const CString* CPublicDataStandIn::FindCommandEntry(int nId) const {
  for (const auto& item : m_Items)
    if (item.first == nId) return &item.second;
  return nullptr;
}

void CPublicDataStandIn::SetCommandEntry(int nId, LPCSTR pszValue) {
  for (auto& item : m_Items)
    if (item.first == nId) {
      item.second = pszValue;
      return;
    }
  m_Items.emplace_back(nId, pszValue);
}

CPublicDataStandIn* GetPublicDataStandIn() {
  static CPublicDataStandIn data;
  return &data;
}

// ---- Shell services ----
std::function<BOOL()> g_fnAgreementAnswer;

void CheckUserAgreement(BYTE* pbAgreed) {
  StandInTrace().push_back("agreement");
  *pbAgreed = g_fnAgreementAnswer ? BYTE(g_fnAgreementAnswer() ? 1 : 0) : 1;
}

void PublishClientWindowInfo(LPCSTR) { StandInTrace().push_back("client window"); }
void ShowTipAtStartup() { StandInTrace().push_back("tip"); }
void LoadDisplayTemplates(LPCSTR, LPCSTR, int) {}
void LoadStyleKeyTemplate(LPCSTR) {}
void ReleaseMenuXPHook() {}

void ShowAboutDialog(UINT nDialogId) {
  StandInTrace().push_back("about " + std::to_string(nDialogId));
  AfxMessageBox("Quelbo", MB_OK | MB_ICONINFORMATION);
}

int GetMarketCommandId(int nFamilyId, int nMarketClass) {
  switch (nMarketClass) {
    case 0x1000: return nFamilyId + 1;
    case 0x2000: return nFamilyId + 2;
    case 0x4000:
    case 0x5000: return nFamilyId + 3;
    case int(0xFFFF8000): return nFamilyId + 5;
    default: return -1;
  }
}

int ShowTimedMessageBox(UINT, LPCSTR pszText, LPCSTR, UINT, int nTimeoutCommand, LPCSTR, CWnd*, int*) {
  StandInTrace().push_back(std::string("timed box ") + pszText);
  return nTimeoutCommand;
}

namespace {
int g_nDownloadStarts = 0;
}

void StartDataDownloadThread(CWnd*, CDataDownloadTempl* pDownload) {
  ++g_nDownloadStarts;
  StandInTrace().push_back("download thread");
  delete pDownload;
}

int GetDataDownloadStartCount() { return g_nDownloadStarts; }

// ---- Toolkit bars ----
namespace {
BOOL CreateBar(CControlBar* pBar, CWnd* pParent, DWORD dwStyle, UINT nID) {
  pBar->SetBarStyle(dwStyle & CBRS_ALL);
  return pBar->Create(AfxControlBarClass(), nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 0, 0), pParent,
                      nID);
}

// The MDI client of the frame, subclassed so that the menus it would put into the frame go
// to the menu bar instead.
class CMenuBarClientHook : public CWnd {
 public:
  explicit CMenuBarClientHook(CStandInMenuBar* pBar) : m_pBar(pBar) {}
  void PostNcDestroy() override { delete this; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MDISETMENU) {
      if (wParam && ::IsWindow(m_pBar->m_hWnd)) m_pBar->SetMenu(reinterpret_cast<HMENU>(wParam));
      return CWnd::WindowProc(message, 0, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  CStandInMenuBar* m_pBar;
};

int MenuBarHeight() { return ::GetSystemMetrics(SM_CYMENU) + 2; }
}  // namespace

IMPLEMENT_DYNAMIC(CStandInMenuBar, CControlBar)
BEGIN_MESSAGE_MAP(CStandInMenuBar, CControlBar)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CStandInMenuBar::Create(CFrameWnd* pFrame, DWORD dwStyle, UINT nID) {
  if (!CreateBar(this, pFrame, dwStyle, nID)) return FALSE;
  HMENU hMenu = ::GetMenu(pFrame->m_hWnd);
  SetMenu(hMenu ? hMenu : pFrame->GetDefaultMenu());
  ::SetMenu(pFrame->m_hWnd, nullptr);
  if (auto* pMDI = DYNAMIC_DOWNCAST(CMDIFrameWnd, pFrame); pMDI && pMDI->m_hWndMDIClient) {
    auto* pHook = new CMenuBarClientHook(this);
    if (!pHook->SubclassWindow(pMDI->m_hWndMDIClient)) delete pHook;
  }
  return TRUE;
}

void CStandInMenuBar::SetMenu(HMENU hMenu) {
  m_hMenu = hMenu;
  if (m_hWnd) Invalidate();
}

std::vector<CRect> CStandInMenuBar::ItemRects() const {
  std::vector<CRect> rects;
  if (!m_hMenu || !m_hWnd) return rects;
  CClientDC dc(const_cast<CStandInMenuBar*>(this));
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  int x = 4;
  int count = ::GetMenuItemCount(m_hMenu);
  for (int i = 0; i < count; ++i) {
    char text[128] = "";
    ::GetMenuString(m_hMenu, UINT(i), text, sizeof text, MF_BYPOSITION);
    CString shown = text;
    shown.Remove('&');
    int width = dc.GetTextExtent(shown).cx + 16;
    rects.emplace_back(x, 1, x + width, MenuBarHeight() - 1);
    x += width;
  }
  return rects;
}

CSize CStandInMenuBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, MenuBarHeight()); }

void CStandInMenuBar::DoPaint(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_MENU));
  if (!m_hMenu) return;
  pDC->SelectStockObject(DEFAULT_GUI_FONT);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_MENUTEXT));
  std::vector<CRect> rects = ItemRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    char text[128] = "";
    ::GetMenuString(m_hMenu, UINT(i), text, sizeof text, MF_BYPOSITION);
    CRect item = rects[i];
    pDC->DrawText(text, -1, &item, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void CStandInMenuBar::OnLButtonDown(UINT, CPoint point) {
  std::vector<CRect> rects = ItemRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    if (!rects[i].PtInRect(point)) continue;
    HMENU hPopup = ::GetSubMenu(m_hMenu, int(i));
    if (!hPopup) return;
    CPoint at(rects[i].left, rects[i].bottom);
    ClientToScreen(&at);
    CWnd* pOwner = GetParentFrame();
    ::TrackPopupMenu(hPopup, TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, pOwner ? pOwner->m_hWnd : m_hWnd,
                     nullptr);
    return;
  }
}

IMPLEMENT_DYNAMIC(CStandInStatusBar, CControlBar)

BOOL CStandInStatusBar::Create(CFrameWnd* pFrame, UINT nID) {
  return CreateBar(this, pFrame, WS_VISIBLE | CBRS_BOTTOM, nID);
}

CSize CStandInStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, 22); }

IMPLEMENT_DYNAMIC(CStandInToolBar, CControlBar)

BOOL CStandInToolBar::Create(CWnd* pParent, DWORD dwStyle, UINT nID) { return CreateBar(this, pParent, dwStyle, nID); }

CSize CStandInToolBar::CalcFixedLayout(BOOL, BOOL) { return IsFloating() ? m_sizeFloat : CSize(0, 0); }
