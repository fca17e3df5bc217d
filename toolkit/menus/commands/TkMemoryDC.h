// CTkMemoryDC: the off-screen device context of toolkit painting. It covers an area of a
// target context with a bitmap of its own, lets the caller draw there in the target's logical
// coordinates and copies the result back in one blit, so that nothing flickers.
#pragma once

#include "platform/platform.h"

class CTkMemoryDC : public CDC {
 public:
  enum {
    useBitmap = 0x01,       // draw into a bitmap (not for a printing target)
    fillBackground = 0x02,  // start with the target's background colour
    monochrome = 0x04,      // a one-bit bitmap
    dibSection = 0x08,      // a bottom-up 32-bit DIB section whose pixels are kept
    deviceCoords = 0x10,    // no mapping mode or origin taken over from the target
    copyTarget = 0x20,      // start with a copy of the target's pixels
  };

  // The area is the target's clip box when none is given.
  CTkMemoryDC(CDC* pTarget, const RECT* pRect = nullptr, DWORD dwFlags = useBitmap | fillBackground);
  ~CTkMemoryDC() override;

  // Copies the bitmap back to the target (bCopyBack) and lets go of the target.
  void Release(bool bCopyBack = true);

  // True while drawing goes to the bitmap.
  bool IsActive() const { return m_bActive; }
  // The pixels of a DIB section bitmap, else null.
  DWORD* GetBits() const { return m_pBits; }
  const CRect& GetRect() const { return m_rect; }

  // A bottom-up 32-bit DIB section of cx x cy and its pixels (null on failure).
  static HBITMAP CreateDib32(int cx, int cy, DWORD** ppBits, HDC hDC = nullptr);

 private:
  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
  CDC* m_pTarget = nullptr;
  CRect m_rect;
  bool m_bActive = false;
  DWORD* m_pBits = nullptr;
  [[maybe_unused]] DWORD m_dwFlags = 0;
};
