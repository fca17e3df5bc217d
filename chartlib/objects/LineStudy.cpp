/*
 * Draws, hit-tests and stores a two-anchor study on a figure. The anchors are kept in the figure's
 * own terms, and both Draw and HitTestHandles have the figure map them to points on each call, so
 * without a figure neither does anything. The text command prints its text at the first anchor;
 * other commands draw a straight line between the two.
 */
#include "platform/platform.h"
#include "chartlib/objects/LineStudy.h"

#include <cmath>
#include <cstring>

#include "chartlib/panes/KPMinuteFigure.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/sys/Archive.h"

IMPLEMENT_SERIAL(CLineStudy, CKPDrawObj, 0)

CLineStudy::CLineStudy(const RECT& rect, CKPMinuteFigure* pFigure, int nCommand)
    : CKPDrawObj(rect), m_pFigure(pFigure), m_nCommand(nCommand) {
  m_pOwner = pFigure;
}

void CLineStudy::Serialize(CArchive& ar) {
  CKPDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // The command and the figure are not written, so a study made by loading has command 0 and no
    // figure until the setters are called.
    for (const StudyAnchor& a : m_Anchors) ar << a.index << a.value << (DWORD)a.date;
    ar.Write(m_szName, 32);
    ar << m_strText << (DWORD)m_crColor;
  } else {
    for (StudyAnchor& a : m_Anchors) {
      DWORD dwDate;
      ar >> a.index >> a.value >> dwDate;
      a.date = dwDate;
    }
    if (ar.Read(m_szName, 32) != 32) AfxThrowArchiveException(CArchiveException::endOfFile);
    // The stored 32 bytes need not contain a zero; the 33rd ends the string.
    m_szName[32] = 0;
    DWORD cr;
    ar >> m_strText >> cr;
    m_crColor = cr;
  }
}

namespace {
// Squared distance of p from the segment a-b.
double DistanceSquared(POINT p, POINT a, POINT b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = dx * dx + dy * dy;
  double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
  // Clamping keeps the nearest point on the segment. For p (12, 1) and the segment (0, 0) to (10,
  // 0), t is 1.2, becomes 1, and the result is 4 + 1 = 5.
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}
}  // namespace

int CLineStudy::HitTestHandles(int x, int y, CViewObject*) {
  if (!m_pFigure) return 0;
  POINT pts[2];
  m_pFigure->MapStudyPoints(m_Anchors, pts);
  // The distance is squared, so 9.0 stands for three pixels.
  return DistanceSquared({x, y}, pts[0], pts[1]) <= 9.0 ? 1 : 0;
}

void CLineStudy::Draw(CDC* pDC, int) {
  if (!pDC || !m_pFigure) return;
  POINT pts[2];
  m_pFigure->MapStudyPoints(m_Anchors, pts);
  if (m_nCommand == STUDY_TEXT_COMMAND) {
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(m_crColor);
    pDC->TextOut(pts[0].x, pts[0].y, m_strText);
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    return;
  }
  CPen pen(PS_SOLID, 1, m_crColor);
  CPen* pOld = pDC->SelectObject(&pen);
  pDC->MoveTo(pts[0]);
  pDC->LineTo(pts[1]);
  // The pen must leave the device context before its destructor deletes it.
  pDC->SelectObject(pOld);
}

void CLineStudy::CopyFrom(const CLineStudy& other) {
  std::memcpy(m_Anchors, other.m_Anchors, sizeof(m_Anchors));
  std::memcpy(m_szName, other.m_szName, sizeof(m_szName));
  m_strText = other.m_strText;
  m_crColor = other.m_crColor;
  m_dwStyle = other.m_dwStyle;
  m_cSelected = other.m_cSelected;
}

void CLineStudy::SetText(const CString& strText) {
  m_strText = strText;
  // Measured with the screen's default font; without a device context the rectangle becomes empty.
  HDC hDC = ::GetDC(nullptr);
  SIZE size{0, 0};
  if (hDC) {
    ::GetTextExtentPoint32(hDC, m_strText, m_strText.GetLength(), &size);
    ::ReleaseDC(nullptr, hDC);
  }
  m_rcCurrent.right = m_rcCurrent.left + size.cx;
  m_rcCurrent.bottom = m_rcCurrent.top + size.cy;
}
