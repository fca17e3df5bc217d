// CImageList: an image list as a C++ object that owns its handle.
#pragma once

#include "platform/afx/app/HandleMap.h"
#include "platform/base/Object.h"
#include "platform/base/Rect.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/ImageApi.h"

// An object starts empty, receives a list through Create or Attach, and loses it through Detach or
// DeleteImageList. The image methods act on the held handle, so they need one of the first two
// calls before them. The static look-ups lead from a raw handle back to an object. Three classes
// are merely named here because the declarations use only pointers to them.
class CBitmap;
class CDC;
class CWnd;

class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  CImageList() = default;
  // Destroys the list still held; a handle that must outlive the object has to be detached first.
  ~CImageList() override;

  // Null while no list is held. Writing it directly bypasses the handle map that Attach and Detach
  // keep in step.
  HIMAGELIST m_hImageList = nullptr;
  // Lends the handle to API calls; the object still owns it.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  static CImageList* FromHandle(HIMAGELIST hImageList);
  static CImageList* FromHandlePermanent(HIMAGELIST hImageList);
  static void DeleteTempMap();
  static CHandleMap<CImageList, HIMAGELIST>& HandleMap();
  BOOL Attach(HIMAGELIST hImageList);
  // The caller takes over the returned handle and has to destroy it; null if none was held.
  HIMAGELIST Detach();
  BOOL DeleteImageList();

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // From a bitmap resource cut into images cx wide; crMask is the transparent colour.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(CImageList* pImageList);  // a copy

  int GetImageCount() const;
  BOOL SetImageCount(UINT uNewCount);
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Add(HICON hIcon);
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
  int Replace(int nImage, HICON hIcon);
  BOOL Remove(int nImage);
  // ImageList_Remove takes the index -1 to mean all the images.
  BOOL DeleteAllImages() { return Remove(-1); }
  HICON ExtractIcon(int nImage);
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
  BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);
  COLORREF SetBkColor(COLORREF cr);
  COLORREF GetBkColor() const;
  BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
  BOOL SetOverlayImage(int nImage, int nOverlay);

  BOOL BeginDrag(int nImage, CPoint ptHotSpot);
  static void EndDrag();
  static BOOL DragMove(CPoint pt);
  static BOOL DragEnter(CWnd* pWndLock, CPoint point);
  static BOOL DragLeave(CWnd* pWndLock);
  static BOOL DragShowNolock(BOOL bShow);
  static CImageList* GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot);
};
