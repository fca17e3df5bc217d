/*
 * Base scroll view that hosts drawing objects and lays out the bars around them. Keys and
 * characters are offered to the visible objects first, m_SecondList before m_ObjectList, and what
 * they leave goes on to the current page, the active frame or the keyboard wizard. Data notices go
 * to the objects of m_ObjectList. Objects work in logical units of a hundredth of an inch set up
 * by OnPrepareDC, and the conversion methods use that same mapping, while bars are placed in
 * pixels. The view owns the objects of m_ObjectList, its tab bar, kept picture and preview frame,
 * and ShutdownViewObject releases them.
 */
#include "app/views/KPBaseView.h"

#include <cstring>
#include <initializer_list>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "reports/tables/QevCoolTab.h"
#include "views/pageview/ViewCutPage.h"
#include "app/res/resource.h"
#include "views/pages/ViewMenuPage.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/views/KeySwallow.h"
#include "chartlib/objects/KPDrawObj.h"
#include "controls/bars/MenuXP.h"
#include "core/securities/DragData.h"
#include "frames/DataSideServices.h"
#include "frames/KeyboardWizard.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "platform/afx/AfxRes.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

IMPLEMENT_DYNCREATE(CKPBaseView, CScrollView)

namespace {

// A CWnd object can outlive its window, so the handle is tested as well as the pointer. The object
// itself must still exist, as the handle is read from it.
BOOL IsLiveWindow(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

// An MFC key handler receives this as repeat count 0 and flags 0xFFFF.
const LPARAM kFrameKeyLParam = LPARAM(0xFFFF0000u);

}  // namespace

// Walks from the class up through its bases and compares names, so a caller can test for a class
// without including its header. A null class or name gives FALSE.
BOOL IsRuntimeClassNamed(const CRuntimeClass* pClass, LPCSTR lpszClassName) {
  for (; pClass && lpszClassName; pClass = pClass->m_pBaseClass)
    if (std::strcmp(pClass->m_lpszClassName, lpszClassName) == 0) return TRUE;
  return FALSE;
}

BOOL IsKindOfClassName(const CObject* pObject, LPCSTR lpszClassName) {
  return pObject && IsRuntimeClassNamed(pObject->GetRuntimeClass(), lpszClassName);
}

// Windows returns the same number for the same string throughout a session, so sender and receiver
// need to share only the text.
UINT GetPrintRequestMessage() {
  static const UINT nMessage = ::RegisterWindowMessage("QEV PRINT ONPRINT");
  return nMessage;
}

// The handle is kept, not the CWnd pointer, because FromHandle may return a temporary object. It
// is tested on each call and looked up again once its window is gone; without a main window the
// result is null.
CWnd* GetMainTopWindow() {
  static HWND hTop = nullptr;
  if (!hTop || !::IsWindow(hTop)) {
    hTop = nullptr;
    CWnd* pMain = AfxGetMainWnd();
    if (pMain && ::IsWindow(pMain->GetSafeHwnd())) {
      CWnd* pTop = pMain->GetTopLevelParent();
      hTop = pTop ? pTop->GetSafeHwnd() : pMain->GetSafeHwnd();
    }
  }
  return hTop ? CWnd::FromHandle(hTop) : nullptr;
}

// The message map looks the registered number up through this variable.
static UINT g_nPrintRequestMessage = GetPrintRequestMessage();

// An entry here hides the base class's entry for the same message. Those bound to
// OnDefaultProcessing therefore go straight to the window's default procedure, past any handler of
// CScrollView.
BEGIN_MESSAGE_MAP(CKPBaseView, CScrollView)
  QUELBO_ON_WM(WM_LBUTTONDOWN, Mouse, OnLButtonDownStub)
  QUELBO_ON_WM(WM_LBUTTONUP, Mouse, OnLButtonUpStub)
  ON_WM_MOUSEMOVE()
  QUELBO_ON_WM(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClkStub)
  QUELBO_ON_WM(WM_RBUTTONDOWN, Mouse, OnRButtonDownEmpty)
  QUELBO_ON_WM(WM_RBUTTONUP, Mouse, OnRButtonUpStub)
  ON_WM_SIZE()
  ON_WM_CHAR()
  QUELBO_ON_WM(WM_KEYDOWN, Key, OnKeyDownStub)
  ON_WM_SYSKEYDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_NCPAINT()
  ON_MESSAGE(WM_SETCURSOR, OnDefaultProcessing)
  ON_MESSAGE(WM_NCCALCSIZE, OnDefaultProcessing)
  ON_MESSAGE(WM_NCHITTEST, OnDefaultProcessing)
  ON_MESSAGE(WM_MOVE, OnDefaultProcessing)
  ON_MESSAGE(WM_MOVING, OnDefaultProcessing)
  ON_MESSAGE(WM_NCLBUTTONDOWN, OnDefaultProcessing)
  ON_MESSAGE(WM_NCLBUTTONUP, OnDefaultProcessing)
  ON_MESSAGE(WM_WINDOWPOSCHANGING, OnDefaultProcessing)
  ON_MESSAGE(WM_WINDOWPOSCHANGED, OnDefaultProcessing)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreviewStub)
  ON_COMMAND(ID_FILE_PRINT, OnFilePrintStub)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintStub)
  ON_REGISTERED_MESSAGE(g_nPrintRequestMessage, OnPrintRequestStub)
  ON_COMMAND_RANGE(30081, 30111, OnDrawToolCommand)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommDataStub)
  QUELBO_ON_WM(WM_CONTEXTMENU, ContextMenu, OnContextMenuStub)
  ON_WM_CREATE()
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_WM_MENUCHAR()
END_MESSAGE_MAP()

CKPBaseView::CKPBaseView() = default;

// The derived parts are already gone at this point, so a virtual call made during the clean-up
// reaches this class's version.
CKPBaseView::~CKPBaseView() { ShutdownViewObject(); }

// ---- Framework operations ----

void CKPBaseView::Serialize(CArchive& ar) { SaveState(ar); }

BOOL CKPBaseView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~WS_BORDER;
  return CScrollView::PreCreateWindow(cs);
}

// Being selected means being listed in m_SecondList. The cast is needed only because the list
// holds non-const pointers, and Find compares addresses.
BOOL CKPBaseView::IsSelected(const CObject* pDocItem) const {
  return m_SecondList.Find(const_cast<CObject*>(pDocItem)) != nullptr;
}

BOOL CKPBaseView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  BOOL bScrolled = CScrollView::OnScrollBy(sizeScroll, bDoScroll);
  // Paints the uncovered strip at once instead of waiting for the next paint message.
  if (bScrolled) UpdateWindow();
  return bScrolled;
}

void CKPBaseView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CScrollView::OnPrepareDC(pDC, pInfo);
  // Must follow the base call, which sets a map mode of its own, and must precede the extents,
  // which MM_TEXT would ignore. 100 logical units become one inch of the device: at 96 dpi, 50
  // units are 48 pixels.
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetWindowExt(100, 100);
  pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
}

void CKPBaseView::OnInitialUpdate() {
  CRect rc;
  GetClientRect(&rc);
  // CScrollView needs a map mode and sizes before it prepares a device context. The total equals
  // the client area, so there is nothing to scroll.
  SetViewScrollSizes(rc.Width(), rc.Height(), 1);
  CScrollView::OnInitialUpdate();
}

void CKPBaseView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  // A call can come when the window is already destroyed; m_bActive then keeps its last value.
  if (!::IsWindow(m_hWnd)) return;
  CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  m_bActive = bActivate ? 1 : 0;
}

void CKPBaseView::OnEndPrinting(CDC*, CPrintInfo*) {}

// ---- Own operations ----

void CKPBaseView::DrawUnderObjects(CDC*) {}
void CKPBaseView::DrawOverObjects(CDC*, CRect) {}
void CKPBaseView::DrawOverlay(CDC*, CRect) {}

namespace {

// Offers a key to the visible objects of the view, the second list first; the first answer that
// is not zero ends it.
template <class Offer>
int OfferToVisibleObjects(std::initializer_list<CPtrList*> lists, Offer offer) {
  for (CPtrList* pList : lists) {
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
      // GetNext moves pos on before the offer, so a handler may take its own object off the list,
      // but not the one after it. An object in both lists is offered the key again if it declined
      // the first time.
      auto* pObject = static_cast<CKPBase*>(pList->GetNext(pos));
      if (!pObject || !pObject->IsVisible()) continue;
      if (int nAnswer = offer(pObject)) return nAnswer;
    }
  }
  return 0;
}

}  // namespace

int CKPBaseView::DispatchKeyToObjects(UINT nChar, UINT nRepCnt, UINT nFlags) {
  return OfferToVisibleObjects({&m_SecondList, &m_ObjectList},
                               [&](CKPBase* pObject) { return pObject->OnKeyDown(nChar, nRepCnt, nFlags); });
}

int CKPBaseView::DispatchCharToObjects(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A typed character goes to a drawing object only when the object uses it (the text note's
  // box takes its characters): a chart's figure or splitter takes no character, so a digit or
  // letter typed over a chart goes on to the page frame's keyboard wizard. Key-downs (F5, the
  // arrows) still go to the objects' key-down handlers.
  const auto lView = reinterpret_cast<LPARAM>(static_cast<CViewObject*>(this));
  return OfferToVisibleObjects({&m_SecondList, &m_ObjectList}, [&](CKPBase* pObject) {
    auto* pDraw = dynamic_cast<CKPDrawObj*>(pObject);
    // An object that is no CKPDrawObj gets the character through OnKeyDown, with a character code
    // where a virtual key code otherwise stands.
    return pDraw ? pDraw->OnKey(nChar, nRepCnt, nFlags, lView) : pObject->OnKeyDown(nChar, nRepCnt, nFlags);
  });
}

void CKPBaseView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (OnViewKeyDown(nChar, nRepCnt, nFlags)) return;
  if (CWnd::GetFocus() == this) return;
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) {
    // The wizard takes a message, so a WM_CHAR is built with nChar as its wParam; the fields not
    // set stay zero.
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = WM_CHAR;
    msg.wParam = nChar;
    ::ShowKeyboardWizardForKey(pFrame, &msg);
  }
}

void CKPBaseView::OnRButtonDown(UINT, CPoint) {}

void CKPBaseView::OnRButtonUp(UINT, CPoint) {
  // Only an active menu page, or a class derived from it, has this context menu.
  if (!m_bActive || !IsKindOf(RUNTIME_CLASS(CViewMenuPage))) return;
  CMenu menu;
  // The popup belongs to the loaded menu, which is destroyed when this method returns, so nothing
  // may keep the popup longer.
  if (!menu.LoadMenu(IDR_MENU_PAGE_CONTEXT)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  CPoint point;
  ::GetCursorPos(&point);
  TrackPopupMenu(nullptr, point, pPopup, GetActiveChildFrame());
}

LRESULT CKPBaseView::OnCommData(WPARAM, LPARAM lParam) {
  // A receiver may change the object list (a page re-attaching its figures): offer the
  // notification to the objects listed when it arrived.
  CPtrArray objects;
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) objects.Add(m_ObjectList.GetNext(pos));
  const auto* pNotice = reinterpret_cast<const CommNotify*>(lParam);
  for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
    auto* pObject = static_cast<CKPBase*>(objects[i]);
    // Find compares addresses without touching the object, so one that an earlier receiver deleted
    // and took off the list is skipped unread.
    if (!pObject || !m_ObjectList.Find(pObject)) continue;
    pObject->OnAnswer(pNotice, this);
    pObject->OnInfoMarksData(pNotice);
  }
  return 0;
}

LRESULT CKPBaseView::OnPrintRequest(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0 && lParam == 0) return 0;  // the preview frame says it is gone
  // Both parameters are raw pointers, so the caller must send the message, not post it, and keep
  // both objects alive until it returns.
  OnPrint(reinterpret_cast<CDC*>(wParam), reinterpret_cast<CPrintInfo*>(lParam));
  return 0;
}

void CKPBaseView::OnContextMenu(CWnd*, CPoint) {}

int CKPBaseView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CScrollView::OnCreate(lpCreateStruct) == -1) return -1;
  // Follows the base creation, so a failed window is never marked; OnInitMenuPopup asks for the
  // mark through IsMenuXPWindow.
  SetMenuXPWindow(this, TRUE);
  return 0;
}

void CKPBaseView::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CScrollView::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (pPopupMenu) InitMenuPopupXP(this, pPopupMenu->GetSafeHmenu(), IsMenuXPWindow(this));
}

void CKPBaseView::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // The base handler sees only the items that the menu code does not claim; OnDrawItem divides the
  // work in the same way.
  if (!MeasureItemXP(lpMeasureItemStruct)) CScrollView::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CKPBaseView::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!DrawMenuItemXP(lpDrawItemStruct, this)) CScrollView::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

LRESULT CKPBaseView::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
  // Windows cannot find the mnemonics of owner-drawn items by itself, so the character is matched
  // here for such menus.
  if (pMenu && IsMenuOwnerDrawXP(pMenu->GetSafeHmenu())) return MenuCharXP(pMenu->GetSafeHmenu(), nChar, nFlags);
  return CScrollView::OnMenuChar(nChar, nFlags, pMenu);
}

// Returns 1 when the key was left to the page and 0 when an object took it or there is no live
// frame. OnKeyDown stops on 1 and may go on to the wizard on 0.
int CKPBaseView::OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (DispatchKeyToObjects(nChar, nRepCnt, nFlags)) return 0;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!IsLiveWindow(pFrame)) return 0;
  CViewCutPage* pView = pFrame->GetCurrentCutPage();
  if (IsLiveWindow(pView)) {
    // An unused key moves activation and focus to the current cut page, after which the message
    // still gets its default processing in this window.
    pFrame->SetActiveView(pView, TRUE);
    pView->SetFocus();
    Default();
  }
  if (nChar == VK_RETURN)
    if (DragData* pDrag = GetSharedDragData()) pDrag->Reset();
  return 1;
}

int CKPBaseView::ForwardToCurrentPage(CMenu* pMenu) {
  return m_pCurrentPage ? m_pCurrentPage->PrepareMenu(pMenu) : 0;
}

// Only a cut page has an owner of this kind. The nearest ancestor wins, and null means the page is
// not inside a split view.
CWnd* CKPBaseView::GetOwnerSplitView() {
  if (!IsKindOf(RUNTIME_CLASS(CViewCutPage))) return nullptr;
  for (CWnd* pWnd = GetParent(); pWnd; pWnd = pWnd->GetParent())
    if (IsKindOfClassName(pWnd, "CKPSplitViewBase")) return pWnd;
  return nullptr;
}

void CKPBaseView::ReservedHandler(int, int, int) {}
void CKPBaseView::ExportToFile() {}

// Takes the caption of the nearest ancestor that has one; the view's own text is not looked at.
CString CKPBaseView::GetPrintTitle() {
  for (CWnd* pWnd = GetParent(); pWnd; pWnd = pWnd->GetParent()) {
    CString text;
    pWnd->GetWindowText(text);
    if (!text.IsEmpty()) return text;
  }
  return CString();
}

// A view has no sub-title of its own (the string resource 57346 is the status bar's help-mode
// prompt, no text for a printed page).
CString CKPBaseView::GetPrintSubTitle() { return CString(); }

void CKPBaseView::RestoreInnerFocus() {}
CKPBaseView* CKPBaseView::GetOwnerCutPage() { return nullptr; }
CWnd* CKPBaseView::GetTopBar() { return m_pTopBar; }
// This class has no control bar, so the control-bar parts of SubtractBars and LayoutBars do
// nothing unless a derived view supplies one.
CControlBar* CKPBaseView::GetControlBar() { return nullptr; }

// Shrinks the rectangle in place under the same conditions by which LayoutBars places the bars;
// change both together, or content and bars overlap. A rectangle from 0 to 600 with a top bar of
// 30 and a bottom control bar of 20 becomes 30 to 580.
void CKPBaseView::SubtractBars(CRect* pRect) {
  if (!pRect) return;
  if (CWnd* pTop = GetTopBar(); pTop && m_bTopBarPlaced && IsLiveWindow(pTop)) {
    CRect rc;
    pTop->GetClientRect(&rc);
    pRect->top += rc.Height();
  }
  if (CControlBar* pBar = GetControlBar(); pBar && IsLiveWindow(pBar)) {
    CSize size = pBar->CalcFixedLayout(FALSE, TRUE);
    if (TestStateFlags(VIEW_STYLE_CONTROL_TOP))
      pRect->top += size.cy;
    else
      pRect->bottom -= size.cy;
  }
}

// pTop goes in and out; a negative value on entry means that nothing lies above yet. With a top
// bar of 30 and a control bar of 20 set to the top, the control bar goes to y 30 and pTop ends at
// 50. pClient is only read.
void CKPBaseView::LayoutBars(int* pTop, CRect* pClient) {
  if (!pTop || !pClient) return;
  if (CWnd* pTop0 = GetTopBar(); pTop0 && m_bTopBarPlaced && IsLiveWindow(pTop0)) {
    CRect rc;
    pTop0->GetClientRect(&rc);
    pTop0->MoveWindow(0, 0, pClient->Width(), rc.Height());
    *pTop = rc.Height();
  }
  if (CControlBar* pBar = GetControlBar(); pBar && IsLiveWindow(pBar)) {
    // The arguments ask for the horizontal layout without stretching; only the height is used, as
    // the width comes from the client area.
    int nHeight = pBar->CalcFixedLayout(FALSE, TRUE).cy;
    if (TestStateFlags(VIEW_STYLE_CONTROL_TOP)) {
      int y = *pTop < 0 ? 0 : *pTop;
      pBar->MoveWindow(0, y, pClient->Width(), nHeight);
      *pTop = y + nHeight;
    } else {
      int y = pClient->bottom - nHeight;
      pBar->MoveWindow(0, y, pClient->Width(), nHeight);
      *pTop = y;
    }
  }
}

CQevCoolTab* CKPBaseView::GetTabBar() { return m_pTabBar; }
int CKPBaseView::QueryOption() { return 1; }
int CKPBaseView::OnDropData(int, void*) { return 0; }

// ---- View-object operations ----

void CKPBaseView::PrepareClientDC(CClientDC& dc) { OnPrepareDC(&dc, nullptr); }

// The conversion depends on the mapping and the scroll position, so a prepared device context is
// made for each call. Without a window the values stay unconverted, with no sign to the caller;
// the three overloads below do the same.
void CKPBaseView::DPtoLP(LPPOINT pPoint) {
  if (!pPoint || !m_hWnd) return;
  CClientDC dc(this);
  PrepareClientDC(dc);
  dc.DPtoLP(pPoint);
}

void CKPBaseView::DPtoLP(LPRECT pRect) {
  if (!pRect || !m_hWnd) return;
  CClientDC dc(this);
  PrepareClientDC(dc);
  dc.DPtoLP(pRect);
}

void CKPBaseView::LPtoDP(LPPOINT pPoint) {
  if (!pPoint || !m_hWnd) return;
  CClientDC dc(this);
  PrepareClientDC(dc);
  dc.LPtoDP(pPoint);
}

void CKPBaseView::LPtoDP(LPRECT pRect) {
  if (!pRect || !m_hWnd) return;
  CClientDC dc(this);
  PrepareClientDC(dc);
  dc.LPtoDP(pRect);
  CRect rc(*pRect);
  // Puts swapped edges in order, since RedrawObject inflates and invalidates the result and an
  // inverted rectangle would count as empty.
  rc.NormalizeRect();
  *pRect = rc;
}

// The client rectangle less the tab bar, in device units (without the reserved strip).
static CRect ClientLessTabBar(CKPBaseView* pView) {
  CRect rc;
  pView->GetClientRect(&rc);
  // The state flag decides, not the visibility of the tab window.
  if (pView->TestStateFlags(VIEW_STYLE_TAB_SHOWN)) {
    if (CQevCoolTab* pTab = pView->GetTabBar(); pTab && ::IsWindow(pTab->GetSafeHwnd())) {
      CRect rcTab;
      pTab->GetWindowRect(&rcTab);
      if (pView->TestStateFlags(VIEW_STYLE_TAB_TOP))
        rc.top += rcTab.Height();
      else
        rc.bottom -= rcTab.Height();
    }
  }
  return rc;
}

// The result is in logical units, whereas GetViewClientRect gives pixels and also takes off the
// reserved strip. On FALSE the rectangle is untouched.
BOOL CKPBaseView::GetClientArea(LPRECT pRect) {
  if (!pRect || !m_hWnd) return FALSE;
  CRect rc = ClientLessTabBar(this);
  DPtoLP(&rc);
  *pRect = rc;
  return TRUE;
}

void CKPBaseView::GetViewClientRect(CRect* pRect) {
  if (!pRect) return;
  *pRect = ClientLessTabBar(this);
  if (TestStateFlags(VIEW_STYLE_RESERVE_TOP)) pRect->top += VIEW_RESERVED_TOP;
}

// A null object repaints the whole view. Otherwise the object's logical rectangle is turned into
// pixels and widened by one on each side, so that rounding leaves no edge unpainted.
void CKPBaseView::RedrawObject(CKPBase* pObject) {
  if (!m_hWnd) return;
  if (!pObject) {
    Invalidate(FALSE);
    return;
  }
  CRect rc;
  pObject->GetDrawRect(&rc);
  LPtoDP(&rc);
  rc.InflateRect(1, 1);
  InvalidateRect(&rc, FALSE);
}

BOOL CKPBaseView::IsSplitPane() {
  if (TestStateFlags(VIEW_STYLE_SPLIT_PANE | 2)) return TRUE;
  CWnd* pParent = GetParent();
  if (IsKindOfClassName(this, "CKPSplitViewBase") || IsKindOfClassName(pParent, "CKPSplitViewBase")) return TRUE;
  // A splitter counts only when it has no parent or sits in another CKPBaseView; one placed
  // directly in a frame does not make its views split panes.
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) {
    CWnd* pOuter = pParent->GetParent();
    return !pOuter || pOuter->IsKindOf(RUNTIME_CLASS(CKPBaseView));
  }
  return FALSE;
}

BOOL CKPBaseView::IsInSplitView() { return IsKindOfClassName(GetParent(), "CKPSplitViewBase"); }

UINT CKPBaseView::TrackPopupMenu(CWnd* pFrom, POINT point, CMenu* pMenu, CWnd* pOwner) {
  if (!pOwner || !pMenu) return 0;
  // The given point counts only when this view itself is the source; for another source, or null
  // as in OnRButtonUp, the menu opens at the cursor.
  if (pFrom != this) ::GetCursorPos(&point);
  return TrackToolkitPopupMenu(pOwner, pMenu->GetSafeHmenu(), point.x, point.y, 0x801);
}

// Pointers are cleared and the list is emptied along the way, so when the destructor calls this
// after an earlier call, it finds these members already gone.
void CKPBaseView::ShutdownViewObject() {
  if (m_pPreviewFrame) {
    if (IsLiveWindow(m_pPreviewFrame)) m_pPreviewFrame->DestroyWindow();
    delete m_pPreviewFrame;
    m_pPreviewFrame = nullptr;
  }
  while (!m_ObjectList.IsEmpty()) {
    // The object leaves the list before it is deleted, and each pass starts from the head again,
    // so a destructor may take further objects off the list.
    auto* pObject = static_cast<CKPBase*>(m_ObjectList.RemoveHead());
    // A page's figure can be listed here beside its page, which deletes it (and takes it off
    // this list when it goes first).
    if (CKPBase* pParent = pObject->GetParent(); pParent && m_ObjectList.Find(pParent)) continue;
    delete pObject;
  }
  delete m_pTabBar;
  m_pTabBar = nullptr;
  FreeDataBuffer();
  delete m_pKeptPicture;
  m_pKeptPicture = nullptr;
  if (m_pTopBar) {
    // Only the window is destroyed here; unlike the tab bar, the top bar object is not deleted.
    if (IsLiveWindow(m_pTopBar)) m_pTopBar->DestroyWindow();
    m_pTopBar = nullptr;
  }
}

void CKPBaseView::SetViewScrollSizes(int cx, int cy, int nFlag) {
  // Any flag but 1 leaves the sizes as they are. MM_TEXT makes them pixels, although drawing uses
  // the mapping of OnPrepareDC.
  if (nFlag == 1) SetScrollSizes(MM_TEXT, CSize(cx, cy));
}

CDocument* CKPBaseView::GetViewDocument() {
  // A view without a document of its own falls back on the page document of its frame, and gets
  // null when the frame is of another kind.
  if (CDocument* pDoc = GetDocument()) return pDoc;
  CWnd* pFrame = GetParentFrame();
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame))) return static_cast<CKPChildFrame*>(pFrame)->m_pPageDocument;
  return nullptr;
}

void CKPBaseView::LayoutTabBar() {
  if (!m_hWnd) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  // Stays -1 when LayoutBars places no bar; a tab bar at the top then starts at 0, otherwise at
  // the value left here.
  int nTop = -1;
  LayoutBars(&nTop, &rcClient);
  CQevCoolTab* pTab = GetTabBar();
  if (!pTab) {
    // With the flag cleared, the client-area methods stop looking for a tab bar.
    ClearStateFlags(VIEW_STYLE_TAB_SHOWN, FALSE);
    return;
  }
  if (!TestStateFlags(VIEW_STYLE_TAB_SHOWN) || !IsLiveWindow(pTab)) return;
  // One tab or none offers no choice, so the bar is hidden, and disabled so that it takes no
  // input.
  if (pTab->GetItemCount() <= 1) {
    pTab->EnableWindow(FALSE);
    pTab->ShowWindow(SW_HIDE);
    return;
  }
  pTab->EnableWindow(TRUE);
  // SW_SHOWNA shows the bar without activating it, so the layout does not move the focus.
  if (!pTab->IsWindowVisible()) pTab->ShowWindow(SW_SHOWNA);
  int nHeight = pTab->CalcTabSize().cy;
  if (TestStateFlags(VIEW_STYLE_TAB_TOP)) {
    pTab->MoveWindow(0, nTop < 0 ? 0 : nTop, rcClient.Width(), nHeight);
    return;
  }
  int y = rcClient.bottom - nHeight;
  // The height counts the linked bar only while it is shown (CalcTabSize); a linked bar that is
  // not shown must not take half of the tab bar's own row, which would cut its labels in two.
  if (IsLiveWindow(pTab->m_pLinkedBar) && pTab->m_pLinkedBar->IsWindowVisible()) {
    // The linked bar takes the upper half, the tab bar the lower half.
    int nHalf = nHeight / 2;
    // With a bottom of 600 and a height of 41, the linked bar gets y 559 and height 20, the tab
    // bar y 579 and height 21: the odd pixel goes to the tab bar.
    pTab->m_pLinkedBar->MoveWindow(0, y, rcClient.Width(), nHalf);
    pTab->MoveWindow(0, y + nHalf, rcClient.Width(), nHeight - nHalf);
  } else {
    pTab->MoveWindow(0, y, rcClient.Width(), nHeight);
  }
}

CWnd* CKPBaseView::GetTopBarObject() {
  // The result is the first child window inside the top bar, not the bar itself.
  CWnd* pTop = GetTopBar();
  return IsLiveWindow(pTop) ? pTop->GetWindow(GW_CHILD) : nullptr;
}

// ---- Further operations ----

// The current tab of a pane's top bar, as a 16-bit index.
static SHORT TopBarTabIndex(CWnd* pTop) {
  // A CQevCoolTab is asked directly, another window by the tab control's message. Both are cut to
  // 16 bits to compare with the frame's m_nActiveTabIndex.
  if (auto* pTab = DYNAMIC_DOWNCAST(CQevCoolTab, pTop)) return static_cast<SHORT>(pTab->GetCurSel());
  return static_cast<SHORT>(pTop->SendMessage(TCM_GETCURSEL, 0, 0));
}

void CKPBaseView::ActivateSplitPane() {
  CWnd* pTop = GetTopBar();
  if (!TestStateFlags(VIEW_STYLE_SPLIT_PANE) || !pTop) return;
  auto* pFrame = DYNAMIC_DOWNCAST(CChildFrameSplit, GetParentFrame());
  if (!pFrame) return;
  // Only a change of the pane's tab switches the frame to it.
  const SHORT nIndex = TopBarTabIndex(pTop);
  if (nIndex == pFrame->m_nActiveTabIndex) return;
  BringWindowToTop();
  SetFocus();
  pFrame->SetActiveView(this, TRUE);
  pFrame->SetAllViewsTypeProvider(this);
  // Recorded last, so a call that comes in while the focus moves still sees the earlier index.
  pFrame->m_nActiveTabIndex = nIndex;
}

void CKPBaseView::RestoreFocus() {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  // The pane goes first because activating it sets the focus to the view; the main window takes
  // the focus afterwards and keeps it.
  if (pFrame && pFrame->IsSplitFrame()) ActivateSplitPane();
  if (CWnd* pTop = GetMainTopWindow()) pTop->SetFocus();
}

// ---- Message handlers ----

void CKPBaseView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  // Size messages come during creation too, before OnInitialUpdate has set a map mode; 0 marks
  // that state.
  if (nType == SIZE_MINIMIZED || m_nMapMode == 0) return;
  SetViewScrollSizes(cx, cy, 1);
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

void CKPBaseView::SendKeyToActiveFrame(UINT message, UINT nChar) {
  // Sent, not posted, so the frame has handled the key when this returns. Without an active frame
  // the key is dropped.
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(message, nChar, kFrameKeyLParam);
}

void CKPBaseView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The range spans the virtual key codes from VK_NUMPAD0 to VK_F24 and, read as characters, the
  // lower-case letters; these go to the frame without being offered to the objects.
  if (nChar >= 0x60 && nChar <= 0x87) {
    SendKeyToActiveFrame(WM_CHAR, nChar);
    return;
  }
  // A plus sign ends here: neither the objects nor the frame get it.
  if (nChar == '+') return;
  if (DispatchCharToObjects(nChar, nRepCnt, nFlags)) {
    // An object took the character itself (the text note's box takes it as the key that
    // opened it): no character of that key is left for the page frame to drop.
    KeySwallowFlag() = FALSE;
    return;
  }
  SendKeyToActiveFrame(WM_CHAR, nChar);
}

void CKPBaseView::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Windows reports F10 as a system key because it opens the menu bar. Here it skips the default
  // processing and, if no object takes it, reaches the frame as an ordinary key-down.
  if (nChar != VK_F10) {
    Default();
    return;
  }
  if (DispatchKeyToObjects(nChar, nRepCnt, nFlags)) return;
  SendKeyToActiveFrame(WM_KEYDOWN, VK_F10);
}

// TRUE tells Windows that the background is done, which avoids flicker but leaves the drawing code
// to cover the whole area.
BOOL CKPBaseView::OnEraseBkgnd(CDC*) { return TRUE; }

void CKPBaseView::OnNcPaint() {
  // Without a top bar the non-client area is left unpainted.
  if (GetTopBar()) Default();
}


// Default works on the message that MFC is currently handling, so the parameters are not needed.
LRESULT CKPBaseView::OnDefaultProcessing(WPARAM, LPARAM) { return Default(); }
