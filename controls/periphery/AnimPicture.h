// CAnimPicture: a static control that shows a picture from a file or from memory. A GIF of
// several frames is split into one single-frame picture per frame and played in a loop by a
// worker thread, with the GIF's delays and disposal methods; any other picture is drawn once.
// Everything is drawn into an off-screen bitmap of the picture's size, copied when painting.
//
// The worker and the control share one state object: the surfaces are used under its lock by
// both threads, and the state lives until both the control and the worker let go of it, so a
// worker that does not end in time never draws into freed surfaces. Only the control closes
// the worker's handle.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform.h"

class CAnimPicture : public CStatic {
  DECLARE_DYNAMIC(CAnimPicture)
 public:
  struct Frame {
    IPicture* pPicture = nullptr;
    int nWidth = 0, nHeight = 0;
    int nLeft = 0, nTop = 0;
    UINT nDelay = 0;     // hundredths of a second
    UINT nDisposal = 0;  // the graphic-control disposal method
  };
  // What the control and its worker share.
  struct Shared {
    Shared();
    ~Shared();
    void FreeAll();
    std::mutex lock;  // the surfaces and the frames' pictures
    std::vector<Frame> frames;
    HDC hMemDC = nullptr;
    HBITMAP hMemBitmap = nullptr, hOldMemBitmap = nullptr;
    HDC hBackupDC = nullptr;
    HBITMAP hBackupBitmap = nullptr, hOldBackupBitmap = nullptr;
    COLORREF clrBk = 0xFFFFFF;
    int nWidth = 0, nHeight = 0;
    std::atomic<int> nCurrent{0};  // the frame being shown
    std::atomic<bool> bStop{false};
    std::atomic<bool> bRunning{false};
    HANDLE hStopEvent = nullptr;  // manual reset
    HWND hWnd = nullptr;
  };

  CAnimPicture();
  ~CAnimPicture() override;

  BOOL Load(HGLOBAL hGlobal, DWORD dwSize);
  BOOL LoadFromFile(const char* path);
  // Plays a GIF of several frames (FALSE) or draws a single picture (TRUE); FALSE when
  // nothing is loaded.
  BOOL Draw();
  void Stop();
  void Unload();

  // The wait after a frame of this delay (hundredths of a second), in milliseconds.
  static DWORD FrameWait(UINT nDelay) { return nDelay < 5 ? 100 : nDelay * 10; }
  // One frame of the loop: drawing it (saving its area first for disposal 3), and disposing
  // of it after its wait.
  static void DrawFrame(Shared& s, int nFrame);
  static void DisposeFrame(Shared& s, int nFrame);

  CRect m_rcPaint;  // the part to show; empty: all
  int m_nWidth = 0, m_nHeight = 0;
  BOOL m_bIsGif = FALSE;
  IPicture* m_pPicture = nullptr;  // a single picture
  std::shared_ptr<Shared> m_shared;
  HANDLE m_hThread = nullptr;

 protected:
  BOOL ParseGif(HGLOBAL hGlobal, const BYTE* data, DWORD size);
  BOOL LoadSingle(HGLOBAL hGlobal, DWORD size, BOOL bSizeFromPicture);
  BOOL PrepareSurface();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
