// The preview's DC: the printed view sets the mapping it would set on the printer; the
// attribute DC (the printer's) keeps it as given, and the output DC gets the same logical
// units scaled from printer pixels to the screen page's pixels.
#include <cstdlib>
#include <numeric>

#include "platform/afx/docview/PreviewView.h"
#include "platform/gdi/PrintApi.h"
#include "platform/gdi/PrintCanvas.h"
#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CPreviewDC, CDC)

CPreviewDC::CPreviewDC() { m_bPrinting = TRUE; }

CPreviewDC::~CPreviewDC() { m_hDC = m_hAttribDC = nullptr; }

void CPreviewDC::SetOutputDC(HDC hDC) {
  m_hDC = hDC;
  // Pens reach the screen DC without passing through here (CDC::SelectObject is no virtual):
  // the DC itself draws them in the ink the paper prints.
  if (m_hDC) ::QSetPaperInk(m_hDC, TRUE);
  MirrorMappingMode();
}
void CPreviewDC::ReleaseOutputDC() {
  if (m_hDC) ::QSetPaperInk(m_hDC, FALSE);
  m_hDC = nullptr;
}
void CPreviewDC::SetAttribDC(HDC hDC) {
  m_hAttribDC = hDC;
  MirrorMappingMode();
}
void CPreviewDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }

void CPreviewDC::SetScaleRatio(int nNumerator, int nDenominator) {
  m_nScaleNum = nNumerator > 0 ? nNumerator : 1;
  m_nScaleDen = nDenominator > 0 ? nDenominator : 1;
  MirrorMappingMode();
}

void CPreviewDC::SetTopLeftOffset(CSize sizeTop) {
  m_sizeTopLeft = sizeTop;
  MirrorMappingMode();
}

void CPreviewDC::ClipToPage(LPCRECT lpRect) {
  if (!m_hDC || !lpRect) return;
  HRGN rgn = ::CreateRectRgnIndirect(lpRect);
  ::ExtSelectClipRgn(m_hDC, rgn, RGN_AND);
  ::DeleteObject(rgn);
}

namespace {
// v * num / den, rounded to the nearest.
LONG Scale(LONG v, int num, int den) {
  long long n = (long long)v * num;
  return LONG(n >= 0 ? (n + den / 2) / den : -((-n + den / 2) / den));
}

}  // namespace

COLORREF CPreviewDC::SetTextColor(COLORREF crColor) {
  COLORREF old = m_hAttribDC ? ::SetTextColor(m_hAttribDC, crColor) : CLR_INVALID;
  if (m_hDC) {
    const COLORREF shown = ::SetTextColor(m_hDC, gdi::InkOnPaper(crColor));
    if (!m_hAttribDC) old = shown;
  }
  return old;
}

void CPreviewDC::PrinterDPtoScreenDP(LPPOINT lpPoint) const {
  lpPoint->x = Scale(lpPoint->x, m_nScaleNum, m_nScaleDen) + m_sizeTopLeft.cx;
  lpPoint->y = Scale(lpPoint->y, m_nScaleNum, m_nScaleDen) + m_sizeTopLeft.cy;
}

int CPreviewDC::SaveDC() {
  int nOut = m_hDC ? ::SaveDC(m_hDC) : 0;
  int nAttrib = m_hAttribDC ? ::SaveDC(m_hAttribDC) : nOut;
  m_nSaveDCDelta = nOut - nAttrib;
  return nAttrib;
}

BOOL CPreviewDC::RestoreDC(int nSavedDC) {
  BOOL ok = TRUE;
  if (m_hAttribDC) ok = ::RestoreDC(m_hAttribDC, nSavedDC);
  if (m_hDC) ok = ::RestoreDC(m_hDC, nSavedDC < 0 ? nSavedDC : nSavedDC + m_nSaveDCDelta) && ok;
  MirrorMappingMode();
  return ok;
}

int CPreviewDC::SetMapMode(int nMapMode) {
  int nOld = m_hAttribDC ? ::SetMapMode(m_hAttribDC, nMapMode) : 0;
  MirrorMappingMode();
  return nOld;
}

CPoint CPreviewDC::SetViewportOrg(int x, int y) {
  CPoint old;
  if (m_hAttribDC) ::SetViewportOrgEx(m_hAttribDC, x, y, &old);
  MirrorMappingMode();
  return old;
}

CPoint CPreviewDC::OffsetViewportOrg(int nWidth, int nHeight) {
  CPoint old;
  if (m_hAttribDC) ::OffsetViewportOrgEx(m_hAttribDC, nWidth, nHeight, &old);
  MirrorMappingMode();
  return old;
}

CSize CPreviewDC::SetViewportExt(int cx, int cy) {
  CSize old;
  if (m_hAttribDC) ::SetViewportExtEx(m_hAttribDC, cx, cy, &old);
  MirrorMappingMode();
  return old;
}

CSize CPreviewDC::SetWindowExt(int cx, int cy) {
  CSize old;
  if (m_hAttribDC) ::SetWindowExtEx(m_hAttribDC, cx, cy, &old);
  MirrorMappingMode();
  return old;
}

namespace {
// window : viewport of one axis as a reduced pair that fits the DC's 32-bit extents.
void ReduceExtents(long long& w, long long& v) {
  long long g = std::gcd(std::llabs(w), std::llabs(v));
  if (g > 1) {
    w /= g;
    v /= g;
  }
  while (std::llabs(w) > 0x3FFFFFFF || std::llabs(v) > 0x3FFFFFFF) {
    w /= 2;
    v /= 2;
  }
  if (w == 0) w = 1;
  if (v == 0) v = 1;
}
}  // namespace

void CPreviewDC::MirrorMappingMode() {
  if (!m_hDC || !m_hAttribDC) return;
  SIZE winExt{1, 1}, vpExt{1, 1};
  POINT winOrg{0, 0}, vpOrg{0, 0};
  ::GetWindowExtEx(m_hAttribDC, &winExt);
  ::GetViewportExtEx(m_hAttribDC, &vpExt);
  ::GetWindowOrgEx(m_hAttribDC, &winOrg);
  ::GetViewportOrgEx(m_hAttribDC, &vpOrg);
  // logical -> printer pixels (the attribute DC's mapping) -> screen pixels (num / den).
  long long wx = (long long)winExt.cx * m_nScaleDen, vx = (long long)vpExt.cx * m_nScaleNum;
  long long wy = (long long)winExt.cy * m_nScaleDen, vy = (long long)vpExt.cy * m_nScaleNum;
  ReduceExtents(wx, vx);
  ReduceExtents(wy, vy);
  ::SetMapMode(m_hDC, MM_ANISOTROPIC);
  ::SetWindowExtEx(m_hDC, int(wx), int(wy), nullptr);
  ::SetViewportExtEx(m_hDC, int(vx), int(vy), nullptr);
  ::SetWindowOrgEx(m_hDC, winOrg.x, winOrg.y, nullptr);
  POINT org = vpOrg;
  PrinterDPtoScreenDP(&org);
  ::SetViewportOrgEx(m_hDC, org.x, org.y, nullptr);
}
