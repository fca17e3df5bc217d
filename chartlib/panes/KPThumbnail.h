// The floating thumbnail of a K-line page: a small picture of the bars around the cursor,
// shown while the page's bars are drawn too narrow to read. The page paints the picture into
// the panel's own bitmap; the view draws the panel over the page like its other objects.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class CKPThumbnail : public CKPDrawObj {
 public:
  // The size an empty panel takes.
  static constexpr int kWidth = 150;
  static constexpr int kHeight = 120;

  CKPThumbnail();
  ~CKPThumbnail() override;
  CKPThumbnail(const CKPThumbnail&) = delete;
  CKPThumbnail& operator=(const CKPThumbnail&) = delete;

  // A device context over the bitmap, made at the panel's size (again when the size changed);
  // null when no bitmap can be made. The bitmap stays selected into it between drawings.
  CDC* BeginPicture();
  BOOL HasPicture() const { return m_hBitmap != nullptr; }
  // The colour of a pixel of the picture; CLR_INVALID before the first picture.
  COLORREF PixelAt(int x, int y) const;

  // The picture at the panel's place, in a frame.
  void Draw(CDC* pDC, int nFlags) override;

 private:
  void FreeBitmap();

  HBITMAP m_hBitmap = nullptr;
  CSize m_BitmapSize;
  CDC m_PictureDC;
  HGDIOBJ m_hOldBitmap = nullptr;
};
