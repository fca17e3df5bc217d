/*
 * Decodes GIF or other picture data and shows it, using two threads for animations. Load picks the
 * path: ParseGif splits an animation into small GIFs of one frame, LoadSingle decodes anything
 * else, and PrepareSurface then makes the off-screen bitmap. Draw renders a single picture at once
 * or starts PlayFrames, which repeats DrawFrame, a wait and DisposeFrame until Stop signals it.
 * Both threads work on Shared, whose lock guards the bitmap that OnPaint copies to the window.
 * Frames may be freed only after Stop, so Unload begins with it.
 */
#include "controls/periphery/AnimPicture.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CAnimPicture, CStatic)

BEGIN_MESSAGE_MAP(CAnimPicture, CStatic)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr DWORD kStopWaitMs = 5000;
constexpr DWORD kHeaderSize = 13;  // signature, version and logical screen descriptor

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Bytes in the colour table that a flags byte announces, 0 when its top bit is clear. The low
// three bits give the size: 0xF7 means 3 * (1 << 8) = 768 bytes, or 256 entries.
DWORD ColourTableSize(BYTE flags) { return (flags & 0x80) ? 3u * (1u << ((flags & 7) + 1)) : 0; }

// A frame's blocks within the loaded data, as the walk found them.
struct FrameSpan {
  DWORD begin = 0, end = 0;  // from its graphic control (or its image) to past its data
  DWORD image = 0;           // its image descriptor
  int control = -1;          // its graphic control, when it has one
};

// Walks the blocks of a GIF after its header and global colour table; false for a byte that
// starts no known block or a block that runs past the data.
bool WalkGif(const BYTE* p, DWORD size, DWORD offset, std::vector<FrameSpan>& frames) {
  // Compares n with the room left instead of adding it to offset, so a large n cannot wrap around
  // and pass. Each read of the walk follows such a check.
  auto fits = [&](DWORD n) { return offset <= size && n <= size - offset; };
  auto subBlocks = [&]() {
    for (;;) {
      if (!fits(1)) return false;
      DWORD length = p[offset++];
      if (length == 0) return true;
      if (!fits(length)) return false;
      offset += length;
    }
  };
  // A graphic control applies to the image after it, so its offset waits here until an image takes
  // it and sets this back to -1.
  int pendingControl = -1;
  for (;;) {
    if (!fits(1)) return false;
    switch (p[offset]) {
      case '!': {
        if (!fits(2)) return false;
        switch (p[offset + 1]) {
          case 0xF9:
            if (!fits(8)) return false;
            pendingControl = static_cast<int>(offset);
            offset += 8;
            break;
          case 0xFF:
            if (!fits(14)) return false;
            offset += 14;
            if (!subBlocks()) return false;
            break;
          case 0xFE:
            offset += 2;
            if (!subBlocks()) return false;
            break;
          case 0x01:
            if (!fits(15)) return false;
            offset += 15;
            if (!subBlocks()) return false;
            break;
          default:
            return false;
        }
        break;
      }
      case ',': {
        if (!fits(10)) return false;
        FrameSpan f;
        f.image = offset;
        f.control = pendingControl;
        f.begin = pendingControl >= 0 ? static_cast<DWORD>(pendingControl) : offset;
        DWORD local = ColourTableSize(p[offset + 9]);
        offset += 10;
        // The extra byte is the LZW minimum code size, between the local colour table and the
        // image's sub-blocks.
        if (!fits(local + 1)) return false;
        offset += local + 1;
        if (!subBlocks()) return false;
        f.end = offset;
        frames.push_back(f);
        pendingControl = -1;
        break;
      }
      case ';':
        return true;
      default:
        return false;
    }
  }
}

// With bFreeWithStream the block is handed over: the stream frees it, or this function does when
// no stream could be made. Otherwise the caller keeps it. The returned picture carries one
// reference, which the caller must release.
IPicture* PictureFrom(HGLOBAL hGlobal, DWORD size, BOOL bFreeWithStream) {
  LPSTREAM stream = nullptr;
  if (CreateStreamOnHGlobal(hGlobal, bFreeWithStream, &stream) != S_OK) {
    if (bFreeWithStream) GlobalFree(hGlobal);
    return nullptr;
  }
  IPicture* picture = nullptr;
  if (OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&picture)) != S_OK)
    picture = nullptr;
  stream->Release();
  return picture;
}

// Draws the whole picture upright into (x, y, cx, cy).
BOOL RenderPicture(IPicture* picture, HDC dc, int x, int y, int cx, int cy) {
  OLE_XSIZE_HIMETRIC hmWidth = 0;
  OLE_YSIZE_HIMETRIC hmHeight = 0;
  picture->get_Width(&hmWidth);
  picture->get_Height(&hmHeight);
  // A picture's HIMETRIC coordinates run upwards from its bottom edge, so the source starts at
  // hmHeight with a negative height; otherwise the picture would come out upside down.
  return picture->Render(dc, x, y, cx, cy, 0, hmHeight, hmWidth, -hmHeight, nullptr) == S_OK;
}

void FillArea(HDC dc, int x, int y, int cx, int cy, COLORREF colour) {
  RECT rc{x, y, x + cx, y + cy};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

// The original bitmap goes back into the context first, because a bitmap should not be deleted
// while selected. The handles are references and end up null, so a repeated call does nothing.
void DeleteSurface(HDC& dc, HBITMAP& bitmap, HBITMAP& old) {
  if (dc) {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
  dc = nullptr, bitmap = nullptr, old = nullptr;
}

// Puts back the area saved before a disposal-3 frame and forgets the saved copy.
void RestoreBackup(CAnimPicture::Shared& s, const CAnimPicture::Frame& f) {
  if (!s.hBackupDC) return;
  BitBlt(s.hMemDC, f.nLeft, f.nTop, f.nWidth, f.nHeight, s.hBackupDC, 0, 0, SRCCOPY);
  DeleteSurface(s.hBackupDC, s.hBackupBitmap, s.hOldBackupBitmap);
}

// Must be called with s.lock held. Methods other than 2 and 3 leave the frame's pixels for the
// next frame to draw over.
void Dispose(CAnimPicture::Shared& s, const CAnimPicture::Frame& f) {
  if (f.nDisposal == 2) FillArea(s.hMemDC, f.nLeft, f.nTop, f.nWidth, f.nHeight, s.clrBk);
  else if (f.nDisposal == 3) RestoreBackup(s, f);
}

// The worker: plays the frames until it is told to stop. It holds its own share of the state.
DWORD WINAPI PlayFrames(LPVOID param) {
  std::unique_ptr<std::shared_ptr<CAnimPicture::Shared>> held(static_cast<std::shared_ptr<CAnimPicture::Shared>*>(param));
  CAnimPicture::Shared& s = **held;
  const int count = static_cast<int>(s.frames.size());
  int frame = s.nCurrent % count;
  {
    // After a Stop the bitmap still shows the frame it stopped at, because the loop breaks before
    // disposing of it. That frame is undone here and then drawn again.
    std::lock_guard<std::mutex> guard(s.lock);
    Dispose(s, s.frames[frame]);
  }
  while (!s.bStop) {
    s.nCurrent = frame;
    CAnimPicture::DrawFrame(s, frame);
    if (WaitForSingleObject(s.hStopEvent, CAnimPicture::FrameWait(s.frames[frame].nDelay)) == WAIT_OBJECT_0 || s.bStop)
      break;
    CAnimPicture::DisposeFrame(s, frame);
    if (++frame >= count) {
      frame = 0;
      std::lock_guard<std::mutex> guard(s.lock);
      FillArea(s.hMemDC, 0, 0, s.nWidth, s.nHeight, s.clrBk);
    }
  }
  s.bRunning = false;
  return 0;
}

}  // namespace

CAnimPicture::Shared::Shared() : hStopEvent(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

CAnimPicture::Shared::~Shared() {
  FreeAll();
  if (hStopEvent) CloseHandle(hStopEvent);
}

// Takes the lock itself, and std::mutex is not recursive, so the caller must not hold it. The
// worker must have ended, since it indexes the frames cleared here.
void CAnimPicture::Shared::FreeAll() {
  std::lock_guard<std::mutex> guard(lock);
  for (Frame& f : frames)
    if (f.pPicture) f.pPicture->Release();
  frames.clear();
  DeleteSurface(hMemDC, hMemBitmap, hOldMemBitmap);
  DeleteSurface(hBackupDC, hBackupBitmap, hOldBackupBitmap);
  clrBk = 0xFFFFFF;
  nWidth = nHeight = 0;
  nCurrent = 0;
}

CAnimPicture::CAnimPicture() : m_shared(std::make_shared<Shared>()) {}

CAnimPicture::~CAnimPicture() { Unload(); }

void CAnimPicture::DrawFrame(Shared& s, int nFrame) {
  std::lock_guard<std::mutex> guard(s.lock);
  const Frame& f = s.frames[nFrame];
  if (f.nDisposal == 3) {
    DeleteSurface(s.hBackupDC, s.hBackupBitmap, s.hOldBackupBitmap);
    s.hBackupDC = CreateCompatibleDC(s.hMemDC);
    s.hBackupBitmap = CreateCompatibleBitmap(s.hMemDC, f.nWidth, f.nHeight);
    s.hOldBackupBitmap = static_cast<HBITMAP>(SelectObject(s.hBackupDC, s.hBackupBitmap));
    BitBlt(s.hBackupDC, 0, 0, f.nWidth, f.nHeight, s.hMemDC, f.nLeft, f.nTop, SRCCOPY);
  }
  // The frame's picture covers the logical screen with the frame at its offset; only the
  // frame's area is drawn.
  int saved = SaveDC(s.hMemDC);
  IntersectClipRect(s.hMemDC, f.nLeft, f.nTop, f.nLeft + f.nWidth, f.nTop + f.nHeight);
  BOOL drawn = RenderPicture(f.pPicture, s.hMemDC, 0, 0, s.nWidth, s.nHeight);
  RestoreDC(s.hMemDC, saved);
  if (drawn && s.hWnd) ::InvalidateRect(s.hWnd, nullptr, FALSE);
}

void CAnimPicture::DisposeFrame(Shared& s, int nFrame) {
  std::lock_guard<std::mutex> guard(s.lock);
  Dispose(s, s.frames[nFrame]);
}

BOOL CAnimPicture::LoadSingle(HGLOBAL hGlobal, DWORD size, BOOL bSizeFromPicture) {
  m_pPicture = PictureFrom(hGlobal, size, FALSE);
  if (!m_pPicture) return FALSE;
  if (bSizeFromPicture) {
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    m_pPicture->get_Width(&hmWidth);
    m_pPicture->get_Height(&hmHeight);
    HDC screen = ::GetDC(nullptr);
    // Rounded, so that a picture comes back at its pixel size.
    m_nWidth = (hmWidth * GetDeviceCaps(screen, LOGPIXELSX) + 1270) / 2540;
    // An inch has 2540 HIMETRIC units and 1270 is half of that: at 96 dpi a height of 2645 gives
    // (253920 + 1270) / 2540 = 100, where plain division gives 99.
    m_nHeight = (hmHeight * GetDeviceCaps(screen, LOGPIXELSY) + 1270) / 2540;
    ::ReleaseDC(nullptr, screen);
  }
  return TRUE;
}

BOOL CAnimPicture::ParseGif(HGLOBAL hGlobal, const BYTE* p, DWORD size) {
  if (size < kHeaderSize) return FALSE;
  Shared& s = *m_shared;
  m_nWidth = Word(p + 6);
  m_nHeight = Word(p + 8);
  const DWORD globalTable = ColourTableSize(p[10]);
  if (globalTable) {
    if (kHeaderSize + globalTable > size) return FALSE;
    const BYTE* entry = p + kHeaderSize + 3 * p[11];
    if (p[11] < globalTable / 3) s.clrBk = RGB(entry[0], entry[1], entry[2]);
  }
  std::vector<FrameSpan> spans;
  if (!WalkGif(p, size, kHeaderSize + globalTable, spans) || spans.empty()) return FALSE;
  // A lone frame needs no worker: it becomes m_pPicture and frames stays empty, which sends Draw
  // down its single-picture path. The size is already known from the logical screen.
  if (spans.size() == 1) return LoadSingle(hGlobal, size, FALSE);

  // A rebuilt GIF is the header with the global colour table, the frame's own blocks and a ';'
  // trailer: with a 768-byte table and 1000 bytes of blocks, 781 + 1000 + 1 = 1782 bytes.
  const DWORD prefix = kHeaderSize + globalTable;
  for (const FrameSpan& span : spans) {
    Frame f;
    const BYTE* image = p + span.image;
    f.nLeft = Word(image + 1);
    f.nTop = Word(image + 3);
    f.nWidth = Word(image + 5);
    f.nHeight = Word(image + 7);
    if (span.control >= 0) {
      const BYTE* control = p + span.control;
      f.nDelay = Word(control + 4);
      // Bits 2 to 4 hold the disposal method: a flags byte of 0x09 gives (9 >> 2) & 7 = 2.
      f.nDisposal = (control[3] >> 2) & 7;
    }
    const DWORD blocks = span.end - span.begin;
    HGLOBAL single = GlobalAlloc(GMEM_FIXED, prefix + blocks + 1);
    if (!single) continue;
    BYTE* out = static_cast<BYTE*>(GlobalLock(single));
    std::memcpy(out, p, prefix);
    std::memcpy(out + prefix, p + span.begin, blocks);
    out[prefix + blocks] = ';';
    GlobalUnlock(single);
    f.pPicture = PictureFrom(single, prefix + blocks + 1, TRUE);
    if (f.pPicture) s.frames.push_back(f);
  }
  return !s.frames.empty();
}

BOOL CAnimPicture::PrepareSurface() {
  Shared& s = *m_shared;
  if (m_nWidth <= 0 || m_nHeight <= 0) return FALSE;
  if (::IsWindow(m_hWnd)) SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
  std::lock_guard<std::mutex> guard(s.lock);
  HDC screen = ::GetDC(nullptr);
  s.hMemDC = CreateCompatibleDC(screen);
  s.hMemBitmap = CreateCompatibleBitmap(screen, m_nWidth, m_nHeight);
  ::ReleaseDC(nullptr, screen);
  if (!s.hMemDC || !s.hMemBitmap) return FALSE;
  s.hOldMemBitmap = static_cast<HBITMAP>(SelectObject(s.hMemDC, s.hMemBitmap));
  s.nWidth = m_nWidth;
  s.nHeight = m_nHeight;
  s.clrBk = GetSysColor(COLOR_BTNFACE);
  FillArea(s.hMemDC, 0, 0, m_nWidth, m_nHeight, GetSysColor(COLOR_MENU));
  return TRUE;
}

// The block stays the caller's and is locked only during parsing. The previous picture is dropped
// before anything is checked, so a failed load leaves the control empty.
BOOL CAnimPicture::Load(HGLOBAL hGlobal, DWORD dwSize) {
  Unload();
  if (!hGlobal) return FALSE;
  const BYTE* data = static_cast<const BYTE*>(GlobalLock(hGlobal));
  if (!data) return FALSE;
  dwSize = std::min<DWORD>(dwSize, static_cast<DWORD>(GlobalSize(hGlobal)));
  BOOL ok;
  if (dwSize >= 3 && std::memcmp(data, "GIF", 3) == 0) {
    m_bIsGif = TRUE;
    ok = ParseGif(hGlobal, data, dwSize);
  } else {
    ok = LoadSingle(hGlobal, dwSize, TRUE);
  }
  GlobalUnlock(hGlobal);
  if (ok) ok = PrepareSurface();
  if (!ok) Unload();
  return ok;
}

BOOL CAnimPicture::LoadFromFile(const char* path) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD size = GetFileSize(file, nullptr);
  // An empty file still gets a one-byte block, since a movable block of zero bytes has no memory
  // to lock.
  HGLOBAL block = size != INVALID_FILE_SIZE ? GlobalAlloc(GMEM_MOVEABLE, size ? size : 1) : nullptr;
  if (!block) {
    CloseHandle(file);
    return FALSE;
  }
  DWORD read = 0;
  BOOL ok = ReadFile(file, GlobalLock(block), size, &read, nullptr) && read == size;
  GlobalUnlock(block);
  CloseHandle(file);
  if (ok) ok = Load(block, size);
  GlobalFree(block);
  return ok;
}

BOOL CAnimPicture::Draw() {
  Shared& s = *m_shared;
  if (s.frames.size() > 1) {
    if (m_hThread) return FALSE;  // playing already
    s.hWnd = m_hWnd;
    s.bStop = false;
    s.bRunning = true;
    // The worker gets a heap copy of the shared_ptr, which keeps the state alive even if the
    // control lets go of it. PlayFrames deletes the copy; it is deleted here only when no thread
    // was created.
    auto* share = new std::shared_ptr<Shared>(m_shared);
    DWORD id = 0;
    m_hThread = CreateThread(nullptr, 0, PlayFrames, share, CREATE_SUSPENDED, &id);
    if (!m_hThread) {
      delete share;
      s.bRunning = false;
      return FALSE;
    }
    ResumeThread(m_hThread);
    return FALSE;
  }
  if (!m_pPicture || !s.hMemDC) return FALSE;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    RenderPicture(m_pPicture, s.hMemDC, 0, 0, m_nWidth, m_nHeight);
  }
  if (::IsWindow(m_hWnd)) Invalidate();
  return TRUE;
}

void CAnimPicture::Stop() {
  if (!m_hThread) return;
  Shared& s = *m_shared;
  s.bRunning = false;
  s.bStop = true;
  SetEvent(s.hStopEvent);
  if (WaitForSingleObject(m_hThread, kStopWaitMs) == WAIT_TIMEOUT) {
    // The worker keeps its own share and ends when it next looks at the stop flag; the
    // control goes on with a state of its own.
    m_shared = std::make_shared<Shared>();
    m_nWidth = m_nHeight = 0;
  } else {
    // The event is manual reset: left signalled, it would end the next worker after its first
    // frame. nCurrent is kept, so a later Draw goes on from the same frame.
    ResetEvent(s.hStopEvent);
    s.bStop = false;
  }
  CloseHandle(m_hThread);
  m_hThread = nullptr;
}

void CAnimPicture::Unload() {
  Stop();
  if (m_pPicture) {
    m_pPicture->Release();
    m_pPicture = nullptr;
  }
  m_shared->FreeAll();
  m_shared->hWnd = nullptr;
  m_rcPaint.SetRectEmpty();
  m_nWidth = m_nHeight = 0;
  m_bIsGif = FALSE;
}

void CAnimPicture::OnPaint() {
  CPaintDC dc(this);
  Shared& s = *m_shared;
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.hMemDC) return;
  CRect part = m_rcPaint.IsRectEmpty() ? CRect(0, 0, s.nWidth, s.nHeight) : m_rcPaint;
  ::BitBlt(dc.m_hDC, 0, 0, part.Width(), part.Height(), s.hMemDC, part.left, part.top, SRCCOPY);
}

void CAnimPicture::OnDestroy() {
  // The worker invalidates this window, so it is stopped while the window still exists.
  Stop();
  CStatic::OnDestroy();
}
