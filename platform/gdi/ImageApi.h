// Icons, cursors, image lists and image files (BMP, ICO/CUR, PNG, JPEG, GIF).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinDefs.h"  // the IDI_ ids of the system icons

// ---- icons and cursors ----
typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

HICON CreateIconIndirect(const ICONINFO* info);
HICON CreateIcon(HINSTANCE inst, int w, int h, BYTE planes, BYTE bpp, const BYTE* andBits, const BYTE* xorBits);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
// What LoadIcon does: the system icons for a null instance and the IDI_ ids, otherwise
// the icon resource from the resource loader. DrawIconEx and GetIconInfo also accept the
// window system's stand-in handles of the system icons (0x30000 + IDI_ id).
HICON QLoadIcon(HINSTANCE inst, LPCSTR name);
// Icon number `index` of an .ico file (index -1: how many there are; an .ico holds one).
HICON ExtractIcon(HINSTANCE inst, LPCSTR file, UINT index);
#define ExtractIconA ExtractIcon

BOOL QGetIconSize(HICON icon, SIZE* size);

// ---- image files and resources ----
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// Where module resources come from: the framework registers a loader that hands back the
// bytes of a bitmap (a .bmp file image), icon (.ico) or cursor (.cur) resource, or of a PNG,
// JPEG or GIF stored in their place. The bytes stay owned by the loader.
typedef BOOL (*QImageResourceLoader)(HINSTANCE inst, LPCSTR name, UINT type, const void** data, DWORD* size);
void QSetImageResourceLoader(QImageResourceLoader loader);

HANDLE LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name);
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);
#define LoadImageA LoadImage
#define LoadBitmapA LoadBitmap

// A picture file of any of the supported formats as a 32-bit top-down DIB section; the top
// byte of each pixel is the alpha the file had (255 where it had none).
HBITMAP QLoadImageFile(LPCSTR path);
// Every frame of an animated GIF (other formats give one frame), composed to full frames,
// with the delays in milliseconds. Returns how many frames were stored (at most max).
int QLoadImageFrames(LPCSTR path, HBITMAP* frames, int* delaysMs, int max);
// Writing: BMP (24-bit, or 32-bit when `withAlpha`) and PNG.
BOOL QSaveBitmapFile(HBITMAP bitmap, LPCSTR path, BOOL withAlpha = FALSE);
BOOL QSaveBitmapPng(HBITMAP bitmap, LPCSTR path);

// ---- image lists ----
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_BLEND25 0x0002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x0004
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x0010
#define ILD_IMAGE 0x0020
#define ILD_ROP 0x0040
#define ILD_OVERLAYMASK 0x0F00
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

typedef struct _IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
} IMAGEINFO;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
BOOL ImageList_Remove(HIMAGELIST list, int index);
#define ImageList_RemoveAll(list) ImageList_Remove(list, -1)
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
#define ImageList_ExtractIcon(inst, list, index) ImageList_GetIcon(list, index, 0)
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk,
                      COLORREF fg, UINT style);
HIMAGELIST ImageList_LoadImage(HINSTANCE inst, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags);
#define ImageList_LoadBitmap(inst, name, cx, grow, mask) \
  ImageList_LoadImage(inst, name, cx, grow, mask, IMAGE_BITMAP, 0)
HIMAGELIST ImageList_Duplicate(HIMAGELIST list);

// Drag images: the list remembers the image, hot spot and position; the window system
// asks QGetDragImageState where to draw it over the screen.
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int xHotspot, int yHotspot);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragLeave(HWND lock);
BOOL ImageList_DragShowNolock(BOOL show);
void ImageList_EndDrag();
HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hotspot);
BOOL QGetDragImageState(HIMAGELIST* list, int* index, POINT* pos, POINT* hotspot, BOOL* visible, HWND* lock);
