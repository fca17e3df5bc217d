/*
 * Draws on a device context and, while it prints, swaps pens, brushes and colours for fixed black
 * or white ones. Colours are replaced by constants, but pens and brushes need the two shared GDI
 * objects that CreateChartDCSubstitutes makes; until then the caller's own go through unchanged.
 * The colour mode starts at 1, so a printing DC needs SetColorMode(0) to become black and white.
 * Separately, two shared option bytes are read and written by command number through one table.
 */
#include "platform/platform.h"
#include "chartlib/display/ChartDC.h"

#include "chartlib/views/ViewObject.h"
#include "platform/afx/wnd/GdiObjects.h"

namespace {

const COLORREF kSubstituteBack = RGB(255, 255, 255);
const COLORREF kSubstituteFore = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

CPen* g_pSubstitutePen = nullptr;
CBrush* g_pSubstituteBrush = nullptr;

// Hatched and pattern brushes do not match, whatever their colour.
BOOL IsBrushColour(CBrush* pBrush, COLORREF cr) {
  LOGBRUSH lb{};
  return pBrush && pBrush->GetSafeHandle() && pBrush->GetLogBrush(&lb) && lb.lbStyle == BS_SOLID && lb.lbColor == cr;
}

BOOL IsPenColour(CPen* pPen, COLORREF cr) {
  LOGPEN lp{};
  return pPen && pPen->GetSafeHandle() && pPen->GetLogPen(&lp) && lp.lopnColor == cr;
}

BYTE g_panelOptions[2] = {0, 0};

// The byte and bit of a panel display option, or false for a command without one.
bool OptionBit(UINT nCommand, int* pByte, BYTE* pBit) {
  struct Entry {
    UINT nCommand;
    int nByte;
    BYTE cBit;
  };
  static const Entry kEntries[] = {
      {40001, 0, 0x01}, {40002, 0, 0x02}, {40003, 0, 0x04}, {40004, 0, 0x08}, {40030, 0, 0x10}, {40005, 0, 0x20},
      {40006, 0, 0x40}, {40007, 0, 0x80}, {40008, 1, 0x01}, {40032, 1, 0x02}, {40034, 1, 0x04}, {40031, 1, 0x08},
  };
  // Finds 40030, for example, at byte 0, bit 0x10: the bits do not follow the order of the command
  // numbers.
  for (const Entry& e : kEntries) {
    if (e.nCommand == nCommand) {
      *pByte = e.nByte;
      *pBit = e.cBit;
      return true;
    }
  }
  return false;
}

}  // namespace

CChartDC::CChartDC() : m_bOwnsDC(1) {}

// Copies the printing flag because the substitutions depend on it. The colour mode is not taken
// over, and a null DC leaves the handles empty.
CChartDC::CChartDC(CDC* pDC) : m_bOwnsDC(0) {
  if (pDC) {
    m_hDC = pDC->m_hDC;
    m_hAttribDC = pDC->m_hAttribDC;
    m_bPrinting = pDC->IsPrinting();
  }
}

CChartDC::~CChartDC() {
  if (!m_bOwnsDC) {
    // Cleared before the base destructor runs, so that it finds no borrowed handle to delete.
    m_hDC = m_hAttribDC = nullptr;
  } else if (m_hDC) {
    ::DeleteDC(Detach());
  }
}

COLORREF CChartDC::SetBkColor(COLORREF crColor) {
  return CDC::SetBkColor(IsMonochromePrinting() ? kSubstituteBack : crColor);
}

COLORREF CChartDC::SetTextColor(COLORREF crColor) {
  if (IsPrinting() && (m_nColorMode == 0 || crColor == kWhite)) crColor = kSubstituteFore;
  return CDC::SetTextColor(crColor);
}

CPen* CChartDC::SelectPen(CPen* pPen) {
  // The substitute is solid and one pixel wide, so the given pen's style and width are lost with
  // its colour. In black and white even a null pen selects it.
  if (IsPrinting() && g_pSubstitutePen && (m_nColorMode == 0 || IsPenColour(pPen, kWhite)))
    return CDC::SelectObject(g_pSubstitutePen);
  return CDC::SelectObject(pPen);
}

CBrush* CChartDC::SubstituteBrush(CBrush* pBrush) const {
  // A null brush stays null, which makes FillRect draw nothing.
  if (!g_pSubstituteBrush || !pBrush) return pBrush;
  if (IsMonochromePrinting() || (IsPrinting() && IsBrushColour(pBrush, kBlack))) return g_pSubstituteBrush;
  return pBrush;
}

CBrush* CChartDC::SelectBrush(CBrush* pBrush) { return CDC::SelectObject(SubstituteBrush(pBrush)); }

void CChartDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
  CBrush* pUse = SubstituteBrush(pBrush);
  if (pUse && lpRect) CDC::FillRect(lpRect, pUse);
}

void CChartDC::FillSolidRect(LPCRECT lpRect, COLORREF crColor) {
  if (IsMonochromePrinting() || (IsPrinting() && crColor == kBlack)) crColor = kSubstituteBack;
  if (lpRect) CDC::FillSolidRect(lpRect, crColor);
}

BOOL CChartDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
  // Tests just for black and white, so a colour print keeps even a black brush here.
  if (IsMonochromePrinting() && g_pSubstituteBrush) pBrush = g_pSubstituteBrush;
  return pRgn && pBrush ? CDC::FillRgn(pRgn, pBrush) : FALSE;
}

HGDIOBJ CChartDC::SelectGdiObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }

void CreateChartDCSubstitutes() {
  if (!g_pSubstituteBrush) {
    g_pSubstituteBrush = new CBrush;
    g_pSubstituteBrush->CreateSolidBrush(kSubstituteBack);
  }
  if (!g_pSubstitutePen) {
    g_pSubstitutePen = new CPen;
    g_pSubstitutePen->CreatePen(PS_SOLID, 1, kSubstituteFore);
  }
}

// The pointers go back to null so that drawing falls back to the caller's objects. No DC may still
// have a substitute selected.
void DestroyChartDCSubstitutes() {
  delete g_pSubstituteBrush;
  g_pSubstituteBrush = nullptr;
  delete g_pSubstitutePen;
  g_pSubstitutePen = nullptr;
}

CPen* GetChartDCSubstitutePen() { return g_pSubstitutePen; }
CBrush* GetChartDCSubstituteBrush() { return g_pSubstituteBrush; }

BYTE* GetPanelDisplayOptionBytes() { return g_panelOptions; }

int GetDisplayOptionState(UINT nCommand, CViewObject* pView) {
  // Tested before the table, so such a view gets 1 even for a command without an option.
  if (pView && pView->TestHostStyle(0x800000)) return 1;
  int nByte;
  BYTE cBit;
  if (!OptionBit(nCommand, &nByte, &cBit)) return 0;
  return (g_panelOptions[nByte] & cBit) ? -1 : 0;
}

void SetDisplayOption(UINT nCommand, int nValue, CViewObject*) {
  int nByte;
  BYTE cBit;
  if (!OptionBit(nCommand, &nByte, &cBit)) return;
  // Bit 0 alone counts: the -1 that GetDisplayOptionState gives for "on" sets the option again,
  // while 2 clears it.
  if (nValue & 1)
    g_panelOptions[nByte] |= cBit;
  else
    g_panelOptions[nByte] &= (BYTE)~cBit;
}
