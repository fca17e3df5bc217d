// The grid on paper: the columns visible on screen and all data rows, page after page, each
// page with a title, the column headings and a footer, in a logical space as wide as the
// visible grid plus eight characters, scaled to the printer's page. Rows are never split.
#include <algorithm>
#include <memory>

#include "chartlib/display/PublicData.h"
#include "controls/periphery/PrintPageSetup.h"
#include "grid/GridLook.h"
#include "grid/KPGridCtrl.h"
#include "platform/base/MulDiv.h"

using namespace gridlook;

namespace {

constexpr char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr char kNoPrinter[] = "\xD7\xB0\xC8\xEB\xB4\xF2\xD3\xA1\xBB\xFA\xCA\xA7\xB0\xDC\xA3\xA1";  // 装入打印机失败！
constexpr char kPageFormat[] = "\xB5\xDA %d \xD2\xB3,\xB9\xB2 %d \xD2\xB3";                        // 第 %d 页,共 %d 页
constexpr UINT kAppTitleString = 0xE000;

// The print metrics, shared by all grids and recomputed before every job.
struct PrintMetrics {
  int charWidth = 1;
  int charHeight = 1;
  int deviceWidth = 1;
  int deviceHeight = 1;
  int logicalWidth = 1;
  int logicalHeight = 1;
  int bodyHeight = 1;
};
PrintMetrics g_metrics;

CFont* PrintFont() { return Font(kPrintFont); }

}  // namespace

void CKPGridCtrl::PreparePrintMetrics(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo || m_nRows <= m_nFixedRows) return;
  CDC* pGridDC = GetGridDC();
  if (!pGridDC) return;
  CFont* pOld = PrintFont() ? pDC->SelectObject(PrintFont()) : nullptr;
  const CSize ext = pDC->GetTextExtent(kMeasureText, 52);
  g_metrics.charWidth = std::max(1, int(ext.cx / 52));
  g_metrics.charHeight = std::max(1, int(ext.cy));
  g_metrics.deviceWidth = std::max(1, pDC->GetDeviceCaps(HORZRES));
  g_metrics.deviceHeight = std::max(1, pDC->GetDeviceCaps(VERTRES));
  CGridCellRange vis;
  CRect rcVis;
  GetVisibleRowsRect(&vis, &rcVis);
  g_metrics.logicalWidth = std::max(1, rcVis.Width() + 8 * g_metrics.charWidth);
  g_metrics.logicalHeight = MulDiv(g_metrics.logicalWidth, g_metrics.deviceHeight, g_metrics.deviceWidth);
  g_metrics.bodyHeight = g_metrics.logicalHeight - 6 * g_metrics.charHeight - GetFixedRowHeight();
  int pages = 1;
  int running = 0;
  for (int r = m_nFixedRows; r < m_nRows; ++r) {
    const int h = GetRowHeight(r);
    if (running + h > g_metrics.bodyHeight) {
      ++pages;
      running = h;
    } else {
      running += h;
    }
  }
  pInfo->SetMaxPage(UINT(pages));
  pInfo->m_nCurPage = 1;
  ReleaseGridDC(pGridDC);
  if (pOld) pDC->SelectObject(pOld);
}

void CKPGridCtrl::PrintTitle(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo) return;
  CRect rc = pInfo->m_rectDraw;
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  LOGFONTA lf{};
  if (CFont* pPrint = PrintFont()) pPrint->GetLogFont(&lf);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* pOld = pDC->SelectObject(&font);
  PrintPageSetup* pSetup = GetPrintPageSetup();
  const CString title = pSetup && !pSetup->title.IsEmpty() ? pSetup->title : GetGridTitle();
  pDC->DrawText(title, &rc, 0x825);
  lf.lfWeight = FW_BOLD;
  CFont bold;
  bold.CreateFontIndirect(&lf);
  pDC->SelectObject(&bold);
  pDC->DrawText(GetPrintSubTitle(), &rc, 0x826);
  pDC->SelectObject(pOld);
  CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
  pDC->MoveTo(rc.left, rc.bottom);
  pDC->LineTo(rc.right, rc.bottom);
  pDC->SelectObject(pOldPen);
  pDC->SetBkMode(oldMode);
}

// The lines after a printed cell: under it and along its right edge (and the left edge of the
// first column).
static void PrintCellLines(CDC* pDC, DWORD style, const CRect& rc, bool firstColumn) {
  if (style & GS_ANY_HORZ) {
    pDC->MoveTo(firstColumn ? rc.left : rc.left - 1, rc.bottom);
    pDC->LineTo(rc.right, rc.bottom);
  }
  if (style & GS_ANY_VERT) {
    pDC->MoveTo(rc.right, rc.top);
    pDC->LineTo(rc.right, rc.bottom);
    if (firstColumn) {
      pDC->MoveTo(rc.left, rc.top);
      pDC->LineTo(rc.left, rc.bottom);
    }
  }
}

void CKPGridCtrl::PrintColumnHeadings(CDC* pDC, CPrintInfo*) {
  if (!pDC) return;
  CFont* pOld = PrintFont() ? pDC->SelectObject(PrintFont()) : nullptr;
  CGridCellRange vis;
  GetVisibleRowsRect(&vis);
  int top = 0;
  for (int r = 0; r < m_nFixedRows; ++r) {
    const int bottom = top + GetRowHeight(r) - 1;
    int x = 0;
    auto cellAt = [&](int c) {
      CRect rc(x, top, x + GetColumnWidth(c) - 1, bottom);
      DrawFixedCell(pDC, r, c, rc, FALSE, 0, nullptr, nullptr, nullptr, nullptr);
      PrintCellLines(pDC, m_dwStyle, rc, x == 0);
      x += GetColumnWidth(c);
    };
    for (int c = 0; c < m_nFixedCols; ++c) cellAt(c);
    for (int c = vis.minCol; c <= vis.maxCol && c >= m_nFixedCols; ++c) cellAt(c);
    top = bottom + 1;
  }
  if (pOld) pDC->SelectObject(pOld);
}

void CKPGridCtrl::PrintPage(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo) return;
  // 1. The visible range and the printable width.
  CGridCellRange vis;
  CRect rcVis;
  GetVisibleRowsRect(&vis, &rcVis);
  const PrintMetrics& m = g_metrics;
  // The drawing rectangle is in the units of the mapping the dc has now, the cells in the
  // print space that is as wide as the visible grid: the two are compared in print units, or a
  // page narrower in pixels than the screen would lose the columns on its right.
  CRect rcDraw = pInfo->m_rectDraw;
  pDC->LPtoDP(&rcDraw);
  int printable = rcVis.Width();
  const int drawWidth = MulDiv(rcDraw.Width(), m.logicalWidth, m.deviceWidth);
  if (drawWidth < printable) printable = drawWidth;
  PrintPageSetup* pSetup = GetPrintPageSetup();
  const int marginLeft = pSetup ? pSetup->left : 0;
  const int marginTop = pSetup ? pSetup->top : 0;
  // 2. Font and mapping.
  CFont* pOldFont = PrintFont() ? pDC->SelectObject(PrintFont()) : nullptr;
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetWindowExt(m.logicalWidth, m.logicalHeight);
  pDC->SetViewportExt(m.deviceWidth, m.deviceHeight);
  const int originX = -(marginLeft + 4 * m.charWidth);
  pDC->SetWindowOrg(originX, 0);
  // 3. Title.
  pInfo->m_rectDraw.SetRect(0, marginTop, m.logicalWidth - 4 * m.charWidth, marginTop + 2 * m.charHeight);
  PrintTitle(pDC, pInfo);
  pDC->SetWindowOrg(originX, -3 * m.charHeight);
  // 4. Headings.
  pInfo->m_rectDraw.bottom = GetFixedRowHeight();
  PrintColumnHeadings(pDC, pInfo);
  pDC->SetWindowOrg(originX, -3 * m.charHeight - GetFixedRowHeight());
  // 5. The first row of the page.
  int page = 1;
  int running = 0;
  int first = -1;
  for (int r = m_nFixedRows; r < m_nRows; ++r) {
    const int h = GetRowHeight(r);
    if (running + h > m.bodyHeight) {
      ++page;
      running = h;
    } else {
      running += h;
    }
    if (page == int(pInfo->m_nCurPage)) {
      first = r;
      break;
    }
  }
  // 6. The rows that fit.
  if (first >= 0) {
    int top = 0;
    for (int r = first; r < m_nRows; ++r) {
      const int h = GetRowHeight(r);
      if (top + h > m.bodyHeight) break;
      const int bottom = top + h - 1;
      int x = 0;
      for (int c = 0; c < m_nFixedCols; ++c) {
        if (x > printable) break;
        CRect rc(x, top, x + GetColumnWidth(c) - 1, bottom);
        DrawFixedCell(pDC, r, c, rc, FALSE, 0, nullptr, nullptr, nullptr, nullptr);
        PrintCellLines(pDC, m_dwStyle, rc, x == 0);
        x += GetColumnWidth(c);
      }
      for (int c = vis.minCol; c <= vis.maxCol && c >= m_nFixedCols; ++c) {
        if (x > printable) break;
        CRect rc(x, top, x + GetColumnWidth(c) - 1, bottom);
        DrawCell(pDC, r, c, rc.left, rc.top, rc.right, rc.bottom, 1.0, 1.0, FALSE, 0, nullptr, nullptr, nullptr,
                 nullptr, nullptr);
        PrintCellLines(pDC, m_dwStyle, rc, x == 0);
        x += GetColumnWidth(c);
      }
      top = bottom + 1;
    }
  }
  // 7. Footer on the last two character lines.
  pInfo->m_rectDraw.SetRect(0, 0, m.logicalWidth - 4 * m.charWidth, 2 * m.charHeight);
  pDC->SetWindowOrg(originX, 2 * m.charHeight - m.logicalHeight);
  PrintPageFooter(pDC, pInfo);
  pDC->SetWindowOrg(0, 0);
  if (pOldFont) pDC->SelectObject(pOldFont);
}

void CKPGridCtrl::PrintPageFooter(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo) return;
  CRect rc = pInfo->m_rectDraw;
  pDC->MoveTo(rc.left, rc.top);
  pDC->LineTo(rc.right, rc.top);
  LOGFONTA lf{};
  CFont* pReport = Font(kReportFont);
  if (!pReport || !pReport->GetLogFont(&lf)) lf = LOGFONTA{};
  lf.lfWeight = FW_BOLD;
  CFont bold;
  bold.CreateFontIndirect(&lf);
  CFont* pOld = pDC->SelectObject(&bold);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  rc.OffsetRect(0, g_metrics.charHeight / 2);
  CString text;
  text.Format(kPageFormat, int(pInfo->m_nCurPage), int(pInfo->GetMaxPage()));
  pDC->DrawText(text, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  const CTime now = CTime::GetCurrentTime();
  text.Format("%04i/%02i/%02i-%02i:%02i:%02i", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
              now.GetMinute(), now.GetSecond());
  pDC->DrawText(text, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  pDC->SetBkMode(oldMode);
  pDC->SelectObject(pOld);
  bold.DeleteObject();
}

void CKPGridCtrl::Print() {
  CPrintDialog dialog(FALSE,
                      PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE,
                      this);
  if (dialog.DoModal() != IDOK) return;
  HDC hdc = dialog.GetPrinterDC();
  if (!hdc) {
    AfxMessageBox(kNoPrinter);
    return;
  }
  CDC dc;
  dc.Attach(hdc);
  RunPrintJob(&dc);
  dc.Detach();
  ::DeleteDC(hdc);
}

BOOL CKPGridCtrl::RunPrintJob(CDC* pDC) {
  pDC->m_bPrinting = TRUE;
  CString docName;
  if (!docName.LoadString(kAppTitleString)) docName = AfxGetAppName() ? AfxGetAppName() : "";
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = docName;
  bool ok = pDC->StartDoc(&info) > 0;
  CPrintInfo printInfo;
  printInfo.m_rectDraw.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  // Without data rows the metrics leave no pages.
  printInfo.SetMinPage(1);
  printInfo.SetMaxPage(0);
  PreparePrintMetrics(pDC, &printInfo);
  for (UINT page = printInfo.GetMinPage(); ok && page <= printInfo.GetMaxPage(); ++page) {
    pDC->StartPage();
    printInfo.m_nCurPage = page;
    PrintPage(pDC, &printInfo);
    ok = pDC->EndPage() > 0;
  }
  EndPrinting(pDC, &printInfo);
  if (ok) pDC->EndDoc();
  else pDC->AbortDoc();
  return ok;
}

// The report grids keep the grid-line choice in the colour templates they own.
void CKPGridCtrl::SaveGridSetting(LPCSTR) {}
