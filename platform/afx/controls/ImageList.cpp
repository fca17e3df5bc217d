/*
 * Wraps the ImageList_ functions and keeps a map for each thread from handles to CImageList
 * objects. The Create overloads end in Attach, which stores the handle and registers the object;
 * Detach undoes both, and DeleteImageList, also run by the destructor, detaches before it destroys
 * the list. FromHandle goes the other way, from a raw handle to an object. The image methods pass
 * the held handle straight on, while the static drag calls work on the drag in progress and use no
 * object.
 */
#include "platform/afx/controls/ImageList.h"

#include "platform/afx/wnd/DC.h"
#include "platform/afx/app/WinApp.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

CHandleMap<CImageList, HIMAGELIST>& CImageList::HandleMap() {
  // Held through a plain pointer, so the map is made on a thread's first use and no destructor
  // runs for it when the thread ends. The callback clears the handle of the object it is given;
  // otherwise that object's destructor would destroy a list it only refers to.
  static thread_local auto* map =
      new CHandleMap<CImageList, HIMAGELIST>([](CImageList* p) { p->m_hImageList = nullptr; });
  return *map;
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList) {
  return HandleMap().FromHandle<CImageList>(hImageList, [](HIMAGELIST h) {
    auto* list = new CImageList;
    // The handle is stored directly and not through Attach, which would register this wrapper as
    // the permanent object.
    list->m_hImageList = h;
    return list;
  });
}

CImageList* CImageList::FromHandlePermanent(HIMAGELIST hImageList) {
  // Only looks up: unlike FromHandle, it makes no wrapper when the handle has no registered
  // object.
  return hImageList ? HandleMap().LookupPermanent(hImageList) : nullptr;
}

void CImageList::DeleteTempMap() { HandleMap().DeleteTemp(); }

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // A null handle, as a failed creation returns, ends here, so the Create overloads report FALSE.
  // An object that holds a list must give it up before it can take another.
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  // If another object is already registered for this handle, it keeps its entry and this one holds
  // the handle unregistered.
  if (!HandleMap().LookupPermanent(hImageList)) HandleMap().SetPermanent(hImageList, this);
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  // Only this object's own entry is removed; one that belongs to another object for the same
  // handle stays.
  if (h && HandleMap().LookupPermanent(h) == this) HandleMap().RemoveHandle(h);
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detach runs first, so the map entry and the member are gone before the handle dies, and a
  // second call finds null and returns FALSE.
  return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}
BOOL CImageList::Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  HINSTANCE module = AfxFindResourceHandle(lpszBitmapID, nullptr);
  return Attach(ImageList_LoadImage(module, lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, 0));
}
BOOL CImageList::Create(CImageList* pImageList) {
  // The duplicate has a handle of its own, so the two objects can be destroyed independently.
  return pImageList ? Attach(ImageList_Duplicate(pImageList->m_hImageList)) : FALSE;
}

// Turns a missing bitmap into a null handle, which lets Add and Replace be called without a mask.
static HBITMAP BitmapOf(const CBitmap* p) { return p ? static_cast<HBITMAP>(p->m_hObject) : nullptr; }

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Add(m_hImageList, BitmapOf(pbmImage), BitmapOf(pbmMask));
}
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, BitmapOf(pbmImage), crMask);
}
// The index -1 tells ImageList_ReplaceIcon to append the icon instead of replacing one.
int CImageList::Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Replace(m_hImageList, nImage, BitmapOf(pbmImage), BitmapOf(pbmMask));
}
int CImageList::Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
HICON CImageList::ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, 0); }
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return pDC ? ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle) : FALSE;
}
BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle) {
  return pDC ? ImageList_DrawEx(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle)
             : FALSE;
}
COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
  return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}
BOOL CImageList::SetOverlayImage(int nImage, int nOverlay) {
  return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay);
}

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot) {
  // The hot spot is measured from the image's upper left corner. This comes before DragEnter and
  // DragMove, and EndDrag closes the drag.
  return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
}
void CImageList::EndDrag() { ImageList_EndDrag(); }
BOOL CImageList::DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point) {
  return ImageList_DragEnter(AfxHwndOf(pWndLock), point.x, point.y);
}
BOOL CImageList::DragLeave(CWnd* pWndLock) { return ImageList_DragLeave(AfxHwndOf(pWndLock)); }
BOOL CImageList::DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
CImageList* CImageList::GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot) {
  return FromHandle(ImageList_GetDragImage(lpPoint, lpPointHotSpot));
}
