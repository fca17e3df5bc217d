// The paint cycle. Update regions and drawing come with the device contexts; until then a
// window is never reported as needing paint.
#include "platform/backend/Backend.h"
#include "platform/win/WinInternal.h"

struct QWndRegion {};

HWND QFindWindowToPaint(QThreadState&, HWND) { return nullptr; }
void QPresentDirty() {}
void QSendPendingNcPaint(HWND) {}
void QValidateAfterPaint(HWND) {}

void QWindowPosChanged(QWnd* wnd, const RECT&, bool, bool, UINT) {
  if (wnd->IsTopLevel()) {
    RECT r;
    GetWindowRect(wnd->hwnd, &r);
    QGetBackend().TopLevelChanged(wnd->hwnd, r, (wnd->style & WS_VISIBLE) != 0, wnd->text.c_str());
  }
}

void QTopLevelCaptionChanged(QWnd* wnd) {
  RECT r;
  GetWindowRect(wnd->hwnd, &r);
  QGetBackend().TopLevelChanged(wnd->hwnd, r, (wnd->style & WS_VISIBLE) != 0, wnd->text.c_str());
}

LRESULT QNcPaint(QWnd*, HRGN) { return 0; }
LRESULT QEraseBackground(QWnd*, HDC) { return 0; }
LRESULT QDefaultPaint(QWnd*) { return 0; }
LRESULT QCtlColorDefault(UINT, HDC) { return 0; }

int QBackendPollInterval() {
  if (QCurrentThreadId() != QInputThreadId()) return -1;
  return QGetBackend().PollIntervalMs();
}

void QBackendPoll() {
  if (QCurrentThreadId() == QInputThreadId()) QGetBackend().Poll();
}
void QRedrawFrame(QWnd*) {}
