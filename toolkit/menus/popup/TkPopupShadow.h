// CTkPopupShadow: the drop shadow a popup casts to the right and below. It darkens the pixels
// beside the popup directly on the target: a per-pixel gradient on true-colour screens, a
// dotted halftone at 8 bits per pixel or less. The finished strips can be kept, so that later
// paints of the same showing only copy them back. Where the popup joins another rectangle (the
// button or item it drops from) the strips and corners follow the joint rules in the .cpp.
#pragma once

#include "platform/platform.h"

class CTkPopupShadow {
 public:
  enum { keepStrips = 0x01, useColor = 0x02 };

  CTkPopupShadow() = default;
  CTkPopupShadow(const CTkPopupShadow&) = delete;
  CTkPopupShadow& operator=(const CTkPopupShadow&) = delete;
  ~CTkPopupShadow() { Destroy(); }

  // Shadows `rect` (coordinates of dc); rcOwn and rcOther are the shadowed rectangle and the
  // one joined to it on the screen (rcOwn empty: no joint handling). True when the shadow is
  // on the target (a size of 0 draws nothing and is a success).
  bool Paint(CDC& dc, const CRect& rect, const CRect& rcOwn, const CRect& rcOther, UINT nSize, int nDarkest = 70,
             int nLightest = 100, bool bKeepStrips = true, bool bUseColor = true);
  // Copies the kept strips back; false when there are none.
  bool Restore(CDC& dc);
  void Destroy();

  // The gradient on the pixels of (w + s) x (h + s) rows from the top (pixel (x, y) at
  // pBits[y * (w + s) + x]), the shadowed rectangle at the top left; clrTint -1 darkens plainly.
  static void ShadePixels(DWORD* pBits, int w, int h, int s, int nDarkest, int nLightest, COLORREF clrTint,
                          const CRect& rcOwn, const CRect& rcOther);

  CBitmap m_bmpRight;
  CBitmap m_bmpBottom;
  DWORD* m_pBits = nullptr;
  CRect m_rect{0, 0, 0, 0};
  CRect m_rcOwn{0, 0, 0, 0};
  CRect m_rcOther{0, 0, 0, 0};
  UINT m_nSize = 0;
  int m_nDarkest = 70;
  int m_nLightest = 100;
  BYTE m_nFlags = 0;

 private:
  bool PaintHalftone(CDC& dc);
  bool PaintGradient(CDC& dc);
  void KeepStrips(CDC& dc);
};
