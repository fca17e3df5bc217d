#include "controls/periphery/BufferedDC.h"

#include <array>
#include <cstdint>
#include <utility>

namespace {

// Off-screen bitmaps kept between paints. A control repaints the same area again and again (a
// report table at each tick); a bitmap of that size made afresh each time has its memory
// handed out and faulted in anew. A few sizes are kept, the least recently used given up
// first; small bitmaps cost little to make and are not kept.
class CBufferBitmapCache {
 public:
  ~CBufferBitmapCache() {
    for (Slot& s : m_slots)
      if (s.hBitmap) ::DeleteObject(s.hBitmap);
  }
  // A kept bitmap of exactly this size (taken out of the cache), or nullptr.
  HBITMAP Take(int cx, int cy) {
    for (Slot& s : m_slots)
      if (s.hBitmap && s.cx == cx && s.cy == cy) return std::exchange(s.hBitmap, nullptr);
    return nullptr;
  }
  // Keeps the bitmap, or deletes it when it is too small to be worth keeping.
  void Give(HBITMAP hBitmap, int cx, int cy) {
    if (int64_t(cx) * cy < kKeptFrom) {
      ::DeleteObject(hBitmap);
      return;
    }
    Slot* pSlot = &m_slots[0];
    for (Slot& s : m_slots) {
      if (!s.hBitmap) {
        pSlot = &s;
        break;
      }
      if (s.used < pSlot->used) pSlot = &s;
    }
    if (pSlot->hBitmap) ::DeleteObject(pSlot->hBitmap);
    *pSlot = Slot{hBitmap, cx, cy, ++m_clock};
  }

 private:
  static constexpr int64_t kKeptFrom = 32768;  // pixels
  struct Slot {
    HBITMAP hBitmap = nullptr;
    int cx = 0, cy = 0;
    uint64_t used = 0;
  };
  std::array<Slot, 4> m_slots;
  uint64_t m_clock = 0;
};

// One cache per thread: a window and its device contexts belong to the thread that made them.
CBufferBitmapCache& BufferBitmaps() {
  thread_local CBufferBitmapCache cache;
  return cache;
}

}  // namespace

CBufferedDC::CBufferedDC(CDC* pTarget, Start start) : m_hTarget(pTarget->GetSafeHdc()) {
  Init(RECT{}, pTarget->IsPrinting(), start);
  if (!m_bMemDC) SetAttribDC(pTarget->m_hAttribDC);
}

CBufferedDC::CBufferedDC(HDC hTarget, const RECT& rc) : m_hTarget(hTarget) { Init(rc, QIsPrinterDC(hTarget)); }

void CBufferedDC::Init(const RECT& rc, bool bPrinting, Start start) {
  m_rect = rc;
  if (m_rect.IsRectEmpty()) ::GetClipBox(m_hTarget, &m_rect);
  if (bPrinting || m_rect.IsRectEmpty()) {
    // A printer has no use for an off-screen copy, and an empty area has nothing to copy back.
    m_bPrinting = bPrinting;
    SetOutputDC(m_hTarget);
    SetAttribDC(m_hTarget);
    return;
  }
  Attach(::CreateCompatibleDC(m_hTarget));
  HBITMAP hKept = BufferBitmaps().Take(m_rect.Width(), m_rect.Height());
  m_bitmap.Attach(hKept ? hKept : ::CreateCompatibleBitmap(m_hTarget, m_rect.Width(), m_rect.Height()));
  m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
  m_bMemDC = TRUE;
  // Painting happens in the target's coordinates; start from what the target shows.
  ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
  if (start == kCopyTarget) {
    // A kept bitmap holds its last picture: where the target has no pixels to copy, it must
    // start black as a new one does.
    if (hKept) ::PatBlt(m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), BLACKNESS);
    ::BitBlt(m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hTarget, m_rect.left, m_rect.top,
             SRCCOPY);
  }
  ::SelectObject(m_hDC, ::GetCurrentObject(m_hTarget, OBJ_FONT));
}

CBufferedDC::~CBufferedDC() {
  if (m_bMemDC) {
    // Only the rectangle goes back: whatever lies outside it stays untouched.
    ::BitBlt(m_hTarget, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
             SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC();
    BufferBitmaps().Give(static_cast<HBITMAP>(m_bitmap.Detach()), m_rect.Width(), m_rect.Height());
  } else {
    ReleaseOutputDC();
    ReleaseAttribDC();
  }
  m_bitmap.DeleteObject();
}
