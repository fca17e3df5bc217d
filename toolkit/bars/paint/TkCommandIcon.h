// CTkCommandIcon: the image of a toolkit command, held as a bitmap with a transparent colour
// or as an icon, converted between the two on demand, drawn normal, disabled, monochrome or
// tinted (in the current paint manager's icon blend colour), scaled, and kept in archives.
#pragma once

#include <set>
#include <vector>

#include "platform/platform.h"

class CTkCommandIcon {
 public:
  enum { stateNormal = 0, stateDisabled = 1, stateMono = 2, stateTinted = 3 };

  CTkCommandIcon() = default;
  CTkCommandIcon(HBITMAP hSource, COLORREF clrTransparent, const RECT* part = nullptr);
  CTkCommandIcon(HICON hIcon, bool bCopy);
  CTkCommandIcon(const CTkCommandIcon& other);
  CTkCommandIcon& operator=(const CTkCommandIcon& other) {
    AssignFrom(other);
    return *this;
  }
  virtual ~CTkCommandIcon();

  virtual bool IsEmpty() const;
  // Frees the bitmap, the icon and the tinted icon; lightness 1.4, no tint.
  virtual void Empty();
  // Archive form: kind byte (0 empty, 1 bitmap, 2 icon), then the image; loading past the
  // end of the stream raises the archive's end-of-file error.
  virtual void Serialize(CArchive& ar);
  virtual void AssignFrom(const CTkCommandIcon& other);
  // Takes the icon (bCopy false) or a copy of it.
  virtual void SetIcon(HICON hIcon, bool bCopy);
  // Keeps a copy of `part` of the source (all of it without a part); the caller keeps hSource.
  virtual void SetBitmap(HBITMAP hSource, COLORREF clrTransparent, const RECT* part = nullptr);
  virtual CSize GetSize() const;
  virtual bool IsBitmap() const;
  virtual HBITMAP GetBitmapHandle() const;
  virtual COLORREF GetTransparentColor() const;
  // A 32-bit DIB of the image (the caller deletes it) and its transparent colour; with
  // `ppPixels` the transparent colour is one the image does not use and the DIB is bottom-up.
  // `pColors` receives the image's colours, the transparent one first.
  virtual bool ExtractDib(HBITMAP* phDib, COLORREF* pclrTransparent, std::vector<COLORREF>* pColors,
                          DWORD** ppPixels) const;
  // The icon, made from the bitmap (and cached) when needed.
  virtual HICON GetIcon(bool bSysColors = false);
  // Hands the icon to the caller and leaves the holder empty.
  virtual HICON DetachIcon(bool bSysColors = false);
  // The tinted form; null without a tint colour.
  virtual HICON GetTintedIcon();
  // Takes the tint colour and lightness of the current paint manager's icon blend.
  virtual void SyncWithPaintManager();
  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT nFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  virtual void BuildTintedIcon();
  // Draws the image at `pt` in one of the four states; 0 when there is nothing to draw.
  virtual int Paint(HDC hDC, const POINT* pt, int nState, HBRUSH hBrush = nullptr);
  virtual void CollectColors(std::set<COLORREF>& colors) const;
  virtual int GetBitsPerPixel() const;
  // Becomes `source` at width x height (an exact copy when the size is the same).
  virtual bool AssignScaled(const CTkCommandIcon& source, int nWidth, int nHeight);
  virtual COLORREF GetTintColor() const;
  virtual COLORREF SetTintColor(COLORREF color);
  virtual double GetLightness() const;
  virtual double SetLightness(double lightness);

  // Width and height of an icon: twice its hotspot, else the size of its bitmaps.
  static CSize MeasureIcon(HICON hIcon);

 protected:
  void DestroyTinted();
  void DestroyIconPart();
  void DeleteBitmapPart();

  HBITMAP m_hBitmap = nullptr;
  COLORREF m_clrTransparent = COLORREF(-1);
  int m_nBitmapWidth = 0, m_nBitmapHeight = 0;
  HICON m_hIcon = nullptr;
  int m_nIconWidth = 0, m_nIconHeight = 0;
  HICON m_hTinted = nullptr;
  int m_nTintedWidth = 0, m_nTintedHeight = 0;
  COLORREF m_clrTint = COLORREF(-1);
  double m_lightness = 1.4;
};
