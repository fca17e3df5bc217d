// The least command image that the command profiles need while the toolkit's own command icon
// class is still to come: a copy of a bitmap (or part of it) with its transparent colour, or
// an owned icon. The profiles keep their icon store behind the alias CTkProfileIcon, so that
// the real class replaces this one in one line.
#pragma once

#include "platform/platform.h"

class CTkCommandIconStandIn {
 public:
  CTkCommandIconStandIn() = default;
  // A copy of the bitmap, or of the part rectangle of it; the caller keeps its bitmap.
  CTkCommandIconStandIn(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pPart = nullptr);
  // bCopy false: the holder takes the icon over.
  CTkCommandIconStandIn(HICON hIcon, bool bCopy);
  CTkCommandIconStandIn(const CTkCommandIconStandIn& other);
  CTkCommandIconStandIn& operator=(const CTkCommandIconStandIn&) = delete;
  virtual ~CTkCommandIconStandIn();

  virtual bool IsEmpty() const { return !m_hBitmap && !m_hIcon; }
  virtual void Empty();
  virtual bool IsBitmap() const { return m_hBitmap != nullptr; }
  virtual HBITMAP GetBitmapHandle() const { return m_hBitmap; }
  virtual COLORREF GetTransparentColor() const { return m_clrTransparent; }
  virtual CSize GetSize() const;
  // The image as an icon (made from the bitmap on first use and kept); null when empty.
  virtual HICON GetIcon(bool bReplaceSysColors);

  // System notifications: the stand-in has nothing that follows the paint manager.
  virtual void OnSysColorChange() {}
  virtual void OnSettingChange(UINT, LPCSTR) {}
  virtual void OnDisplayChange(int, int, int) {}
  virtual void OnThemeChanged(WPARAM, LPARAM) {}

 private:
  HBITMAP m_hBitmap = nullptr;
  COLORREF m_clrTransparent = (COLORREF)-1;
  CSize m_sizeBitmap{0, 0};
  HICON m_hIcon = nullptr;
};
