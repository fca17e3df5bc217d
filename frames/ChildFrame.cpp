/*
 * Runs the MDI child window that holds one page. Loading the frame creates its client through
 * OnCreateClient, which turns the view class into a template id and then builds a search splitter,
 * lets the base class make the view, or creates it directly. m_PageRecord carries the page's name
 * and template id, which the window text, the page-name message and the loading of a placement
 * use. Destruction goes through the MDI client, and a different page that is active by then has
 * its menu rebuilt. The split variant at the end hands the focus to its active view.
 */
#include "frames/ChildFrame.h"

#include "app/mainframe/MainFrame.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/views/KPSplitterWnd.h"
#include "app/views/SearchPaneViews.h"
#include "controls/bars/MenuXP.h"
#include "core/base/DateHelpers.h"
#include "frames/DataSide.h"
#include "frames/PageFrameServices.h"
#include "views/pagefiles/PageConfig.h"

namespace {
constexpr UINT kFirstPaneId = 0xE900;
constexpr DWORD kNoFrameEdges = WS_BORDER | WS_THICKFRAME;  // 0x00840000

// The template id of a view class, by derivation, in this order; `bSearch` for the data
// search page, which gets its splitter.
struct ViewClassTemplate {
  const char* className;
  int templateId;
};
// The first entry that fits is taken, so an entry for a derived class has to stand above one for
// its base. -1 marks a known class whose view the frame creates itself in OnCreateClient, while an
// unlisted class leaves the frame's template id as it was.
const ViewClassTemplate kViewClassTemplates[] = {
    {"CViewNewSplit", 28497},      {"CViewCompare", 29899},         {"CViewQuote", -1},
    {"CViewPtwSmall", -1},         {"CViewReport", 26201},          {"CViewMulti", 29856},
    {"CViewMenuPage", 30121},      {"CKPHtmlView", 30121},          {"CViewInfo", 28491},
    {"CViewSpecial", 26040},       {"CViewDetail", 26023},          {"CViewReportAnalysis", 26024},
    {"CKPGraphicFinanceView", 30649}, {"CViewFinanceAnalysis", 26025}, {"CFLHomeView", 26043},
    {"CInfoTreeDisp", 28496},      {"CViewSearch", 26041},          {"CKPSplitViewBase", 26043},
};
}  // namespace

// The template id a view class gives its frame; nullopt-like -2 when none of the table.
static int TemplateIdOfViewClass(const CRuntimeClass* pClass, const char** ppName) {
  for (const ViewClassTemplate& entry : kViewClassTemplates)
    if (IsRuntimeClassNamed(pClass, entry.className)) {
      if (ppName) *ppName = entry.className;
      return entry.templateId;
    }
  return -2;
}

// No screen is this wide or high: a larger page size, or a minimised or maximised position
// this far out, comes from a damaged file.
constexpr LONG kMaxPlacementExtent = 0x4000;

// Left and top are settled first, then right and bottom are measured from them. On a normal screen
// a rectangle with left 1500 and right 2000 gets left 0 and right 984; one with left 100 and right
// 50 keeps its left and gets right 1084. The right and bottom edges may still lie beyond the
// screen, since only extents above 16384 are cut.
void ClampPlacementToScreen(WINDOWPLACEMENT& placement, BOOL bSmallScreen) {
  RECT& rc = placement.rcNormalPosition;
  const LONG nDefaultWidth = bSmallScreen ? 760 : 984;
  const LONG nDefaultHeight = bSmallScreen ? 470 : 638;
  if (rc.left < 0 || rc.left > (bSmallScreen ? 800 : 1024)) {
    rc.left = 0;
    rc.right = nDefaultWidth;
  }
  if (rc.top < 0 || rc.top > (bSmallScreen ? 600 : 768)) {
    rc.top = 0;
    rc.bottom = nDefaultHeight;
  }
  // Compared as differences only once the edges are known to be small.
  if (rc.right < rc.left || rc.right - rc.left > kMaxPlacementExtent) rc.right = rc.left + nDefaultWidth;
  if (rc.bottom < rc.top || rc.bottom - rc.top > kMaxPlacementExtent) rc.bottom = rc.top + nDefaultHeight;
  for (POINT* pt : {&placement.ptMinPosition, &placement.ptMaxPosition})
    if (pt->x < -kMaxPlacementExtent * 2 || pt->x > kMaxPlacementExtent || pt->y < -kMaxPlacementExtent * 2 ||
        pt->y > kMaxPlacementExtent)
      *pt = POINT{-1, -1};  // the system's own place
}

// ---------------------------------------------------------------------------------------------
// CChildFrame

IMPLEMENT_DYNCREATE(CChildFrame, CKPChildFrame)

BEGIN_MESSAGE_MAP(CChildFrame, CKPChildFrame)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivatePage)
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_GET_PAGE_NAME, OnGetPageName)
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_WM_MENUCHAR()
END_MESSAGE_MAP()

CChildFrame::CChildFrame() { g_pFallbackPageFrame = this; }

CChildFrame::~CChildFrame() {
  // The constructor of a later frame takes over the global pointer, so it is cleared only while it
  // still points here.
  if (g_pFallbackPageFrame == this) g_pFallbackPageFrame = nullptr;
}

int CChildFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKPChildFrame::OnCreate(lpCreateStruct) == -1) return -1;
  SetMenuXPWindow(this, TRUE);
  SendMessage(WM_SETICON, 0, 0);  // small
  SendMessage(WM_SETICON, 1, 0);  // big
  SendMessage(WM_GETICON, 0, 0);
  return 0;
}

void CChildFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CKPChildFrame::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (pPopupMenu) InitMenuPopupXP(this, pPopupMenu->GetSafeHmenu(), IsMenuXPWindow(this));
}

void CChildFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (!MeasureItemXP(lpMeasureItemStruct)) CKPChildFrame::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CChildFrame::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!DrawMenuItemXP(lpDrawItemStruct, this)) CKPChildFrame::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

LRESULT CChildFrame::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
  // Windows cannot read mnemonics from owner-drawn items, so MenuCharXP matches the key; other
  // menus keep the base handling.
  if (pMenu && IsMenuOwnerDrawXP(pMenu->GetSafeHmenu())) return MenuCharXP(pMenu->GetSafeHmenu(), nChar, nFlags);
  return CKPChildFrame::OnMenuChar(nChar, nFlags, pMenu);
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~kNoFrameEdges;
  if (!CKPChildFrame::PreCreateWindow(cs)) return FALSE;
  cs.style |= WS_MAXIMIZE;
  return TRUE;
}

BOOL CChildFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!CKPChildFrame::LoadFrame(nIDResource, dwDefaultStyle | WS_CHILD, pParentWnd, pContext)) return FALSE;
  // The window list names a page by its window text. A page whose view names it (the report
  // its market) does so when it shows; the others are listed under their page name, or that of
  // their template's system page ("技术分析", "明细表").
  CString strText;
  // The base call has already run OnCreateClient, so m_nTemplateId reflects a listed view class by
  // now.
  GetWindowText(strText);
  if (strText.IsEmpty()) {
    strText = m_PageRecord.m_strName.IsEmpty() ? GetSystemPageName(m_nTemplateId) : m_PageRecord.m_strName;
    if (!strText.IsEmpty()) SetWindowText(strText);
  }
  return TRUE;
}

CDocument* CChildFrame::GetActiveDocument() { return m_pPageDocument ? m_pPageDocument : CKPChildFrame::GetActiveDocument(); }

void CChildFrame::Serialize(CArchive& ar) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  INT32 values[11];
  if (ar.IsStoring()) {
    if (GetSafeHwnd()) GetWindowPlacement(&placement);
    const RECT& rc = placement.rcNormalPosition;
    // The order of these eleven 32-bit values is the stored format, 44 bytes in all, and loading
    // takes them by the same positions. Without a window, every field but the length is written as
    // zero.
    const INT32 stored[11] = {INT32(placement.length), INT32(placement.flags), INT32(placement.showCmd),
                              placement.ptMinPosition.x, placement.ptMinPosition.y, placement.ptMaxPosition.x,
                              placement.ptMaxPosition.y, rc.left, rc.top, rc.right, rc.bottom};
    for (INT32 v : stored) ar << v;
    return;
  }
  for (INT32& v : values) ar >> v;  // a short file ends here with the archive's error
  placement.length = UINT(values[0]);
  placement.flags = UINT(values[1]);
  placement.showCmd = UINT(values[2]);
  placement.ptMinPosition = {values[3], values[4]};
  placement.ptMaxPosition = {values[5], values[6]};
  placement.rcNormalPosition = {values[7], values[8], values[9], values[10]};
  ClampPlacementToScreen(placement, IsSmallScreen());
  // All eleven values are read even when they are not applied, so the archive stands at whatever
  // follows. SetWindowPlacement rejects a wrong length, so the one read from the archive is
  // replaced.
  if (m_PageRecord.m_nTemplateId != -1 && GetSafeHwnd()) {
    placement.length = sizeof placement;
    SetWindowPlacement(&placement);
  }
}

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (!pContext || !pContext->m_pNewViewClass) return TRUE;
  const char* pszName = nullptr;
  const int nId = TemplateIdOfViewClass(pContext->m_pNewViewClass, &pszName);
  if (nId != -2) m_nTemplateId = nId;
  if (pszName && strcmp(pszName, "CKPSplitViewBase") == 0) NotePageCall("split view settings");
  if (pszName && strcmp(pszName, "CViewSearch") == 0) {
    auto* pSplitter = new CKPSplitterWnd;
    m_pSplitter = pSplitter;
    pSplitter->SetSplitterMode(SPLITTER_MODE_FRAME, GetSplitterLook().clrBars);
    if (!pSplitter->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, kFirstPaneId)) {
      delete pSplitter;
      m_pSplitter = nullptr;
      return FALSE;
    }
    if (!pSplitter->CreateView(0, 0, RUNTIME_CLASS(CViewSearchIndex), CSize(100, 100), pContext) ||
        !pSplitter->CreateView(1, 0, RUNTIME_CLASS(CViewSearchContent), CSize(100, 100), pContext)) {
      // Destroying the splitter window also destroys a first pane already made; the object is
      // deleted only after that, and the member is cleared so that no pointer to it stays.
      pSplitter->DestroyWindow();
      delete pSplitter;
      m_pSplitter = nullptr;
      return FALSE;
    }
    pSplitter->SetActivePane(0, 0);
    NotePageCall("page info");
    return TRUE;
  }
  NotePageCall("page info");
  NameUntitledPage();
  if (m_nTemplateId != -1) return CKPChildFrame::OnCreateClient(lpcs, pContext);
  CObject* pObject = pContext->m_pNewViewClass->CreateObject();
  CWnd* pView = dynamic_cast<CWnd*>(pObject);
  if (!pView) {
    delete pObject;
    return FALSE;
  }
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kFirstPaneId, pContext))
    return FALSE;
  pView->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  m_pClientView = pView;
  // Page commands act on the first view only when it is a page view.
  if (pView->IsKindOf(RUNTIME_CLASS(CKPBaseView))) {
    m_pFirstView = pView;
    m_ChildWindows.SetAt(4096, pView);
  }
  return TRUE;
}

// Only the two templates tested here get a system name, and only while the record has none. Name
// and template id are set together, and Serialize looks at that id before it applies a placement.
void CChildFrame::NameUntitledPage() {
  if (!m_PageRecord.m_strName.IsEmpty()) return;
  if (m_nTemplateId != TEMPLATE_MULTI_CHART && m_nTemplateId != TEMPLATE_REPORT_ANALYSIS) return;
  const CString strName = GetSystemPageName(m_nTemplateId);
  if (strName.IsEmpty()) return;
  m_PageRecord.m_strName = strName;
  m_PageRecord.m_nTemplateId = m_nTemplateId;
}

// The requested show command is ignored, so the page comes up maximised whatever the caller asks.
// The record is copied so that SetPageRecord is not handed the frame's own member as its source.
void CChildFrame::ActivateFrame(int) {
  CKPChildFrame::ActivateFrame(SW_SHOWMAXIMIZED);
  CPageRecord copy(m_PageRecord);
  SetPageRecord(&copy, TRUE);
}

// The main frame's title flag is off while the child goes, so the title is not rewritten halfway;
// the style is then restored and the title updated once. The frame object can be deleted along
// with its window, so everything after that point uses only locals taken beforehand.
BOOL CChildFrame::DestroyWindow() {
  if (!GetSafeHwnd()) return FALSE;
  CMDIFrameWnd* pMain = GetMDIFrame();
  const HWND hMain = pMain ? pMain->GetSafeHwnd() : nullptr;
  DWORD dwOldStyle = 0;
  if (hMain) {
    dwOldStyle = pMain->GetStyle();
    pMain->ModifyStyle(FWS_ADDTOTITLE, 0);
  }
  const HWND hClient = pMain ? pMain->m_hWndMDIClient : nullptr;
  if (hClient) {
    ::SendMessage(hClient, WM_MDIDESTROY, WPARAM(GetSafeHwnd()), 0);
    ::SendMessage(hClient, WM_MDIACTIVATE, 0, 0);
  } else {
    CKPChildFrame::DestroyWindow();
  }
  if (hMain && ::IsWindow(hMain)) {
    ::SetWindowLong(hMain, GWL_STYLE, LONG(dwOldStyle));
    pMain->OnUpdateFrameTitle(TRUE);
  }
  return TRUE;
}

void CChildFrame::OnDestroy() {
  if (m_PageMenu.GetSafeHmenu()) m_PageMenu.DestroyMenu();
  if (!IsAppClosing()) {
    CMDIFrameWnd* pMain = GetMDIFrame();
    CMDIChildWnd* pActive = pMain ? pMain->MDIGetActive() : nullptr;
    if (pActive && pActive != this && pActive->IsKindOf(RUNTIME_CLASS(CChildFrame)))
      static_cast<CChildFrame*>(pActive)->ApplyPageMenu();
  }
  CKPChildFrame::OnDestroy();
}

LRESULT CChildFrame::OnMDIActivatePage(WPARAM wParam, LPARAM lParam) {
  // Both the frame losing activation and the one gaining it get this message, with the gaining one
  // in lParam; only that one goes on.
  if (HWND(lParam) != m_hWnd) return 0;
  OnMDIActivateMsg(wParam, lParam);
  if (IsAppClosing()) return 0;
  SetActivePageTitle("", FALSE);
  RestoreFocusView(this);
  if (CWindowTabManager* pTabs = WindowTabManager()) pTabs->StartTimer();
  return 0;
}

LRESULT CChildFrame::OnGetPageName(WPARAM, LPARAM) {
  // The answer points into the record's own string: the receiver must not free it, and it holds
  // only until the name changes or the frame is deleted.
  return reinterpret_cast<LRESULT>(m_PageRecord.m_strName.GetString());
}

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CMDIFrameWnd* pMain = GetMDIFrame();
  if (pMain) pMain->OnUpdateFrameTitle(bAddToTitle);
  if ((GetStyle() & FWS_ADDTOTITLE) && bAddToTitle && pMain) {
    CString text;
    pMain->GetWindowText(text);
    PublishClientWindowInfo(text);
  }
}

// The menu is the given handle, else the document's default menu, which is asked for only on
// activation, else the page menu. With none of these, the MDI client just refreshes.
void CChildFrame::OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt) {
  CMDIFrameWnd* pMain = GetMDIFrame();
  if (!pMain || !pMain->m_hWndMDIClient) return;
  const HWND hClient = pMain->m_hWndMDIClient;
  if (!hMenuAlt && bActive) {
    CDocument* pDoc = GetActiveDocument();
    if (pDoc) hMenuAlt = pDoc->GetDefaultMenu();
  }
  if (!hMenuAlt) hMenuAlt = m_PageMenu.GetSafeHmenu();
  if (!hMenuAlt) {
    ::SendMessage(hClient, WM_MDIREFRESHMENU, 0, 0);
    return;
  }
  // An activated frame installs its menu. When it is deactivated in favour of another window, only
  // a refresh is sent; the main frame's default menu returns when no window follows.
  if (bActive) {
    ::SendMessage(hClient, WM_MDISETMENU, WPARAM(hMenuAlt), LPARAM(pMain->GetWindowMenuPopup(hMenuAlt)));
  } else if (pActivateWnd) {
    ::SendMessage(hClient, WM_MDIREFRESHMENU, 0, 0);
  } else {
    ::SendMessage(hClient, WM_MDISETMENU, WPARAM(pMain->m_hMenuDefault), 0);
  }
}

void CChildFrame::OnFrameReset() {
  m_hMenuShared = nullptr;
  if (g_pFallbackPageFrame == this) g_pFallbackPageFrame = nullptr;
}

void CChildFrame::ApplyPageMenu() {
  if (IsAppClosing()) return;
  NotePageCall("page menu");
  if (CMainFrame* pMain = GetMainFrame()) pMain->RebuildMainMenu();
}

// m_rcRestore is meaningful only while m_bEnlarged is set: one call fills it, the next moves the
// window back to it.
void CChildFrame::ToggleEnlarged() {
  CMDIFrameWnd* pMain = GetMDIFrame();
  if (!pMain || !pMain->m_hWndMDIClient) return;
  if (m_bEnlarged) {
    MoveWindow(&m_rcRestore);
    m_bEnlarged = 0;
    return;
  }
  // MoveWindow takes coordinates of the MDI client, so both corners are converted from screen
  // positions. With the client's origin at (10, 70), a window from (110, 170) to (510, 470) is
  // kept as (100, 100) to (500, 400).
  GetWindowRect(&m_rcRestore);
  ::ScreenToClient(pMain->m_hWndMDIClient, reinterpret_cast<POINT*>(&m_rcRestore.left));
  ::ScreenToClient(pMain->m_hWndMDIClient, reinterpret_cast<POINT*>(&m_rcRestore.right));
  CRect rcClient;
  ::GetClientRect(pMain->m_hWndMDIClient, &rcClient);
  MoveWindow(&rcClient);
  m_bEnlarged = 1;
}

// ---------------------------------------------------------------------------------------------
// CChildFrameSplit

IMPLEMENT_DYNCREATE(CChildFrameSplit, CChildFrame)

BEGIN_MESSAGE_MAP(CChildFrameSplit, CChildFrame)
  ON_WM_RBUTTONDOWN()
  ON_WM_CONTEXTMENU()
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void CChildFrameSplit::OnSetFocus(CWnd*) {
  // Without an active view the focus stays with the frame.
  if (CView* pView = GetActiveView()) pView->SetFocus();
}
