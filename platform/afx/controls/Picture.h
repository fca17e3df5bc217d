// Pictures loaded from bytes: OleLoadPicture reads a BMP, GIF (its first frame), JPEG or PNG
// from a stream and gives an IPicture. Sizes are in HIMETRIC (0.01 mm) at the layer's 96
// pixels per inch, so a picture of w pixels is w * 2540 / 96 wide, rounded.
#pragma once

#include "platform/afx/ole/Ole.h"
#include "platform/gdi/GdiTypes.h"

typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;
typedef UINT OLE_HANDLE;
typedef SHORT PICTYPE;

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1

struct IPicture : IUnknown {
  // The picture as a bitmap of this layer, owned by the picture.
  virtual HRESULT get_Handle(HBITMAP* handle) = 0;
  virtual HRESULT get_Type(PICTYPE* type) = 0;
  virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
  virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
  // Draws the part (xSrc, ySrc, cxSrc, cySrc) of the picture, in HIMETRIC with y growing
  // upwards from the bottom edge, stretched into (x, y, cx, cy) of the DC. The usual call
  // passes ySrc = height and cySrc = -height to draw the picture upright; a positive cySrc
  // draws it upside down. Transparent pixels (GIF, PNG) leave the DC as it was.
  virtual HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                         OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT bounds) = 0;
};
typedef IPicture* LPPICTURE;

// Reads `size` bytes (0: to the end of the stream) and decodes them. E_POINTER for null
// arguments, E_NOINTERFACE for an interface other than IPicture or IUnknown,
// CTL_E_INVALIDPICTURE for bytes that are no picture.
HRESULT OleLoadPicture(LPSTREAM stream, LONG size, BOOL runMode, REFIID iid, LPVOID* picture);
