// The page view's painting through an off-screen picture, its pictures for the clipboard
// and for .bmp files, and its printing and print preview.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/views/KPBaseView.h"
#include "app/mainframe/MainFrame.h"
#include "chartlib/display/ChartDC.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/objects/KPDrawObj.h"
#include "controls/periphery/PrintPageSetup.h"
#include "controls/periphery/QevNewsPreView.h"
#include "controls/periphery/QevPrintWnd.h"
#include "core/files/DibFile.h"
#include "formula/values/FontItem.h"
#include "frames/DataSideServices.h"
#include "frames/KPChildFrame.h"
#include "platform/afx/AfxRes.h"

namespace {

// Catalogue fonts of the printed page.
constexpr short kPrintTitleFont = 2016;
// The catalogue number that PrintFooter passes to MakePrintFont; without such an entry the footer
// falls back to the system font.
constexpr short kPrintFooterFont = 2017;
// The text whose extent gives the printer's character size.
const char kPrintSample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
// OnBeginPrinting uses this both as the count of characters to measure and as the divisor for
// their average width, so the two must stay the same number.
constexpr int kPrintSampleLength = 52;

// The returned font still belongs to the catalogue: callers may select it or copy its LOGFONT but
// must not delete it. A missing catalogue, entry, font or font handle gives nullptr, which each
// caller tests for.
CFont* CataloguePrintFont(short nId) {
  CPublicData* pData = GetPublicData();
  FontItem* pItem = pData ? pData->FindListEntry(nId) : nullptr;
  return pItem && pItem->font && pItem->font->GetSafeHandle() ? pItem->font : nullptr;
}

// A font made from a catalogue print font, optionally bold; the system font without one.
BOOL MakePrintFont(CFont& font, short nId, BOOL bBold) {
  // Only this copied description is changed, so asking for bold leaves the shared catalogue font
  // as it was.
  LOGFONT lf{};
  if (CFont* pFont = CataloguePrintFont(nId)) {
    pFont->GetLogFont(&lf);
  } else {
    ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
  }
  if (bBold) lf.lfWeight = FW_BOLD;
  // The caller owns the new font and must select it out of its DC before the CFont goes out of
  // scope.
  return font.CreateFontIndirect(&lf);
}

// The selected objects' marks are drawn on screen only.
void DrawSelectionMarks(CKPBase* pObject, CDC* pDC, const CRect* pClip) {
  if (CKPDrawObj* pDrawn = dynamic_cast<CKPDrawObj*>(pObject)) pDrawn->DrawHandles(pDC, 1, pClip);
}

}  // namespace

// Divides the printer's resolution when OnDraw sets up its memory picture, so a larger factor
// gives smaller output. Only widths of exactly 800 and 640 have their own values; 1024, for
// example, gets 3.0.
double CKPBaseView::PrintScaleFactor(int nScreenWidth) {
  if (nScreenWidth == 800) return 2.4;
  if (nScreenWidth == 640) return 1.8;
  return 3.0;
}

BOOL CKPBaseView::GetLogicalClientRect(CRect* pRect) { return pRect && GetClientArea(pRect); }

// Draws in list order, so a later object covers an earlier one, and its marks go on right after it
// and may be covered by the next. Marks need an active view and a DC that is not printing.
// WriteViewBitmap and OnPrint call this directly, without the overlay layers.
void CKPBaseView::DrawObjects(CDC* pDC, CRect* pClip) {
  const BOOL bMarks = m_bActive && !pDC->IsPrinting();
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) {
    auto* pObject = static_cast<CKPBase*>(m_ObjectList.GetNext(pos));
    if (!pObject || !pObject->IsVisible()) continue;
    // Chart objects draw themselves, bottom to top; the paint hook serves the splitters.
    if (auto* pDrawn = dynamic_cast<CKPDrawObj*>(pObject)) pDrawn->Draw(pDC, 0);
    pObject->PaintTo(pDC);
    if (bMarks && IsObjectSelected(pObject)) DrawSelectionMarks(pObject, pDC, pClip);
  }
}

// The order is the stacking order: each layer paints over the ones before it. The caller's
// background mode is put back at the end, since transparent text is wanted for the layers only.
void CKPBaseView::DrawLayers(CDC* pDC, CRect rcClient) {
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  DrawBackground(pDC, nullptr);
  DrawUnderObjects(pDC);
  DrawObjects(pDC, &rcClient);
  DrawOverObjects(pDC, rcClient);
  DrawOverlay(pDC, rcClient);
  pDC->SetBkMode(nOldMode);
}

// On screen the picture is composed in a memory bitmap and copied in one step, which avoids
// flicker. A printing DC instead gets a half-size picture that is inverted and stretched. If the
// memory DC or bitmap can't be made, the layers are drawn straight onto the target.
void CKPBaseView::OnDraw(CDC* pDC) {
  if (!pDC) return;
  CChartDC dcTarget(pDC);
  CChartDC dcMemory;
  auto* pBitmap = new CBitmap;
  CRect rcClip;
  pDC->GetClipBox(&rcClip);
  CRect rcClient;
  GetLogicalClientRect(&rcClient);
  CRect rcVisible;
  // Nothing of the client area needs painting, so the unused bitmap object is freed and the kept
  // picture stays as it is.
  if (!rcVisible.IntersectRect(&rcClip, &rcClient)) {
    delete pBitmap;
    return;
  }
  // A margin of 5 units keeps the edges of thick lines and marks whole.
  CRect rcBox = rcClip;
  rcBox.InflateRect(5, 5);
  CRect rcDevice = rcBox;
  pDC->LPtoDP(&rcDevice);
  // A mapping whose y axis points up would give a negative height after LPtoDP; the bitmap size
  // below needs positive extents.
  rcDevice.NormalizeRect();

  CDC* pDraw = &dcTarget;
  CBitmap* pOldBitmap = nullptr;
  BOOL bMemory = FALSE;
  CRect rcArea;  // the printed picture, in memory pixels
  const BOOL bPrinting = pDC->IsPrinting();
  if (!bPrinting) {
    if (dcMemory.CreateCompatibleDC(pDC) &&
        pBitmap->CreateCompatibleBitmap(pDC, rcDevice.Width(), rcDevice.Height())) {
      OnPrepareDC(&dcMemory, nullptr);
      // Moves the box's corner to the bitmap's first pixel: with rcDevice.left at 40, what would
      // land at device x 40 on screen lands at x 0 here. The final BitBlt adds the same offset
      // back.
      dcMemory.OffsetViewportOrg(-rcDevice.left, -rcDevice.top);
      pOldBitmap = dcMemory.SelectObject(pBitmap);
      dcMemory.SetBrushOrg(rcDevice.left % 8, rcDevice.top % 8);
      dcMemory.IntersectClipRect(&rcBox);
      pDraw = &dcMemory;
      bMemory = TRUE;
    }
  } else {
    CWindowDC dcDesktop(CWnd::GetDesktopWindow());
    if (dcMemory.CreateCompatibleDC(&dcDesktop)) {
      const double dFactor = PrintScaleFactor(::GetSystemMetrics(SM_CXSCREEN));
      // Half the printer's pixels in each direction, so a page of 4800 by 6600 needs a bitmap of
      // 2400 by 3300, a quarter of the memory. The StretchBlt at the end doubles it again.
      rcArea.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES) / 2, pDC->GetDeviceCaps(VERTRES) / 2);
      auto setMapping = [&] {
        dcMemory.SetMapMode(MM_ANISOTROPIC);
        dcMemory.SetWindowExt(100, 100);
        // At 600 dpi and a factor of 2.4 this gives 250 pixels for 100 logical units, which become
        // 500 printer pixels after the doubling.
        dcMemory.SetViewportExt(int(pDC->GetDeviceCaps(LOGPIXELSX) / dFactor),
                                int(pDC->GetDeviceCaps(LOGPIXELSY) / dFactor));
      };
      setMapping();
      if (pBitmap->CreateCompatibleBitmap(&dcDesktop, rcArea.Width(), rcArea.Height())) {
        setMapping();
        pOldBitmap = dcMemory.SelectObject(pBitmap);
        // The layers are laid out for the whole page picture instead of the window, so its pixel
        // rectangle is turned into logical units under the mapping just set.
        rcClient = rcArea;
        dcMemory.DPtoLP(&rcClient);
        CRgn rgn;
        rgn.CreateRectRgnIndirect(&rcArea);
        dcMemory.SelectClipRgn(&rgn);
        // Makes IsPrinting true for the memory DC as well; otherwise DrawObjects would put the
        // selection marks into the printed picture.
        dcMemory.m_bPrinting = TRUE;
        pDraw = &dcMemory;
        bMemory = TRUE;
      }
    }
  }

  DrawLayers(pDraw, rcClient);

  // The layers have already gone straight to the target, so there is nothing to copy or keep.
  if (!bMemory) {
    delete pBitmap;
    return;
  }
  // The copies below count in device pixels, so both DCs drop their mapping and origins first. The
  // caller's DC is left in MM_TEXT afterwards.
  for (CDC* pReset : {static_cast<CDC*>(&dcMemory), pDC}) {
    pReset->SetMapMode(MM_TEXT);
    pReset->SetViewportOrg(0, 0);
    pReset->SetWindowOrg(0, 0);
  }
  if (!bPrinting) {
    pDC->BitBlt(rcDevice.left, rcDevice.top, rcDevice.Width(), rcDevice.Height(), &dcMemory, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before the DC is deleted, because it lives on as the kept
    // picture.
    dcMemory.SelectObject(pOldBitmap);
    dcMemory.DeleteDC();
    // The view owns the last screen picture: the previous one is freed just before the new one
    // replaces it.
    delete m_pKeptPicture;
    m_pKeptPicture = pBitmap;
    return;
  }
  // Turns every colour into its complement, so black becomes white and white becomes black on
  // paper.
  dcMemory.PatBlt(0, 0, rcArea.Width(), rcArea.Height(), DSTINVERT);
  CDC dcPrinter;
  CBitmap bmPrinter;
  // The memory picture has the desktop's colour format, so it first goes through a bitmap that is
  // compatible with the printer.
  if (dcPrinter.CreateCompatibleDC(pDC) && bmPrinter.CreateCompatibleBitmap(pDC, rcArea.Width(), rcArea.Height())) {
    CBitmap* pOld = dcPrinter.SelectObject(&bmPrinter);
    dcPrinter.BitBlt(0, 0, rcArea.Width(), rcArea.Height(), &dcMemory, 0, 0, SRCCOPY);
    PrintPageSetup* pSetup = GetPrintPageSetup();
    // A negative window origin moves the output inwards: with a left margin of 100, logical x 0
    // falls on printer pixel 100.
    pDC->SetWindowOrg(-pSetup->left, -GetPrintTopMargin());
    pDC->StretchBlt(0, 0, 2 * rcArea.Width(), 2 * rcArea.Height(), &dcPrinter, 0, 0, rcArea.Width(), rcArea.Height(),
                    SRCCOPY);
    dcPrinter.SelectObject(pOld);
  }
  dcMemory.SelectObject(pOldBitmap);
  delete pBitmap;
}

// Makes its own bitmap handle inside pBitmap, so the caller passes an empty CBitmap and owns the
// result. The picture includes the margin: with a one-to-one mapping and a client area of 800 by
// 600 at the origin it measures 810 by 610. A live pWnd also gets a copy on its surface.
BOOL CKPBaseView::DrawIntoBitmap(CBitmap* pBitmap, CWnd* pWnd) {
  if (!pBitmap || !m_hWnd) return FALSE;
  CClientDC dc(this);
  OnPrepareDC(&dc, nullptr);
  CRect rcClient;
  GetLogicalClientRect(&rcClient);
  CRect rcBox = rcClient;
  rcBox.InflateRect(5, 5);
  CRect rcDevice = rcBox;
  dc.LPtoDP(&rcDevice);
  rcDevice.NormalizeRect();
  CChartDC dcMemory;
  if (!dcMemory.CreateCompatibleDC(&dc) || !pBitmap->CreateCompatibleBitmap(&dc, rcDevice.Width(), rcDevice.Height()))
    return FALSE;
  OnPrepareDC(&dcMemory, nullptr);
  dcMemory.OffsetViewportOrg(-rcDevice.left, -rcDevice.top);
  CBitmap* pOld = dcMemory.SelectObject(pBitmap);
  dcMemory.SetBrushOrg(rcDevice.left % 8, rcDevice.top % 8);
  DrawLayers(&dcMemory, rcClient);
  dcMemory.SetMapMode(MM_TEXT);
  dcMemory.SetViewportOrg(0, 0);
  if (pWnd && ::IsWindow(pWnd->GetSafeHwnd())) {
    CClientDC dcWindow(pWnd);
    dcWindow.BitBlt(rcDevice.left, rcDevice.top, rcDevice.Width(), rcDevice.Height(), &dcMemory, 0, 0, SRCCOPY);
  }
  // The caller can only select or use the bitmap freely once this DC has let go of it.
  dcMemory.SelectObject(pOld);
  return TRUE;
}

// Unlike DrawIntoBitmap this leaves out the margin, the layer over the objects and the overlay.
// The second argument has no name here, so the options given to SaveAsBitmap change nothing.
BOOL CKPBaseView::WriteViewBitmap(CString strPath, int) {
  if (!m_hWnd) return FALSE;
  CClientDC dc(this);
  CDC dcMemory;
  if (!dcMemory.CreateCompatibleDC(&dc)) return FALSE;
  CRect rcClient;
  GetClientRect(&rcClient);
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&dc, rcClient.Width(), rcClient.Height())) return FALSE;
  OnPrepareDC(&dcMemory, nullptr);
  CBitmap* pOld = dcMemory.SelectObject(&bitmap);
  CRect rcLogical;
  GetLogicalClientRect(&rcLogical);
  CRect rcBox;
  // Read only after the bitmap is selected: a fresh memory DC has a surface of one pixel, and its
  // clip box would be just that.
  dcMemory.GetClipBox(&rcBox);
  DrawBackground(&dcMemory, &rcBox);
  DrawUnderObjects(&dcMemory);
  DrawObjects(&dcMemory, &rcLogical);
  dcMemory.SelectObject(pOld);
  // The displays are true-colour: the picture needs no palette of its own.
  HGLOBAL hDib = CreateDibFromBitmap(HBITMAP(bitmap.GetSafeHandle()), BI_RGB, nullptr);
  if (!hDib) return FALSE;
  // The answer tells whether the file is there: a picture that could not be written is a
  // failure for the caller that reports it.
  const BOOL bWritten = SaveDibFile(strPath, hDib);
  ::GlobalFree(hDib);
  return bWritten;
}

BOOL CKPBaseView::SaveAsBitmap(CString strPath, int nOptions) { return WriteViewBitmap(strPath, nOptions); }

// ---- Printing ----

void CKPBaseView::OnFilePrint() { CScrollView::OnFilePrint(); }

BOOL CKPBaseView::OnPreparePrinting(CPrintInfo* pInfo) { return PreparePrinting(pInfo); }

// Preview and direct printing use a printer DC that is already there, then the default printer,
// and show the dialog only when there are no defaults. Ordinary printing always shows it. FALSE
// stops the job.
BOOL CKPBaseView::PreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo || !pInfo->m_pPD) return FALSE;
  PRINTDLG& pd = pInfo->m_pPD->m_pd;
  // A page view prints on one page; a range left open would print page after page of
  // whatever does not print itself (a shown table's grid) until the range ran out.
  pInfo->SetMaxPage(1);
  pd.nFromPage = WORD(pInfo->GetMinPage());
  pd.nToPage = WORD(pInfo->GetMaxPage());
  if (pInfo->m_bPreview || pInfo->m_bDirect) {
    if (!pd.hDC && !pInfo->m_pPD->GetDefaults() && pInfo->m_pPD->DoModal() != IDOK) return FALSE;
    if (!pd.hDC) pInfo->m_pPD->CreatePrinterDC();
  } else if (pInfo->m_pPD->DoModal() != IDOK) {
    return FALSE;  // the user cancelled
  }
  // Both ways end in this check, because a confirmed dialog or found defaults still don't
  // guarantee that the printer could be opened.
  if (!pd.hDC) {
    AfxMessageBox("\xD6\xB8\xB6\xA8\xB5\xC4\xB4\xF2\xD3\xA1\xBB\xFA\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xA3\xAC\xC7\xEB\xBC\xEC"
                  "\xB2\xE9\xB4\xF2\xD3\xA1\xBB\xFA\xB0\xB2\xD7\xB0\xCA\xC7\xB7\xF1\xD5\xFD\xC8\xB7\xA3\xA1");  // 指定的打印机不能打开，请检查打印机安装是否正确！
    return FALSE;
  }
  pInfo->m_strPageDesc.LoadString(61508);
  return TRUE;
}

// Measures the title font and the page for the whole print run. MFC fills m_rectDraw only after
// its own call of this method, so OnPrint calls it again to get an extent that fits the page.
void CKPBaseView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC) return;
  CFont* pOld = nullptr;
  if (CFont* pFont = CataloguePrintFont(kPrintTitleFont)) pOld = pDC->SelectObject(pFont);
  const CSize extent = pDC->GetTextExtent(kPrintSample, kPrintSampleLength);
  if (pOld) pDC->SelectObject(pOld);
  m_nPrintCharHeight = extent.cy;
  m_nPrintCharWidth = extent.cx / kPrintSampleLength;
  m_sizePrinterRes = CSize(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  const int nDrawWidth = pInfo ? pInfo->m_rectDraw.Width() : 0;
  m_sizePrintExtent.cx = nDrawWidth + 8 * m_nPrintCharWidth;
  // Keeps the page's proportions so that both directions scale alike: an extent of 4960 on a
  // printer of 4800 by 6600 gives 4960 * 6600 / 4800 = 6820. A printer width of zero gives 0,
  // which SetPrintMapping replaces with 1.
  m_sizePrintExtent.cy = m_sizePrinterRes.cx ? int(std::llround(double(m_sizePrintExtent.cx) * m_sizePrinterRes.cy / m_sizePrinterRes.cx)) : 0;
  if (pInfo) {
    pInfo->SetMaxPage(1);
    pInfo->m_nCurPage = 1;
  }
}

// Fits the print extent onto the printer's full resolution. The mode must come first, since GDI
// ignores extents under MM_TEXT. The window origin is left to the caller.
void CKPBaseView::SetPrintMapping(CDC* pDC) {
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetWindowExt(m_sizePrintExtent.cx ? m_sizePrintExtent.cx : 1, m_sizePrintExtent.cy ? m_sizePrintExtent.cy : 1);
  pDC->SetViewportExt(m_sizePrinterRes);
}

// Prints header, objects and footer in turn, each under its own window origin, so that each part
// draws from its own zero point. The parts receive their rectangle through pInfo->m_rectDraw.
void CKPBaseView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo) return;
  OnBeginPrinting(pDC, pInfo);
  CFont* pOldFont = nullptr;
  if (CFont* pFont = CataloguePrintFont(kPrintTitleFont)) pOldFont = pDC->SelectObject(pFont);
  const CRect rcDraw = pInfo->m_rectDraw;
  const int nLeft = GetPrintPageSetup()->left;
  const int nTop = GetPrintTopMargin();
  const int cw = m_nPrintCharWidth, ch = m_nPrintCharHeight;

  SetPrintMapping(pDC);
  // Logical x 0 falls left margin plus four characters into the page: margin 100 and character
  // width 20 give an origin of -180.
  pDC->SetWindowOrg(-nLeft - 4 * cw, 0);
  const CRect rcHeader(0, nTop, m_sizePrintExtent.cx - 4 * cw, nTop + 2 * ch);
  pInfo->m_rectDraw = rcHeader;
  PrintHeader(pDC, pInfo);
  pDC->SetWindowOrg(-nLeft - 4 * cw, -rcHeader.bottom);
  CRect rcObjects(0, 0, rcDraw.Width() - 2 * nLeft, rcDraw.Height() - 2 * nTop - 2 * ch);
  pInfo->m_rectDraw = rcObjects;
  // The objects keep the places they have on the screen: the view's client area is scaled
  // into the page's room below the header (both directions alike), so that the page prints
  // whole instead of running off the paper's edge.
  CRect rcClient;
  GetClientRect(&rcClient);
  if (rcClient.Width() > 0 && rcClient.Height() > 0 && rcObjects.Width() > 0 && rcObjects.Height() > 0) {
    // The smaller ratio wins so that both directions fit: room of 4600 by 6000 for a client area
    // of 1150 by 800 gives min(4, 7.5) = 4. Dividing the window extent by 4 then makes each client
    // unit four times as large.
    const double dScale = std::min(double(rcObjects.Width()) / rcClient.Width(), double(rcObjects.Height()) / rcClient.Height());
    auto scaled = [dScale](int v) { return int(std::lround(v / dScale)); };
    pDC->SetWindowExt(scaled(m_sizePrintExtent.cx ? m_sizePrintExtent.cx : 1), scaled(m_sizePrintExtent.cy ? m_sizePrintExtent.cy : 1));
    // The origin is counted in window units, so it shrinks with the extent: -180 becomes -45 and
    // still marks the same spot on paper.
    pDC->SetWindowOrg(scaled(-nLeft - 4 * cw), scaled(-rcHeader.bottom));
    rcObjects = rcClient;
    pInfo->m_rectDraw = rcObjects;
  }
  DrawUnderObjects(pDC);
  DrawObjects(pDC, &rcObjects);

  // Undoes the scaling for the objects, so that the footer is measured in print units again.
  SetPrintMapping(pDC);
  // Puts logical y 0 two character heights above the page's lower end.
  pDC->SetWindowOrg(-nLeft - 4 * cw, 2 * ch - m_sizePrintExtent.cy);
  pInfo->m_rectDraw.SetRect(0, 0, m_sizePrintExtent.cx - 4 * cw, 2 * ch);
  PrintFooter(pDC, pInfo);
  pDC->SetWindowOrg(0, 0);
  if (pOldFont) pDC->SelectObject(pOldFont);
  // The caller gets its rectangle back; OnBeginPrinting takes its width from it if the same pInfo
  // is used again.
  pInfo->m_rectDraw = rcDraw;
}

// Expects m_rectDraw to hold the header's rectangle, as OnPrint sets it. A title from the page
// setup takes precedence over the view's own, and the subtitle stands at the right in bold.
void CKPBaseView::PrintHeader(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo) return;
  CRect rc = pInfo->m_rectDraw;
  pDC->SetBkMode(TRANSPARENT);
  CFont font;
  MakePrintFont(font, kPrintTitleFont, FALSE);
  CFont* pOld = pDC->SelectObject(&font);
  const CString& strOwn = GetPrintPageSetup()->title;
  pDC->DrawText(strOwn.IsEmpty() ? GetPrintTitle() : strOwn, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  CFont bold;
  MakePrintFont(bold, kPrintTitleFont, TRUE);
  pDC->SelectObject(&bold);
  pDC->DrawText(GetPrintSubTitle(), &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // Both local fonts are destroyed on return, so the DC must be given its old font before that.
  pDC->SelectObject(pOld);
  // A pen of width 0 stays one device pixel wide whatever the mapping.
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  CPen* pOldPen = pDC->SelectObject(&pen);
  pDC->MoveTo(rc.left, rc.bottom);
  pDC->LineTo(rc.right, rc.bottom);
  pDC->SelectObject(pOldPen);
}

void CKPBaseView::PrintFooter(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo) return;
  CRect rc = pInfo->m_rectDraw;
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  CPen* pOldPen = pDC->SelectObject(&pen);
  pDC->MoveTo(rc.left, rc.top);
  pDC->LineTo(rc.right, rc.top);
  pDC->SelectObject(pOldPen);
  CFont font;
  MakePrintFont(font, kPrintFooterFont, TRUE);
  CFont* pOld = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  // Lowers the text by half a character height to keep it clear of the rule just drawn.
  rc.OffsetRect(0, m_nPrintCharHeight / 2);
  CString strPage;
  strPage.Format("\xB5\xDA %d \xD2\xB3,\xB9\xB2 %d \xD2\xB3", int(pInfo->m_nCurPage), int(pInfo->GetMaxPage()));  // 第 %d 页,共 %d 页
  const UINT nFlags = DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
  pDC->DrawText(strPage, &rc, nFlags);
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  CString strTime;
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024/03.
  strTime.Format("%04i/%02i/%02i-%02i:%02i:%02i", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec);
  pDC->DrawText(strTime, &rc, nFlags | DT_RIGHT);
  pDC->SelectObject(pOld);
}

int CKPBaseView::GetPrintTopMargin() { return GetPrintPageSetup()->top; }

// ---- Print preview ----

void CKPBaseView::OnFilePrintPreview() {
  auto* pState = new CPrintPreviewState;
  // FALSE leaves the state with this method, which has to free it.
  if (!OpenPreviewFrame(this, RUNTIME_CLASS(CQevNewsPreView), pState)) {
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE);  // "命令失败。"
    delete pState;
  }
}

// Shows the preview that is already open or builds a new frame and view. The state is handed over
// only after the view has been created, so the failures before that return FALSE and leave it with
// the caller.
BOOL CKPBaseView::OpenPreviewFrame(CView* pPrintView, CRuntimeClass* pPreviewClass, CPrintPreviewState* pState) {
  if (m_pPreviewFrame) {
    if (::IsWindow(m_pPreviewFrame->GetSafeHwnd())) {
      m_pPreviewFrame->ShowWindow(SW_SHOWNORMAL);
      return TRUE;
    }
    m_pPreviewFrame = nullptr;  // a stale pointer
  }
  // The check makes the static_cast of the created object below valid.
  if (!pPreviewClass || !pPreviewClass->IsDerivedFrom(RUNTIME_CLASS(CPreviewView))) return FALSE;
  CWnd* pParent = GetActiveChildFrame();
  if (!pParent) pParent = AfxGetMainWnd();
  // The frame is given the address of m_pPreviewFrame as well as the view to be printed.
  auto* pFrame = new CQevPrintWnd(pParent, &m_pPreviewFrame, pPrintView);
  m_pPreviewFrame = pFrame;
  CString strTitle;
  strTitle.LoadString(0xE000);
  // The frame has no menu or icon of its own: it is made with the preview frame's style.
  if (!pFrame->Create(nullptr, strTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE | FWS_ADDTOTITLE, CFrameWnd::rectDefault,
                      pParent)) {
    m_pPreviewFrame = nullptr;
    delete pFrame;
    return FALSE;
  }

  CCreateContext context;
  context.m_pCurrentFrame = pFrame;
  context.m_pCurrentDoc = GetViewDocument();
  context.m_pLastView = this;
  auto* pPreview = static_cast<CPreviewView*>(pPreviewClass->CreateObject());
  if (!pPreview) {
    pFrame->DestroyWindow();
    return FALSE;
  }
  if (auto* pNews = DYNAMIC_DOWNCAST(CQevNewsPreView, pPreview)) pNews->EnableMarginEdits(!IsKindOfClassName(this, "CViewInfo"));
  if (!pPreview->Create(nullptr, nullptr, 0x50800000, CRect(0, 0, 0, 0), pFrame, AFX_IDW_PANE_FIRST, &context)) {
    // The preview view went with its window; the caller keeps the state.
    pFrame->DestroyWindow();
    return FALSE;
  }
  pPreview->m_pPreviewState = pState;
  if (!pPreview->SetPrintView(pPrintView)) {
    pFrame->DestroyWindow();
    return TRUE;  // the preview closed itself; the state went with it
  }
  pFrame->SetActiveView(pPreview);
  pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE, TRUE);
  // The view was created with an empty rectangle; as the frame's first pane it gets its size here,
  // before the frame is shown.
  pFrame->RecalcLayout();
  pFrame->ShowWindow(SW_SHOW);
  pFrame->UpdateWindow();
  return TRUE;
}
