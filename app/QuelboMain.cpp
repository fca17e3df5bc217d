// The program's entry. The application shell (main frame, page frames, bars) is not built
// yet: this entry sets up the installation and its run log and shows one plain window, so
// that the terminal can be started, looked at and closed.
#include <cstdio>
#include <cstring>

#include "core/Folders.h"
#include "core/Paths.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

const char kWindowClass[] = "CKPMainFrame";

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(hdc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
      HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                              "\xCB\xCE\xCC\xE5");  // 宋体
      HGDIOBJ old = SelectObject(hdc, font);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, RGB(255, 255, 0));
      RECT line = client;
      line.top += 40;
      DrawText(hdc, "Quelbo \xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB", -1, &line, DT_CENTER | DT_SINGLELINE);  // 行情终端
      SetTextColor(hdc, RGB(192, 192, 192));
      line.top += 40;
      CString home = "\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xA3\xBA" + GetAppDirectory();  // 安装目录：
      DrawText(hdc, home, -1, &line, DT_CENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS);
      SelectObject(hdc, old);
      DeleteObject(font);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      fprintf(stderr, "quelbo: unknown argument %s (usage: quelbo [--screenshot FILE])\n", argv[i]);
      return 2;
    }
  }

  WriteStartupRunLog("Quelbo");

  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = MainWndProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClass(&wc)) {
    WriteErrorLine(MODULE_QUELBO, "QuelboMain", __LINE__, "RegisterClass failed");
    return 1;
  }
  HWND hwnd = CreateWindowEx(0, kWindowClass, "Quelbo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             1024, 720, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) {
    WriteErrorLine(MODULE_QUELBO, "QuelboMain", __LINE__, "CreateWindowEx failed");
    return 1;
  }
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);

  if (screenshot) {
    PumpUntilIdle();
    bool saved = QSaveWindowImage(hwnd, screenshot);
    DestroyWindow(hwnd);
    if (!saved) fprintf(stderr, "quelbo: cannot write %s\n", screenshot);
    return saved ? 0 : 1;
  }

  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  WriteRunLog("Quelbo \xCD\xCB\xB3\xF6");  // 退出
  return 0;
}
