// CBufferedDC: a device context that paints into an off-screen bitmap covering one rectangle of a
// target device context (its clip box when the rectangle is empty), in the target's coordinates,
// and copies the bitmap back in one step when it is destroyed, so that what it paints does not
// flicker. The bitmap starts as a copy of what the target shows, so transparent drawing keeps the
// background. A printing target (and an empty rectangle) is drawn into directly: the buffered
// context then shares the target's handles.
#pragma once

#include "platform/platform.h"

class CBufferedDC : public CDC {
 public:
  // What the bitmap starts with: a copy of the target, or nothing for a painter that covers
  // the whole rectangle before it draws anything else (a copy it would paint over at once
  // costs two passes over the bitmap).
  enum Start { kCopyTarget, kPaintedOver };
  explicit CBufferedDC(CDC* pTarget, Start start = kCopyTarget);
  CBufferedDC(HDC hTarget, const RECT& rc);
  ~CBufferedDC() override;
  CBufferedDC(const CBufferedDC&) = delete;
  CBufferedDC& operator=(const CBufferedDC&) = delete;

  const RECT& GetRect() const { return m_rect; }
  // False when drawing goes straight to the target (printing, or nothing to cover).
  BOOL IsMemoryDC() const { return m_bMemDC; }

 private:
  void Init(const RECT& rc, bool bPrinting, Start start = kCopyTarget);

  CBitmap m_bitmap;
  HGDIOBJ m_hOldBitmap = nullptr;
  HDC m_hTarget;
  CRect m_rect;
  BOOL m_bMemDC = FALSE;
};

// Selectors: each selects one object into a device context and restores the previous one
// (and deletes what it created) when it goes out of scope.
class CGdiSelector {
 public:
  CGdiSelector(HDC hdc, HGDIOBJ hObject, bool bOwned) : m_hdc(hdc), m_hObject(hObject), m_bOwned(bOwned) {
    m_hOld = SelectObject(hdc, hObject);
  }
  ~CGdiSelector() {
    SelectObject(m_hdc, m_hOld);
    if (m_bOwned) DeleteObject(m_hObject);
  }
  CGdiSelector(const CGdiSelector&) = delete;
  CGdiSelector& operator=(const CGdiSelector&) = delete;

 private:
  HDC m_hdc;
  HGDIOBJ m_hObject;
  HGDIOBJ m_hOld;
  bool m_bOwned;
};

// A solid pen of the colour.
class CPenSelector : public CGdiSelector {
 public:
  CPenSelector(HDC hdc, COLORREF cr, int nWidth = 1) : CGdiSelector(hdc, CreatePen(PS_SOLID, nWidth, cr), true) {}
};

// A solid brush of the colour, or the null brush for (COLORREF)-1.
class CBrushSelector : public CGdiSelector {
 public:
  CBrushSelector(HDC hdc, COLORREF cr)
      : CGdiSelector(hdc, cr == COLORREF(-1) ? GetStockObject(NULL_BRUSH) : HGDIOBJ(CreateSolidBrush(cr)),
                     cr != COLORREF(-1)) {}
};

// The current font of the device context in bold or normal weight.
class CFontSelector : public CGdiSelector {
 public:
  CFontSelector(HDC hdc, bool bBold) : CGdiSelector(hdc, MakeFont(hdc, bBold), true) {}

 private:
  static HGDIOBJ MakeFont(HDC hdc, bool bBold) {
    LOGFONTA lf{};
    GetObject(GetCurrentObject(hdc, OBJ_FONT), sizeof lf, &lf);
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    return CreateFontIndirect(&lf);
  }
};

// A stock object, with the text colour set too when one is given (restored with the object).
class CStockSelector : public CGdiSelector {
 public:
  CStockSelector(HDC hdc, int nStock, COLORREF crText = COLORREF(-1))
      : CGdiSelector(hdc, GetStockObject(nStock), false), m_hdc(hdc), m_bText(crText != COLORREF(-1)) {
    if (m_bText) m_crOld = SetTextColor(hdc, crText);
  }
  ~CStockSelector() {
    if (m_bText) SetTextColor(m_hdc, m_crOld);
  }

 private:
  HDC m_hdc;
  bool m_bText;
  COLORREF m_crOld = 0;
};
