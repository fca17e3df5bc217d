#include "core/base/FixedField.h"
#include "platform/platform.h"
#include "chartlib/panes/KPMinuteFigure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/techchart/FigurePainter.h"
#include "chartlib/objects/LineStudy.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "core/base/Paths.h"
#include "datastore/files/KLineRecord.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/base/Mbcs.h"
#include "platform/sys/Archive.h"
#include "platform/sys/File.h"
#include "platform/win/Input.h"

IMPLEMENT_SERIAL(CKPMinuteFigure, CKPDrawObj, 0)

CKPMinuteFigure::CKPMinuteFigure() : m_pPainter(new CFigurePainter(this)) {}

CKPMinuteFigure::CKPMinuteFigure(const RECT& rect) : CKPDrawObj(rect), m_pPainter(new CFigurePainter(this)) {
  LayOutPainter(rect);
}

// World units are plot pixels: x from the plot's left, y up from its bottom.
void CKPMinuteFigure::LayOutPainter(const RECT& rect) {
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

void CKPMinuteFigure::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (INT32)m_Studies.GetCount();
    for (POSITION pos = m_Studies.GetHeadPosition(); pos;) {
      auto* pStudy = static_cast<CLineStudy*>(m_Studies.GetNext(pos));
      ar << (INT32)pStudy->GetCommand();
      pStudy->Serialize(ar);
    }
    return;
  }
  // A damaged or cut list keeps the studies read before the damage.
  CLineStudy* pReading = nullptr;
  int nRead = 0;
  try {
    INT32 nCount;
    ar >> nCount;
    for (INT32 i = 0; i < nCount; ++i) {
      INT32 nCommand;
      ar >> nCommand;
      pReading = CreateLineStudy(nCommand, CRect(0, 0, 0, 0));
      if (!pReading) continue;  // a tool this program does not know
      pReading->Serialize(ar);
      CLineStudy* pStudy = pReading;
      pReading = nullptr;
      pStudy->SetOwner(m_pView);
      pStudy->SetFigure(this);
      pStudy->SetCommand(nCommand);
      AddStudy(pStudy);
      ++nRead;
      RedrawIn(m_pView);
      CRect rc;
      pStudy->GetRect(&rc);
      pStudy->SetRect(&rc, m_pView);
    }
  } catch (CException* e) {
    QCaughtException caught(e);
    delete pReading;
    CString strText;
    strText.Format("line studies damaged after %d entries", nRead);
    WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, __FILE__, __LINE__, strText));
  }
}

BOOL CKPMinuteFigure::SerializeDrawLines(LPCSTR pszPath, BOOL bStoring) {
  CFile file;
  if (!file.Open(pszPath, bStoring ? (CFile::modeCreate | CFile::modeWrite) : CFile::modeRead)) return FALSE;
  try {
    CArchive ar(&file, bStoring ? CArchive::store : CArchive::load);
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    QCaughtException caught(e);
    WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, __FILE__, __LINE__, CString(bStoring ? "cannot write " : "cannot read ") + pszPath));
    return FALSE;
  }
  return TRUE;
}

CLineStudy* CKPMinuteFigure::CreateLineStudy(int nCommand, const RECT& rect) {
  if (nCommand < STUDY_FIRST_COMMAND || nCommand > STUDY_LAST_COMMAND) return nullptr;
  return new CLineStudy(rect, this, nCommand);
}

void CKPMinuteFigure::AddStudy(CLineStudy* pStudy) {
  if (pStudy) m_Studies.AddTail(pStudy);
}

CLineStudy* CKPMinuteFigure::GetStudyAt(int nIndex) const {
  POSITION pos = m_Studies.FindIndex(nIndex);
  return pos ? static_cast<CLineStudy*>(m_Studies.GetAt(pos)) : nullptr;
}

void CKPMinuteFigure::RemoveAllStudies() {
  while (!m_Studies.IsEmpty()) delete static_cast<CLineStudy*>(m_Studies.RemoveHead());
  m_pActiveStudy = nullptr;
}

CLineStudy* CKPMinuteFigure::HitTestLineStudies(POINT point, CViewObject* pView) {
  for (POSITION pos = m_Studies.GetHeadPosition(); pos;) {
    auto* pStudy = static_cast<CLineStudy*>(m_Studies.GetNext(pos));
    if (int nHit = pStudy->HitTestHandles(point.x, point.y, pView)) {
      m_nStudyState = nHit;
      return pStudy;
    }
  }
  return nullptr;
}

void CKPMinuteFigure::MapStudyPoints(const StudyAnchor* pAnchors, POINT* pPoints) {
  for (int i = 0; i < 2; ++i) pPoints[i] = ValueToPoint(pAnchors[i].index, pAnchors[i].value);
}

void CKPMinuteFigure::MapSegment(const RECT& rect, ValuePoint* pPairs, IntRange* pRange) {
  pPairs[0] = PointToValue(rect.left, rect.top);
  pPairs[1] = PointToValue(rect.right, rect.bottom);
  if (pRange) {
    pRange->low = (INT32)std::min(pPairs[0].value, pPairs[1].value);
    pRange->high = (INT32)std::max(pPairs[0].value, pPairs[1].value);
  }
}

void CKPMinuteFigure::SetStudyName(CLineStudy* pStudy, LPCSTR pszText) {
  if (!pStudy) return;
  char* pName = pStudy->GetNameField();
  CopyField(pName, 33, pszText);
}

void CKPMinuteFigure::ClearActiveStudyIfOutside(POINT point) {
  if (!IsPointOnActiveStudy(point)) m_pActiveStudy = nullptr;
}

BOOL CKPMinuteFigure::IsPointOnActiveStudy(POINT point) {
  if (!m_pActiveStudy) return FALSE;
  CRect rc;
  m_pActiveStudy->GetRect(&rc);
  rc.NormalizeRect();
  return rc.PtInRect(point);
}

int CKPMinuteFigure::SetActiveStudy(CLineStudy* pStudy, CViewObject* pView, int nType, int nForce) {
  if (pView && m_pActiveStudy) pView->RedrawObject(m_pActiveStudy);
  m_pActiveStudy = pStudy;
  if (pView && pStudy) pView->RedrawObject(pStudy);
  return OnStudyCommand(pView, nType, nForce);
}

int CKPMinuteFigure::OnStudyCommand(CViewObject* pView, int nType, int nForce) {
  if (!pView || (!m_pActiveStudy && !nForce)) return 0;
  switch (nType) {
    case 0:
      m_rcDrawn = m_rcCurrent;
      if (m_pActiveStudy) m_pActiveStudy->OnActivate(m_nStudyState, (LPARAM)pView);
      return 1;
    case 1: return DuplicateStudy(m_pActiveStudy, pView) ? 1 : 0;
    case 2:
      OnKey(VK_DELETE, 0, 0, (LPARAM)pView);
      return 1;
    case 3:
      if (!m_Studies.IsEmpty()) {
        RemoveAllStudies();
        RedrawIn(pView);
      }
      return 1;
    case 4:
      if (!m_Studies.IsEmpty()) pView->OnViewCommand(VIEWCMD_CLEAR_STUDIES, (LPARAM)this);
      return 1;
    case 5: return 1;
    case 6: return (int)m_Studies.GetCount();
    default: return 0;
  }
}

CLineStudy* CKPMinuteFigure::DuplicateStudy(CLineStudy* pSource, CViewObject* pView) {
  if (!pSource) return nullptr;
  CRect rc;
  pSource->GetRect(&rc);
  rc.OffsetRect(10, 10);
  CLineStudy* pCopy = CreateLineStudy(pSource->GetCommand(), rc);
  if (!pCopy) return nullptr;
  pCopy->CopyFrom(*pSource);
  pCopy->SetMarked(FALSE);
  AddStudy(pCopy);
  m_pActiveStudy = pCopy;
  RedrawIn(pView);
  pCopy->SetRect(&rc, pView);
  return pCopy;
}

void CKPMinuteFigure::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (nHandle != STUDY_HANDLE) return CKPDrawObj::MoveHandleTo(nHandle, x, y, pView);
  if (!m_pActiveStudy) return;
  const CRect rcPlot = GetPlotRect();
  x = std::clamp(x, (int)rcPlot.left, std::max((int)rcPlot.left, (int)rcPlot.right));
  y = std::clamp(y, (int)rcPlot.top, std::max((int)rcPlot.top, (int)rcPlot.bottom));
  m_pActiveStudy->MoveHandleTo(m_nStudyState, x, y, pView);
}

void CKPMinuteFigure::OnActivate(WPARAM wArg, LPARAM lArg) {
  if ((int)wArg != STUDY_HANDLE || !m_pActiveStudy) return;
  CRect rcClip;
  if (GetTipRect(&rcClip, 0, 0)) ::ClipCursor(&rcClip);
  m_pActiveStudy->OnActivate(m_nStudyState, lArg);
}

// The placement loop draws its preview in XOR on the view window, so every preview is
// erased by drawing it once more.
int CKPMinuteFigure::TrackStudyPlacement(CViewObject* pView, int nCommand) {
  HWND hWnd = pView ? pView->GetSafeHwnd() : nullptr;
  if (!hWnd) return 0;
  ::SetCapture(hWnd);
  CDC dc;
  dc.Attach(::GetDC(hWnd));
  const COLORREF crBack = GetPublicData()->GetColorOf(4, RGB(0, 0, 0));
  CPen pen(PS_SOLID, 1, (~crBack) & 0x00FFFFFF);
  CPen* pOldPen = dc.SelectObject(&pen);
  const int nOldRop = dc.SetROP2(R2_XORPEN);
  pView->SetStateFlags(VIEWSTATE_PLACING, FALSE);

  POINT ptFirst{0, 0}, ptLast{0, 0};
  BOOL bFirst = FALSE, bShown = FALSE, bDone = FALSE;
  auto preview = [&](int nPhase) {
    DrawPlacementPreview(&dc, ptFirst, ptLast, nCommand, nPhase, pView);
    bShown = !bShown;
  };
  MSG msg;
  while (::GetCapture() == hWnd) {
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    const POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    if (msg.message == WM_LBUTTONDOWN) {
      ptFirst = ptLast = pt;
      bFirst = TRUE;
      pView->SetStateFlags(VIEWSTATE_FIRST_POINT, FALSE);
      preview(1);
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      if (bFirst && pView->TestStateFlags(VIEWSTATE_PLACING)) {
        if (bShown) preview(1);
        ptLast = pt;
        preview(1);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      if (!bFirst) continue;
      if (bShown) preview(2);
      ptLast = pt;
      pView->SetStateFlags(VIEWSTATE_SECOND_POINT, FALSE);
      bDone = TRUE;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (bShown) preview(2);
  dc.SetROP2(nOldRop);
  dc.SelectObject(pOldPen);
  ::ReleaseDC(hWnd, dc.Detach());
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  pView->ClearStateFlags(VIEWSTATE_PLACING | VIEWSTATE_FIRST_POINT | VIEWSTATE_SECOND_POINT, FALSE);
  if (!bDone) return 0;
  return (FinishPlacement(pView, nCommand, ptFirst, ptLast, 0) & 4) ? 1 : 0;
}

int CKPMinuteFigure::FinishPlacement(CViewObject*, int, POINT, POINT, int) { return 0; }
int CKPMinuteFigure::DrawPlacementPreview(CDC*, POINT, POINT, int, int, CViewObject*) { return 0; }

void CKPMinuteFigure::RefreshStudyAnchors() {
  if (m_Studies.IsEmpty()) return;
  int nCount = 0;
  const KLineRecord* pBars = LockKLineData(&nCount);
  if (pBars && nCount > 0) {
    const KLineRecord* pEnd = pBars + nCount;
    for (POSITION pos = m_Studies.GetHeadPosition(); pos;) {
      StudyAnchor* pAnchors = static_cast<CLineStudy*>(m_Studies.GetNext(pos))->GetAnchors();
      for (int i = 0; i < 2; ++i) {
        if (pAnchors[i].date == 0) continue;
        const KLineRecord* pAt = std::lower_bound(
            pBars, pEnd, pAnchors[i].date, [](const KLineRecord& bar, DWORD date) { return bar.m_dwTime < date; });
        // A study dated after the last bar keeps the place it had.
        if (pAt != pEnd) pAnchors[i].index = (double)((pAt - pBars) - m_nDataFirst);
      }
    }
  }
  UnlockKLineData();
}

void CKPMinuteFigure::DrawLineStudies(CDC* pDC, int nFlags) {
  RefreshStudyAnchors();
  for (POSITION pos = m_Studies.GetHeadPosition(); pos;)
    static_cast<CLineStudy*>(m_Studies.GetNext(pos))->Draw(pDC, nFlags);
}

// ---- Layout ----

int CKPMinuteFigure::SetRect(const RECT* pRect, CViewObject* pView) {
  const int nResult = CKPDrawObj::SetRect(pRect, pView);
  if (!pRect) return nResult;
  m_Axes.layout = *pRect;
  if (m_Axes.layout.right < 0) m_Axes.layout.right = 0;
  if (m_Axes.layout.bottom < 0) m_Axes.layout.bottom = 0;
  LayOutPainter(*pRect);
  OnLayout();
  return nResult;
}

int CKPMinuteFigure::SetRectEx(const RECT* pRect, CViewObject* pView, int nMode) {
  if (!pRect || ::IsRectEmpty(pRect)) {
    OnLayout();
    if (nMode == 2) RedrawIn(pView);
    return 1;
  }
  return SetRect(pRect, pView);
}

int CKPMinuteFigure::GetTipRect(RECT* pRect, int, int) {
  CViewObject* pView = m_ViewLink.GetView();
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
  if (nCount != 0) m_nLayoutValue = (m_Axes.layout.bottom - m_Axes.layout.top) / nCount;
  OnLayout();
}

void CKPMinuteFigure::SetXPositions(const float* pX, int nCount) {
  m_Axes.x.assign((size_t)std::max(nCount, 0) * 2, 0.0f);
  for (int i = 0; i < nCount; ++i) m_Axes.x[2 * i] = pX[i];
}

void CKPMinuteFigure::SetItemValues(const float* pValues, int nCount) {
  m_ItemValues.assign(pValues, pValues + std::max(nCount, 0));
  m_nItemValueCount = (int)m_ItemValues.size();
}

int CKPMinuteFigure::GetItemX(int nIndex) {
  if (nIndex < 0 || nIndex >= m_Axes.itemCount || 2 * (size_t)nIndex >= m_Axes.x.size()) return -1;
  return (int)m_Axes.x[2 * nIndex];
}

int CKPMinuteFigure::GetItemValue(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nItemValueCount) return -1;
  return (int)m_ItemValues[nIndex];
}

ValuePoint CKPMinuteFigure::PointToValue(int x, int y) {
  ValuePoint vp;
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
  return q < 0 ? n - 1 : n;
}

int CKPMinuteFigure::FindItemAtX(const ItemPosition* pTable, float fSpacing, int x) {
  if (!pTable || fSpacing == 0 || m_nItemValueCount <= 0) return -1;
  const int nStart = std::max(0, (int)((x - pTable[0].x - 1) / fSpacing - 1));
  const float fHalf = fSpacing / 2;
  for (int i = nStart; i < m_nItemValueCount; ++i)
    if (std::fabs(pTable[i].x - x) <= fHalf) return pTable[i].item;
  return -1;
}

CRect CKPMinuteFigure::IndexRangeRect(int nFirst, int nLast) {
  CRect rc(GetItemX(nFirst), m_rcCurrent.top, GetItemX(nLast), m_rcCurrent.bottom);
  rc.NormalizeRect();
  CRect rcOut;
  rcOut.IntersectRect(&rc, &m_rcCurrent);
  return rcOut;
}

void CKPMinuteFigure::SetNameText(LPCSTR pszText) { m_strName2.Format("%s%i", pszText ? pszText : "", (int)m_cKindCode); }

void CKPMinuteFigure::SetTitleText(LPCSTR pszText) { m_Title.text1 = pszText ? pszText : ""; }

BOOL CKPMinuteFigure::HasTitleData() {
  if (m_pView && m_pView->TestStateFlags(VIEWSTATE_NO_TITLES)) return FALSE;
  return !m_Title.text1.IsEmpty();
}

CRect CKPMinuteFigure::GetPlotRect() { return m_pPainter->GetDrawRect(); }

void CKPMinuteFigure::Draw(CDC* pDC, int) {
  if (!pDC) return;
  // A range still missing draws no scale labels.
  const double dHigh = m_Axes.high.value, dLow = m_Axes.low.value;
  const bool bRange = dHigh != MissingValue && dLow != MissingValue;
  m_pPainter->SetValueRange(bRange ? dLow : 0, bRange ? dHigh : 0, -1, -1, -1, -1, -1);
  m_pPainter->BeginDraw(pDC);
  m_pPainter->DrawGrid();
  m_pPainter->DrawFrame(0);
  m_pPainter->EndDraw(pDC);
  DrawIndicatorTitle(pDC);
}

// The figure's title text as the caption of its title line, in the title's pen colour.
void CKPMinuteFigure::DrawIndicatorTitle(CDC* pDC) {
  if (!pDC || !HasTitleData()) return;
  FormulaLink link;
  link.name = m_Title.text1;
  link.colour = m_Title.pen;
  m_pPainter->BeginDraw(pDC);
  m_nTitleEnd = m_pPainter->DrawIndicatorTitle(this, &link, nullptr, -1, 0, 0, 0, 0, 0, 0);
  m_pPainter->EndDraw(pDC);
}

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
  m_nDataCount = bCap ? std::min(nCount, (int)GetPublicData()->m_byMinuteFigureCap) : nCount;
}

BOOL CKPMinuteFigure::ContainsText(LPCSTR pszText) const {
  if (!pszText || !*pszText) return TRUE;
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

INT32 FieldAt(const KLineRecord& r, int nOffset) {
  INT32 v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&r) + nOffset, sizeof(v));
  return v;
}
}  // namespace

void CKPMinuteFigure::GetRangeExtremes(int nKind, const KLineRecord* pRecords, int nFirst, int nEnd, int* pMaxIndex,
                                       int* pMinIndex, INT32* pMax, INT32* pMin) {
  if (!pRecords || !pMax || !pMin) return;
  if (nKind == KFIELD_HIGH) *pMax = INT32_MIN;
  if (nKind == KFIELD_LOW) *pMin = MISSING_INT;
  const int nOffset = FieldOffset(nKind);
  if (nOffset < 0) return;
  INT32 nMax = *pMax, nMin = *pMin;
  int nMaxIndex = -1, nMinIndex = -1;
  const BOOL bFiltered = m_pPainter->HasRecordFilter();
  for (int i = std::max(nFirst, 0); i < nEnd; ++i) {
    const KLineRecord& r = pRecords[i];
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
  if (pMaxIndex && nMaxIndex >= 0) *pMaxIndex = nMaxIndex;
  if (pMinIndex && nMinIndex >= 0) *pMinIndex = nMinIndex;
}

void CKPMinuteFigure::GetFieldValue(int nKind, const KLineRecord* pRecords, int nFirst, int nLast, double* pOut) {
  if (!pOut) return;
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
  return pResult;
}

INT32 CKPMinuteFigure::MaxAbsDeviation(const INT32* pSeries, int nFirst, int nEnd, INT32 nBase, INT32 nStart) {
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
  INT64 nBest = nStart ? nStart : 0;
  for (int i = std::max(nFirst, 0); pRecords && i < nEnd; ++i) {
    INT32 v;
    std::memcpy(&v, pRecords + 10 * i, sizeof(v));
    if (nStart)
      nBest = std::max<INT64>(nBest, v);
    else if (v > 0)
      nBest = std::max<INT64>(nBest, std::llabs((INT64)v - nBase));
  }
  return nStart ? (INT32)(nBest - nBase) : (INT32)nBest;
}

void CKPMinuteFigure::GetPerItemValue(double dValue, double* pOut) const {
  if (pOut && m_Axes.itemCount > 0) *pOut = dValue / m_Axes.itemCount;
}

SeriesValue CKPMinuteFigure::AddToSeriesValue(const SeriesValue& value, double d) { return SeriesValue(value.value + d); }

SeriesValue CKPMinuteFigure::ScaleSeriesValue(double dFactor, const SeriesValue& value) {
  return SeriesValue(dFactor * value.value);
}
