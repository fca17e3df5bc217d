// Helper of the fuzz targets that open windows: the message boxes and other modal dialogs that
// a damaged input brings up are answered with Cancel, so that the run goes on.
#pragma once

#include <cstring>

#include "platform/platform.h"

namespace fuzz {

inline BOOL CALLBACK CancelModalDialog(HWND hWnd, LPARAM) {
  char cls[32] = "";
  if (::IsWindowVisible(hWnd) && ::GetClassName(hWnd, cls, sizeof cls) && std::strcmp(cls, WC_DIALOG) == 0)
    ::EndDialog(hWnd, IDCANCEL);
  return TRUE;
}

inline void CALLBACK CancelModalDialogs(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), CancelModalDialog, 0);
}

// A thread timer that the modal loops run too: every dialog of the thread is cancelled.
inline void AnswerModalDialogs() { ::SetTimer(nullptr, 0, 20, CancelModalDialogs); }

}  // namespace fuzz
