/*
 * Lays out one chart figure, converts between its pixels and its bars and values, scans bar
 * records for extremes, and owns the line studies placed on it. Layout calls fill m_Axes and pass
 * the rectangle to the painter; the conversions then read those axes, so they need a layout, an
 * item count and x positions first. A press runs through TrackStudyMouse, which lets OnStudyMouse
 * choose or create the active study, drags it with MoveHandleTo and finishes in EndStudyMouse,
 * which saves the studies. m_pActiveStudy and m_nStudyState go together: the state is the hit code
 * of that very study, and both must be cleared when it is deleted.
 */
#include "core/base/FixedField.h"
#include "platform/platform.h"
#include "chartlib/panes/KPMinuteFigure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/FigurePainterBase.h"
#include "chartlib/panes/LineStudyBase.h"
#include "chartlib/views/ViewObject.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/tables/KLineRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/base/Mbcs.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/File.h"
#include "platform/win/Input.h"

IMPLEMENT_SERIAL(CKPMinuteFigure, CKPDrawObj, 0)

namespace {
FigurePainterMaker g_pPainterMaker = nullptr;
LineStudyFactory g_pLineStudyFactory = nullptr;
StudyToolLookup g_pStudyToolLookup = nullptr;
}  // namespace

void SetFigurePainterMaker(FigurePainterMaker pMaker) { g_pPainterMaker = pMaker; }

// Without a factory no study can be made, from a file or by the mouse; without a lookup a press
// with a pending tool places nothing.
void SetLineStudyTools(LineStudyFactory pFactory, StudyToolLookup pLookup) {
  g_pLineStudyFactory = pFactory;
  g_pStudyToolLookup = pLookup;
}

// The maker gets this pointer while the figure is still under construction, so it may keep the
// pointer but must not rely on the figure's state.
CKPMinuteFigure::CKPMinuteFigure() : m_pPainter(g_pPainterMaker ? g_pPainterMaker(this) : nullptr) {}

CKPMinuteFigure::CKPMinuteFigure(const RECT& rect)
    : CKPDrawObj(rect), m_pPainter(g_pPainterMaker ? g_pPainterMaker(this) : nullptr) {
  LayOutPainter(rect);
}

// World units are plot pixels: x from the plot's left, y up from its bottom.
void CKPMinuteFigure::LayOutPainter(const RECT& rect) {
  if (!m_pPainter) return;
  // The plot is derived from the frame, so SetRect has to come before its width and height are
  // read for the world rectangle.
  m_pPainter->SetRect(rect);
  const PlotRegion& plot = m_pPainter->GetPlot();
  m_pPainter->SetWorldRect(0, 0, plot.width, plot.height);
  m_pPainter->SetRect(rect);
}

CKPMinuteFigure::~CKPMinuteFigure() {
  RemoveAllStudies();
  delete m_pPainter;
}

// ---- Studies and their archive ----

namespace {
constexpr UINT kMsgMouseMove = 0x0200;  // WM_MOUSEMOVE
constexpr DWORD kViewPanMode = 0x8000;
constexpr DWORD kViewQuietLabels = 0x200000;

// The bar of a date: the bar of that date, else the first bar after it, else the last bar.
// The mark of a point outside the series in older files keeps its place one bar past the
// last bar.
int BarOfDate(const KLineRecord* pBars, int nCount, INT32 nDate) {
  // The bars must ascend by time for the binary search. With times 10, 20, 30, date 20 gives 1,
  // date 25 gives 2, date 40 gives 2 and the outside mark gives 3. The caller makes sure that
  // there is at least one bar.
  if (nDate == STUDY_DATE_OUTSIDE) return nCount;
  const KLineRecord* pEnd = pBars + nCount;
  const KLineRecord* pAt = std::lower_bound(pBars, pEnd, (DWORD)nDate,
                                            [](const KLineRecord& bar, DWORD date) { return bar.m_dwTime < date; });
  if (pAt == pEnd) return nCount - 1;
  return (int)(pAt - pBars);
}
}  // namespace

void CKPMinuteFigure::Serialize(CArchive& ar) { SerializeStudies(ar, LINESTUDY_FILE_FORMAT, nullptr); }

void CKPMinuteFigure::SerializeStudies(CArchive& ar, int nFormat, int* pRead) {
  if (ar.IsStoring()) {
    // The count comes first and each entry is preceded by its kind, because the reader must create
    // the right study before it can read the entry.
    ar << (INT32)m_Studies.GetCount();
    for (POSITION pos = m_Studies.GetHeadPosition(); pos;) {
      auto* pStudy = static_cast<CLineStudyBase*>(m_Studies.GetNext(pos));
      ar << (INT32)pStudy->GetKind();
      pStudy->SerializeEntry(ar, nFormat);
    }
    return;
  }
  INT32 nCount;
  ar >> nCount;
  // Studies read here are added to those already in the figure. pRead counts the ones fully read,
  // so after an exception the caller still knows how many arrived.
  for (INT32 i = 0; i < nCount; ++i) {
    INT32 nKind;
    ar >> nKind;
    CLineStudyBase* pStudy = CreateLineStudy(nKind, CRect(0, 0, 0, 0));
    // The length of an entry depends on its kind: past an unknown kind nothing can be read.
    if (!pStudy) AfxThrowArchiveException(CArchiveException::badClass);
    try {
      pStudy->SerializeEntry(ar, nFormat);
    } catch (...) {
      // The study is not in the list yet, so nobody else would free it. Studies read before it
      // stay in the figure.
      delete pStudy;
      throw;
    }
    pStudy->SetOwner(m_pView);
    pStudy->SetKind(nKind);
    pStudy->SetFigure(this);
    AddStudy(pStudy);
    if (pRead) ++*pRead;
    RedrawIn(m_pView);
  }
}

CString CKPMinuteFigure::GetStudyFilePath(const StockRecord* pStock) {
  if (!pStock) return CString();
  const CString strCode = pStock->m_Key.GetCode().Trim();
  if (strCode.IsEmpty()) return CString();
  CString strName = strCode;
  // Securities of one code in two markets keep their own files.
  const StockRecord* pBare = FindStockAny(strCode, 0, FIND_BY_CODE | FIND_NO_DEFAULT);
  // The plain code names the file of the security that the lookup finds for it; another security
  // of that code gets its market type in hex. Code 600 with market type 0x12 gives 600_12.dawline
  // if the lookup finds a different one.
  if (pBare && !(pBare->m_Key == pStock->m_Key)) strName.Format("%s_%x", strCode.GetString(), (UINT)pStock->m_Key.m_wMarketType);
  return GetPathOfType(PATH_SAVE_DRAW) + strName + ".dawline";
}

BOOL CKPMinuteFigure::SerializeDrawLines(const StockRecord* pStock, BOOL bSave) {
  // Only a figure with the main K-line style has a study file; others answer FALSE, so callers may
  // ask for a save after a change without checking the kind.
  if (!HasStyle(FIGURE_KIND_KLINE_MAIN)) return FALSE;
  const CString strPath = GetStudyFilePath(pStock);
  if (strPath.IsEmpty()) return FALSE;
  return ArchiveLineStudyFile(this, strPath, bSave ? 0 : 1);
}

CLineStudyBase* CKPMinuteFigure::CreateLineStudy(int nCommand, const RECT& rect) {
  // A study's kind is the command number that creates it. Files store that number, so a kind
  // outside 30082 to 30100 cannot be read back.
  if (nCommand < 30082 || nCommand > 30100 || !g_pLineStudyFactory) return nullptr;
  return g_pLineStudyFactory(nCommand, rect, this);
}

void CKPMinuteFigure::AddStudy(CLineStudyBase* pStudy) {
  // The list takes ownership. Studies are drawn from the head, so a later one lies over earlier
  // ones, while the hit test also starts at the head and prefers the earliest.
  if (pStudy) m_Studies.AddTail(pStudy);
}

CLineStudyBase* CKPMinuteFigure::GetStudyAt(int nIndex) const {
  POSITION pos = m_Studies.FindIndex(nIndex);
  return pos ? static_cast<CLineStudyBase*>(m_Studies.GetAt(pos)) : nullptr;
}

void CKPMinuteFigure::RemoveAllStudies() {
  while (!m_Studies.IsEmpty()) delete static_cast<CLineStudyBase*>(m_Studies.RemoveHead());
  // The active study was one of those just deleted, so pointer and hit code must not outlive the
  // list.
  m_pActiveStudy = nullptr;
  m_nStudyState = 0;
}

int CKPMinuteFigure::DeleteStudiesOfPeriod(int nPeriod, CViewObject* pView) {
  // Takes every study off the list and puts the others back in their old order. For periods 5, 1,
  // 5 and a call with 5, the middle one stays and the answer is 2.
  CPtrList kept;
  int nDeleted = 0;
  while (!m_Studies.IsEmpty()) {
    auto* pStudy = static_cast<CLineStudyBase*>(m_Studies.RemoveHead());
    if (pStudy->Anchors().period == nPeriod) {
      if (pStudy == m_pActiveStudy) m_pActiveStudy = nullptr;
      delete pStudy;
      ++nDeleted;
    } else {
      kept.AddTail(pStudy);
    }
  }
  while (!kept.IsEmpty()) m_Studies.AddTail(kept.RemoveHead());
  m_rcDrawn = m_rcCurrent;
  RedrawIn(pView);
  return nDeleted;
}

CLineStudyBase* CKPMinuteFigure::HitTestLineStudies(POINT point, CViewObject* pView) {
  for (POSITION pos = m_Studies.GetHeadPosition(); pos;) {
    auto* pStudy = static_cast<CLineStudyBase*>(m_Studies.GetNext(pos));
    if (int nHit = pStudy->HitTest(point.x, point.y, pView, 1, 0)) {
      // The state now belongs to the returned study, so the caller must make that one active. A
      // miss leaves the state as it was.
      m_nStudyState = nHit;
      return pStudy;
    }
  }
  return nullptr;
}

void CKPMinuteFigure::MapSegment(const RECT& rect, ValuePoint* pPairs, IntRange* pRange) {
  // pPairs must have room for two elements: the top left corner, then the bottom right one.
  pPairs[0] = ScreenToStudy(rect.left, rect.top);
  pPairs[1] = ScreenToStudy(rect.right, rect.bottom);
  if (pRange) {
    double dTop = 0, dBottom = 0;
    GetStudyBounds(&dTop, &dBottom);
    // Converting a double outside the INT32 range is undefined, so the bounds are clamped before
    // the cast.
    pRange->high = (INT32)std::clamp(dTop, -2147483648.0, 2147483647.0);
    pRange->low = (INT32)std::clamp(dBottom, -2147483648.0, 2147483647.0);
  }
}

// Bars count from the first bar of the figure's data.
POINT CKPMinuteFigure::StudyToScreen(double dBar, double dValue) {
  // The half bar puts the point in the middle of the bar's slot. With the first x at 100, spacing
  // 8 and first data bar 40, bar 42 lands at 100 + 8 * 2.5 = 120. With top 100, bottom 200 and
  // values 10 to 20, value 15 lands at y 150. Fewer than two items give x -1.
  const FigureAxes& a = m_Axes;
  const double dRange = a.high.value - a.low.value;
  // Points far off the screen still map to coordinates that GDI and the hit tests take.
  auto clamp = [](double d) { return (int)std::clamp(d, -20000.0, 20000.0); };
  const double y = dRange == 0 ? a.layout.bottom : a.layout.bottom - (dValue - a.low.value) * (a.layout.bottom - a.layout.top) / dRange;
  if (a.itemCount < 2 || a.x.empty()) return {-1, clamp(y)};
  const double k = std::clamp(dBar - m_nDataFirst, -1.0e7, 1.0e7);
  return {clamp(a.x.front() + a.Spacing() * (k + 0.5)), clamp(y)};
}

ValuePoint CKPMinuteFigure::ScreenToStudy(int x, int y) {
  const FigureAxes& a = m_Axes;
  ValuePoint vp;
  // The reverse of StudyToScreen, but to a whole bar: x 120 with first x 100 and spacing 8 is 2.5,
  // cut to 2, plus first data bar 40 gives 42. The bar is not limited to the ones that exist.
  vp.index = IndexAtX(x, y, FALSE) + m_nDataFirst;
  const int nHeight = a.layout.bottom - a.layout.top;
  vp.value = nHeight < 1 ? a.low.value : a.low.value + (double)(a.layout.bottom - y) / nHeight * (a.high.value - a.low.value);
  return vp;
}

void CKPMinuteFigure::GetStudyBounds(double* pTop, double* pBottom) {
  if (pTop) *pTop = m_Axes.high.value;
  if (pBottom) *pBottom = m_Axes.low.value;
}

int CKPMinuteFigure::SetActiveStudy(CLineStudyBase* pStudy, CViewObject* pView, int nType, int nForce) {
  // Both the old and the new study are redrawn, so the old one must still be alive when another is
  // made active; delete it only afterwards or clear the pointer first.
  if (pView && m_pActiveStudy) pView->RedrawObject(m_pActiveStudy);
  m_pActiveStudy = pStudy;
  if (pView && pStudy) pView->RedrawObject(pStudy);
  return OnStudyCommand(pView, nType, nForce);
}

int CKPMinuteFigure::OnStudyCommand(CViewObject* pView, int nType, int nForce) {
  // Commands 3 to 6 concern the whole list and run without an active study; 0 to 2 work on the
  // active one and are therefore handled after the check.
  switch (nType) {
    case 3:
      if (!m_Studies.IsEmpty()) {
        RemoveAllStudies();
        m_rcDrawn = m_rcCurrent;
        RedrawIn(pView);
      }
      return 1;
    case 4:
      if (!m_Studies.IsEmpty() && pView) pView->OnViewCommand(VIEWCMD_STUDY_LIST, (LPARAM)this);
      return 1;
    case 5: return 1;
    case 6: return (int)m_Studies.GetCount();
    default: break;
  }
  if (!m_pActiveStudy && !nForce) return 0;
  switch (nType) {
    case 0: return m_pActiveStudy ? m_pActiveStudy->EditProperties(m_nStudyState, pView) : 0;
    case 1: return DuplicateStudy(m_pActiveStudy, pView) ? 1 : 0;
    // Goes through the key handler, so the command also saves the study file.
    case 2: return OnStudyKey(VK_DELETE, 0, 0, pView);
    default: return 0;
  }
}

CLineStudyBase* CKPMinuteFigure::DuplicateStudy(CLineStudyBase* pSource, CViewObject* pView) {
  if (!pSource) return nullptr;
  CLineStudyBase* pCopy = CreateLineStudy(pSource->GetKind(), CRect(0, 0, 0, 0));
  if (!pCopy) return nullptr;
  if (!pCopy->CopyFrom(*pSource)) {
    // The copy has not joined the list yet, so a failed copy is freed here and the figure is
    // unchanged.
    delete pCopy;
    return nullptr;
  }
  pCopy->SetOwner(pView ? pView : m_pView);
  pCopy->SetFigure(this);
  AddStudy(pCopy);
  m_pActiveStudy = pCopy;
  // The copy is shifted by 10 in both directions so that it does not hide its source:
  // (100,50)-(140,80) becomes (110,60)-(150,90).
  CRect rc = pSource->GetCurrentRect();
  rc.OffsetRect(10, 10);
  // Moved by the offset: the copy takes new anchors from the moved rectangle.
  pCopy->SetCurrentRect(CRect(0, 0, 0, 0));
  pCopy->AnchorsFromRect(rc);
  pCopy->SetCurrentRect(rc);
  RedrawIn(pView);
  return pCopy;
}

void CKPMinuteFigure::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  // STUDY_HANDLE only says that a study has the mouse; which of its handles moves is in
  // m_nStudyState.
  if (nHandle != STUDY_HANDLE) return CKPDrawObj::MoveHandleTo(nHandle, x, y, pView);
  if (!m_pActiveStudy) return;
  // The cursor stays in the drawing area while a study is dragged.
  CRect rcClip;
  // ClipCursor wants screen coordinates, which GetTipRect delivers. The confinement lasts beyond
  // this call until EndStudyMouse lifts it.
  if (GetTipRect(&rcClip, 0, 0)) ::ClipCursor(&rcClip);
  m_pActiveStudy->MoveHandleTo(m_nStudyState, x, y, pView);
}

HCURSOR CKPMinuteFigure::GetHandleCursor(int nHandle) {
  if (nHandle != STUDY_HANDLE) return CKPDrawObj::GetHandleCursor(nHandle);
  return m_pActiveStudy ? m_pActiveStudy->GetHandleCursor(m_nStudyState) : nullptr;
}

void CKPMinuteFigure::OnActivate(WPARAM wArg, LPARAM lArg) {
  if ((int)wArg != STUDY_HANDLE || !m_pActiveStudy) return;
  m_pActiveStudy->EditProperties(m_nStudyState, reinterpret_cast<CViewObject*>(lArg));
}

int CKPMinuteFigure::HitTest(int x, int y, CViewObject* pView, int nFlag, LPARAM lExtra) {
  // nFlag arrives as the button state: 0 only hovers, while any other value is a press that can
  // create a study or change the active one.
  return OnStudyMouse(x, y, pView, nFlag, (UINT)lExtra);
}

int CKPMinuteFigure::OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) {
  // lArg must hold a CViewObject pointer or null.
  return OnStudyKey(nChar, nRepCnt, nFlags, reinterpret_cast<CViewObject*>(lArg));
}

// Answers STUDY_HANDLE when a study takes the mouse, -1 when pending tool 3 has handled the press,
// and 0 when nothing was hit. Otherwise it answers the bar's index plus one.
int CKPMinuteFigure::OnStudyMouse(int x, int y, CViewObject* pView, int nButtonDown, UINT) {
  if (!nButtonDown) {
    // Hovering: the active study's code at the point picks the cursor.
    if (!m_pActiveStudy) return 0;
    // Only the active study is tested while hovering. The code is kept, because a press directly
    // after the move uses it without testing again.
    m_nStudyState = m_pActiveStudy->HitTest(x, y, pView, 0, 0);
    if (m_nStudyState == 0) return 0;
    RedrawIn(pView);
    return STUDY_HANDLE;
  }
  const int nPending = pView ? pView->GetPendingTool() : 0;
  if (nPending == 3) {
    OnLButtonDown(0, x, y, 0);
    return -1;
  }
  if (nPending != 0 && nPending != STUDY_JUST_PLACED) {
    CLineStudyBase* pStudy = nullptr;
    const StudyToolInfo* pTool = g_pStudyToolLookup ? g_pStudyToolLookup(nPending) : nullptr;
    // In pan mode, or for a tool the lookup does not know, no study is made and the press ends
    // with 0.
    if (pTool && !(pView && pView->TestStateFlags(kViewPanMode))) {
      const CRect rc(x, y, x + pTool->width, y + pTool->height);
      pStudy = CreateLineStudy(nPending, rc);
    }
    if (!pStudy) {
      m_nStudyState = 0;
      return 0;
    }
    // A study exists here only if pTool was found, and a pending tool is nonzero only with a view,
    // so neither pointer needs another test.
    pStudy->SetOwner(pView);
    pStudy->SetKind(nPending);
    pStudy->SetStudyName(pTool->name);
    // The drag that follows moves this handle, so a new study is stretched from the point of the
    // press.
    m_nStudyState = pTool->placingHandle;
    AddStudy(pStudy);
    if (m_pActiveStudy) RedrawIn(pView);
    m_pActiveStudy = pStudy;
    // Replaces the tool number so that the next press does not place a second study.
    pView->SetPendingTool(STUDY_JUST_PLACED);
    return STUDY_HANDLE;
  }
  // A press right after the hover found the active study's handle or body drags it.
  if (pView && pView->GetLastMouseMessage() == kMsgMouseMove && m_pActiveStudy && m_nStudyState != 0)
    return STUDY_HANDLE;
  if (m_pActiveStudy) RedrawIn(pView);
  // HitTestLineStudies writes the state only on a hit, so it is cleared first; a miss then leaves
  // no active study and state 0.
  m_nStudyState = 0;
  m_pActiveStudy = HitTestLineStudies(POINT{x, y}, pView);
  if (m_pActiveStudy) {
    RedrawIn(pView);
    return STUDY_HANDLE;
  }
  // The shift by one keeps bar 0 apart from a miss: index 2 gives 3, and -1 gives 0.
  return IndexAtX(x, y, FALSE) + 1;
}

int CKPMinuteFigure::OnStudyKey(UINT nChar, UINT nRepCnt, UINT nFlags, CViewObject* pView) {
  if (!m_pActiveStudy) return 0;
  // The view travels on as an LPARAM, the form in which the study's key handler expects it.
  if (nChar != VK_DELETE) return m_pActiveStudy->OnKey(nChar, nRepCnt, nFlags, (LPARAM)pView);
  CLineStudyBase* pStudy = m_pActiveStudy;
  // The study leaves the list before the redraw and is freed after it. The save comes last, so the
  // file no longer holds it.
  if (POSITION pos = m_Studies.Find(pStudy)) m_Studies.RemoveAt(pos);
  m_rcDrawn = m_rcCurrent;
  RedrawIn(pView);
  delete pStudy;
  m_pActiveStudy = nullptr;
  m_nStudyState = 0;
  if (pView) SerializeDrawLines(pView->GetCurrentStock(), TRUE);
  return 1;
}

void CKPMinuteFigure::EndStudyMouse(CViewObject* pView) {
  if (!pView) return;
  // Undoes what placing and dragging set up: the pending tool, the cursor confinement and the
  // view's flag. The save at the end writes the moved anchors.
  pView->SetPendingTool(0);
  ::ClipCursor(nullptr);
  pView->ClearStateFlags(kViewQuietLabels, FALSE);
  if (m_pActiveStudy) m_pActiveStudy->SetLastPoint(POINT{-1, -1});
  m_rcDrawn = m_rcCurrent;
  RedrawIn(pView);
  SerializeDrawLines(pView->GetCurrentStock(), TRUE);
}

int CKPMinuteFigure::TrackStudyMouse(CViewObject* pView, int x, int y, UINT nKeyFlags) {
  HWND hWnd = pView ? pView->GetSafeHwnd() : nullptr;
  if (!hWnd || OnStudyMouse(x, y, pView, 1, nKeyFlags) != STUDY_HANDLE) return 0;
  // Overwrites an earlier mouse move, so a later press without a move in between runs the hit test
  // again.
  pView->SetLastMouseMessage(WM_LBUTTONDOWN);
  ::SetCapture(hWnd);
  MSG msg;
  // The loop also ends when another window takes the capture; the clean-up after it runs in either
  // case.
  while (::GetCapture() == hWnd) {
    // Zero means WM_QUIT, which this loop has swallowed; it is posted again so that the outer
    // message loop ends too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    // Moves and the release are handled here and not dispatched. All other messages go their
    // normal way, so painting continues during the drag.
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      // Message coordinates are device units, while the studies work in the view's logical ones.
      pView->DPtoLP(&pt);
      MoveHandleTo(STUDY_HANDLE, pt.x, pt.y, pView);
      pView->SetLastMouseMessage(msg.message);
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  // Releases the capture only if this window still has it, so that another window's capture is not
  // broken.
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  EndStudyMouse(pView);
  return 1;
}

void CKPMinuteFigure::DrawLineStudies(CDC* pDC, int nFlags) {
  if (m_Studies.IsEmpty()) return;
  int nCount = 0;
  const KLineRecord* pBars = LockKLineData(&nCount);
  const BOOL bSeries = pBars && nCount > 0;
  const int nPeriod = bSeries ? GetSeriesPeriod() : 0;
  for (POSITION pos = m_Studies.GetHeadPosition(); pos;) {
    auto* pStudy = static_cast<CLineStudyBase*>(m_Studies.GetNext(pos));
    // A reference, so the bar numbers computed below stay in the study. Studies with period 0 or
    // less are drawn for every period.
    LineStudyAnchors& a = pStudy->Anchors();
    if (bSeries) {
      // A study of another period waits for its own chart.
      if (a.period > 0 && a.period != nPeriod) continue;
      // The date is the lasting anchor and the bar number follows from it, so studies stay on
      // their bars when the series grows at the front. A date found at bar 57 with offset 3 gives
      // 60. Without a date the stored number is used as it is.
      if (a.time1 > 0 && a.date1 != 0) a.time1 = BarOfDate(pBars, nCount, a.date1) + pStudy->GetBarOffset(1);
      if (a.time2 > 0 && a.date2 != 0) a.time2 = BarOfDate(pBars, nCount, a.date2) + pStudy->GetBarOffset(2);
    }
    pStudy->Draw(pDC, nFlags);
  }
  UnlockKLineData();
}

// ---- Layout ----

int CKPMinuteFigure::SetRect(const RECT* pRect, CViewObject* pView) {
  const int nResult = CKPDrawObj::SetRect(pRect, pView);
  if (!pRect) return nResult;
  // Layout and painter are both updated before OnLayout runs, so it finds the new geometry. A null
  // rectangle reaches only the base class.
  m_Axes.layout = *pRect;
  if (m_Axes.layout.right < 0) m_Axes.layout.right = 0;
  if (m_Axes.layout.bottom < 0) m_Axes.layout.bottom = 0;
  LayOutPainter(*pRect);
  OnLayout();
  return nResult;
}

int CKPMinuteFigure::SetRectEx(const RECT* pRect, CViewObject* pView, int nMode) {
  // An empty rectangle keeps the old geometry and only repeats the layout step; nMode matters in
  // this case alone.
  if (!pRect || ::IsRectEmpty(pRect)) {
    OnLayout();
    if (nMode == 2) RedrawIn(pView);
    return 1;
  }
  return SetRect(pRect, pView);
}

int CKPMinuteFigure::GetTipRect(RECT* pRect, int, int) {
  CViewObject* pView = m_ViewLink.GetView();
  // Needs the linked view for the conversion to the screen; without it the rectangle is left
  // untouched and the answer is 0.
  if (!pRect || !pView) return 0;
  *pRect = GetPlotRect();
  return pView->LogicalRectToScreen(pRect);
}

void CKPMinuteFigure::SetPositionCount(int nCount) {
  m_Axes.itemCount = nCount;
  OnLayout();
}

void CKPMinuteFigure::SetLayoutValue(int nValue) {
  m_nLayoutValue = nValue;
  OnLayout();
}

void CKPMinuteFigure::SetItemCount(int nCount, CWnd* pWnd) {
  m_nLayoutCount = nCount;
  m_pOwnerWnd = pWnd;
  // Whole pixels per item: a height of 300 and 7 items give 42. A count of 0 keeps the previous
  // value and avoids the division.
  if (nCount != 0) m_nLayoutValue = (m_Axes.layout.bottom - m_Axes.layout.top) / nCount;
  OnLayout();
}

void CKPMinuteFigure::SetXPositions(const float* pX, int nCount) {
  // Each item takes two slots, the position and a zero: {10, 18} is stored as 10, 0, 18, 0.
  // Readers therefore index with 2 * i. A negative count empties the table.
  m_Axes.x.assign((size_t)std::max(nCount, 0) * 2, 0.0f);
  for (int i = 0; i < nCount; ++i) m_Axes.x[2 * i] = pX[i];
}

void CKPMinuteFigure::SetItemValues(const float* pValues, int nCount) {
  m_ItemValues.assign(pValues, pValues + std::max(nCount, 0));
  m_nItemValueCount = (int)m_ItemValues.size();
}

int CKPMinuteFigure::GetItemX(int nIndex) {
  // The item count and the x table are set by separate calls and may disagree for a while, so the
  // index is checked against both.
  if (nIndex < 0 || nIndex >= m_Axes.itemCount || 2 * (size_t)nIndex >= m_Axes.x.size()) return -1;
  return (int)m_Axes.x[2 * nIndex];
}

int CKPMinuteFigure::GetItemValue(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nItemValueCount) return -1;
  return (int)m_ItemValues[nIndex];
}

ValuePoint CKPMinuteFigure::PointToValue(int x, int y) {
  ValuePoint vp;
  // The index counts from the first shown bar, without the m_nDataFirst that ScreenToStudy adds,
  // and the height is that of the painter's plot instead of the layout.
  vp.index = IndexAtX(x, y, FALSE);
  const CRect rcPlot = GetPlotRect();
  const int nHeight = rcPlot.bottom - rcPlot.top;
  vp.value = nHeight < 1 ? 0.0
                         : m_Axes.low.value + (double)(rcPlot.bottom - y) / nHeight * (m_Axes.high.value - m_Axes.low.value);
  return vp;
}

POINT CKPMinuteFigure::ValueToPoint(double dIndex, double dValue) {
  const FigureAxes& a = m_Axes;
  const double dHigh = a.high.value, dLow = a.low.value;
  // Equal bounds would divide by zero. dIndex counts from the first shown bar here, and unlike in
  // StudyToScreen the result is not clamped.
  if (dHigh == dLow) return {-1, -1};
  const double dRange = dHigh - dLow;
  // A range whose integer part is 0 puts every value on the bottom.
  const BOOL bFlat = dRange > -1.0 && dRange < 1.0;
  const int y = a.layout.bottom - (bFlat ? 0 : (int)((dValue - dLow) * (a.layout.bottom - a.layout.top) / dRange));
  if (a.itemCount < 2 || a.x.empty()) return {-1, y};
  return {(int)(a.x.front() + (int)(a.Spacing() * (dIndex + 0.5))), y};
}

int CKPMinuteFigure::IndexAtX(int x, int y, BOOL bBand) {
  if (bBand) {
    const int nItems = std::min(m_Axes.itemCount, (int)(m_Axes.x.size() / 2));
    const POINT pt{x, y};
    for (int i = 0; i < nItems; ++i) {
      // Band i reaches from the previous item's x up to its own. PtInRect leaves out the right
      // edge, hence the + 1. Where two bands share a pixel, the lower index wins.
      const int nLeft = i == 0 ? m_Axes.layout.left : (int)m_Axes.x[2 * (i - 1)];
      const CRect rcBand(nLeft, m_Axes.layout.top, (int)m_Axes.x[2 * i] + 1, m_Axes.layout.bottom);
      if (rcBand.PtInRect(pt)) return i;
    }
    return -1;
  }
  const double dSpacing = m_Axes.Spacing();
  if (m_Axes.itemCount < 2 || m_Axes.x.empty() || dSpacing <= 0) return -1;
  const double q = (x - m_Axes.x[0]) / dSpacing;
  const int n = (int)q;
  // The cast cuts toward zero, so -0.4 would count as bar 0; the step down makes it -1. There is
  // no upper limit, so points right of the last bar give larger indices.
  return q < 0 ? n - 1 : n;
}

int CKPMinuteFigure::FindItemAtX(const ItemPosition* pTable, float fSpacing, int x) {
  if (!pTable || fSpacing == 0 || m_nItemValueCount <= 0) return -1;
  // Starts a little before the estimated item instead of at 0; the table must ascend with even
  // spacing. With first x 100, spacing 8 and x 141 the search starts at 4, rejects 132 (9 away)
  // and takes 140 (1 away, within 4).
  const int nStart = std::max(0, (int)((x - pTable[0].x - 1) / fSpacing - 1));
  const float fHalf = fSpacing / 2;
  for (int i = nStart; i < m_nItemValueCount; ++i)
    if (std::fabs(pTable[i].x - x) <= fHalf) return pTable[i].item;
  return -1;
}

CRect CKPMinuteFigure::IndexRangeRect(int nFirst, int nLast) {
  CRect rc(GetItemX(nFirst), m_rcCurrent.top, GetItemX(nLast), m_rcCurrent.bottom);
  // Lets the two indices come in either order.
  rc.NormalizeRect();
  CRect rcOut;
  rcOut.IntersectRect(&rc, &m_rcCurrent);
  return rcOut;
}

// The kind code is appended, so "MA" with code 3 becomes "MA3"; ContainsText searches this
// combined text.
void CKPMinuteFigure::SetNameText(LPCSTR pszText) { m_strName2.Format("%s%i", pszText ? pszText : "", (int)m_cKindCode); }

void CKPMinuteFigure::SetTitleText(LPCSTR pszText) { m_Title.text1 = pszText ? pszText : ""; }

BOOL CKPMinuteFigure::HasTitleData() {
  if (m_pView && m_pView->TestStateFlags(VIEWSTATE_NO_TITLES)) return FALSE;
  return !m_Title.text1.IsEmpty();
}

CRect CKPMinuteFigure::GetPlotRect() { return m_pPainter ? m_pPainter->GetDrawRect() : CRect(m_rcCurrent); }

void CKPMinuteFigure::Draw(CDC* pDC, int) {
  if (!pDC || !m_pPainter) return;
  // A range still missing draws no scale labels.
  const double dHigh = m_Axes.high.value, dLow = m_Axes.low.value;
  const bool bRange = dHigh != MissingValue && dLow != MissingValue;
  // Only the range is given; the -1 arguments leave the painter's other scale settings as they
  // are.
  m_pPainter->SetValueRange(bRange ? dLow : 0, bRange ? dHigh : 0, -1, -1, -1, -1, -1);
  m_pPainter->BeginDraw(pDC);
  m_pPainter->DrawGrid();
  m_pPainter->DrawFrame(0);
  m_pPainter->EndDraw(pDC);
  // Runs after EndDraw because the title opens and closes its own drawing pair.
  DrawIndicatorTitle(pDC);
}

// The figure's title text as the caption of its title line, in the title's pen colour.
void CKPMinuteFigure::DrawIndicatorTitle(CDC* pDC) {
  if (!pDC || !m_pPainter || !HasTitleData()) return;
  FormulaLink link;
  link.name = m_Title.text1;
  link.colour = m_Title.pen;
  m_pPainter->BeginDraw(pDC);
  m_nTitleEnd = m_pPainter->DrawIndicatorTitle(this, &link, nullptr, -1, 0, 0, 0, 0, 0, 0);
  m_pPainter->EndDraw(pDC);
}

// For kind 2, 935 gives "09:35" and 10405 gives "04/05". Above 10000000, 20301231 gives
// "2030/12/31" for kind 4 and "12/31" for the others. Smaller values are printed as plain numbers.
void CKPMinuteFigure::FormatAxisLabel(CString& text, int nValue, int nKind) {
  if (nKind == 2) {
    // A time hhmm, or the month and day of a longer packed value.
    if (nValue < 10000)
      text.Format("%02d:%02d", nValue / 100, nValue % 100);
    else
      text.Format("%02d/%02d", nValue / 100 % 100, nValue % 100);
  } else if (nKind == 4 && nValue > 10000000) {
    text.Format("%04d/%02d/%02d", nValue / 10000, nValue / 100 % 100, nValue % 100);
  } else if (nValue > 10000000) {
    text.Format("%02d/%02d", nValue / 100 % 100, nValue % 100);
  } else {
    text.Format("%d", nValue);
  }
}

void CKPMinuteFigure::RedrawIn(CViewObject* pView) {
  if (pView) pView->RedrawObject(this);
}

void CKPMinuteFigure::SetDataRange(int nFirst, int nCount, BOOL bCap) {
  m_nDataFirst = nFirst;
  // The cap only lowers the count: with a cap of 120, 200 becomes 120 and 80 stays.
  m_nDataCount = bCap ? std::min(nCount, (int)GetPublicData()->m_byMinuteFigureCap) : nCount;
}

BOOL CKPMinuteFigure::ContainsText(LPCSTR pszText) const {
  if (!pszText || !*pszText) return TRUE;
  // The multibyte search compares whole characters, so the second byte of one character cannot
  // match the start of another. An empty search text matches every figure.
  return _mbsstr((const unsigned char*)(LPCSTR)m_strName2, (const unsigned char*)pszText) != nullptr;
}

// ---- Scans ----

namespace {
// The byte offset of a field kind in a K-line record; -1 for an unknown kind.
int FieldOffset(int nKind) {
  switch (nKind) {
    case KFIELD_OPEN: return offsetof(KLineRecord, m_lOpen);
    case KFIELD_HIGH: return offsetof(KLineRecord, m_lHigh);
    case KFIELD_LOW: return offsetof(KLineRecord, m_lLow);
    case KFIELD_CLOSE: return offsetof(KLineRecord, m_lClose);
    case KFIELD_VOLUME: return offsetof(KLineRecord, m_lVolume);
    case KFIELD_AMOUNT: return offsetof(KLineRecord, m_lAmount);
    default: return -1;
  }
}

// The field must be four bytes wide; memcpy reads it without any demand on alignment.
INT32 FieldAt(const KLineRecord& r, int nOffset) {
  INT32 v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&r) + nOffset, sizeof(v));
  return v;
}
}  // namespace

void CKPMinuteFigure::GetRangeExtremes(int nKind, const KLineRecord* pRecords, int nFirst, int nEnd, int* pMaxIndex,
                                       int* pMinIndex, INT32* pMax, INT32* pMin) {
  if (!pRecords || !pMax || !pMin) return;
  // The bounds are input as well as output, so several scans can be combined. Only the high scan
  // restarts the maximum and only the low scan restarts the minimum; one after the other on the
  // same pair gives the highest high and the lowest low.
  if (nKind == KFIELD_HIGH) *pMax = INT32_MIN;
  if (nKind == KFIELD_LOW) *pMin = MISSING_INT;
  const int nOffset = FieldOffset(nKind);
  if (nOffset < 0) return;
  INT32 nMax = *pMax, nMin = *pMin;
  int nMaxIndex = -1, nMinIndex = -1;
  const BOOL bFiltered = m_pPainter && m_pPainter->HasRecordFilter();
  for (int i = std::max(nFirst, 0); i < nEnd; ++i) {
    const KLineRecord& r = pRecords[i];
    // Records without a time are gaps and do not count, nor do those the painter's filter rejects.
    // The comparisons below are strict, so the first of several equal extremes gives the index.
    if (r.m_dwTime == 0 || (bFiltered && !m_pPainter->AcceptsRecord(r))) continue;
    const INT32 v = FieldAt(r, nOffset);
    if (v == MISSING_INT) continue;
    if (v > nMax) {
      nMax = v;
      nMaxIndex = i;
    }
    if (v < nMin) {
      nMin = v;
      nMinIndex = i;
    }
  }
  *pMax = nMax;
  *pMin = nMin;
  // The indices are written only when this scan moved a bound; otherwise the caller's values stay.
  if (pMaxIndex && nMaxIndex >= 0) *pMaxIndex = nMaxIndex;
  if (pMinIndex && nMinIndex >= 0) *pMinIndex = nMinIndex;
}

void CKPMinuteFigure::GetFieldValue(int nKind, const KLineRecord* pRecords, int nFirst, int nLast, double* pOut) {
  if (!pOut) return;
  // This start value is also the answer when no value was found. Otherwise the sum begins at 0:
  // 100, missing, 250 gives 350. nLast is included here, while the other scans stop before their
  // end.
  double dSum = -2147483648.0;
  bool bAny = false;
  const int nOffset = FieldOffset(nKind);
  for (int i = std::max(nFirst, 0); pRecords && nOffset >= 0 && i <= nLast; ++i) {
    const INT32 v = FieldAt(pRecords[i], nOffset);
    if (v == MISSING_INT) continue;
    if (!bAny) dSum = 0;
    bAny = true;
    dSum += v;
  }
  *pOut = dSum;
}

INT32 CKPMinuteFigure::ScanMax(const INT32* pSeries, int nFirst, int nEnd, INT32 nStartMax, IntRange* pRange) {
  INT32 nMax = nStartMax;
  for (int i = std::max(nFirst, 0); pSeries && i < nEnd; ++i) {
    const INT32 v = pSeries[i];
    if (v == MISSING_INT) continue;
    nMax = std::max(nMax, v);
    // The low bound is only ever lowered, so the caller must set it before the first scan; the
    // high bound is not written, as the maximum is the return value.
    if (pRange && v < pRange->low) pRange->low = v;
  }
  return nMax;
}

INT32 CKPMinuteFigure::ScanMaxValue(const INT32* pSeries, int nStart, int nEnd, INT32 nStartMax, double* pMin) {
  INT32 nMax = nStartMax;
  for (int i = std::max(nStart, 0); pSeries && i < nEnd; ++i) {
    const INT32 v = pSeries[i];
    if (v == MISSING_INT) continue;
    nMax = std::max(nMax, v);
    // pMin must hold a start value too, since it is compared before it is written.
    if (pMin && v < *pMin) *pMin = v;
  }
  return nMax;
}

SeriesValue* CKPMinuteFigure::ScanMaxSeries(SeriesValue* pResult, const SeriesValue* pSeries, int nStart, int nEnd,
                                            double dStartMax, double* pMin) {
  double dMax = dStartMax;
  for (int i = std::max(nStart, 0); pSeries && i < nEnd; ++i) {
    const double v = pSeries[i].value;
    if (v == MissingValue) continue;
    dMax = std::max(dMax, v);
    if (pMin && v < *pMin) *pMin = v;
  }
  if (pResult) pResult->value = dMax;
  // Returns the caller's own pointer, which may be null; the minimum is still updated in that
  // case.
  return pResult;
}

INT32 CKPMinuteFigure::MaxAbsDeviation(const INT32* pSeries, int nFirst, int nEnd, INT32 nBase, INT32 nStart) {
  // nStart only selects the mode. With base 100 and values 90 and 105, nonzero gives the largest
  // distance, 10, and zero gives the maximum less the base, 5. Without values both give 0. The
  // 64-bit difference cannot overflow.
  INT64 nBest = nStart ? 0 : INT32_MIN;
  for (int i = std::max(nFirst, 0); pSeries && i < nEnd; ++i) {
    const INT32 v = pSeries[i];
    if (v == MISSING_INT) continue;
    nBest = nStart ? std::max<INT64>(nBest, std::llabs((INT64)v - nBase)) : std::max<INT64>(nBest, v);
  }
  if (!nStart) return nBest == INT32_MIN ? 0 : (INT32)(nBest - nBase);
  return (INT32)nBest;
}

INT32 CKPMinuteFigure::MaxDeviationOfPositive(const BYTE* pRecords, int nFirst, int nEnd, INT32 nBase, INT32 nStart) {
  // Here a nonzero nStart is also the lowest maximum, and the modes are the other way round than
  // in MaxAbsDeviation: base 100 with values 90 and 105 gives 10 for nStart 0, and 5 for nStart
  // 95.
  INT64 nBest = nStart ? nStart : 0;
  for (int i = std::max(nFirst, 0); pRecords && i < nEnd; ++i) {
    INT32 v;
    // Records are 10 bytes long with the value in the first four, so it is often unaligned and has
    // to be copied out.
    std::memcpy(&v, pRecords + 10 * i, sizeof(v));
    if (nStart)
      nBest = std::max<INT64>(nBest, v);
    else if (v > 0)
      nBest = std::max<INT64>(nBest, std::llabs((INT64)v - nBase));
  }
  return nStart ? (INT32)(nBest - nBase) : (INT32)nBest;
}

void CKPMinuteFigure::GetPerItemValue(double dValue, double* pOut) const {
  // Without items *pOut keeps its value, so the caller should set it beforehand. A value of 300
  // over 60 items gives 5.
  if (pOut && m_Axes.itemCount > 0) *pOut = dValue / m_Axes.itemCount;
}

SeriesValue CKPMinuteFigure::AddToSeriesValue(const SeriesValue& value, double d) { return SeriesValue(value.value + d); }

SeriesValue CKPMinuteFigure::ScaleSeriesValue(double dFactor, const SeriesValue& value) {
  return SeriesValue(dFactor * value.value);
}
