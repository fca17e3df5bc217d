// A window class that records the messages its windows receive, for the tests of the
// window system.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

struct MsgRecord {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages seen by every window of the "Recorder" class (and its subclasses), in order.
std::vector<MsgRecord>& Recorded();
// Names of the recorded messages, as "name:WM_X" with the window's creation text as name; messages
// in `skip` are left out.
std::vector<std::string> RecordedNames(const std::vector<UINT>& skip = {});
const char* MessageName(UINT message);
// Names a window of another class for RecordedNames.
void NameWindow(HWND hwnd, const char* name);
// Registers the class once; returns its name.
const char* RecorderClass();
// Destroys every top-level window left and drains the queue.
void ResetWindows();

// The menu bar of the menu tests: File(&F) with "&Open...\tCtrl+O", "&Save" (grayed), a
// separator, "&Recent" > ("&1 a.txt", "&2 b.txt") and "E&xit" (with `exitFlags`).
enum { kMenuOpen = 101, kMenuSave = 102, kMenuExit = 103, kMenuRecent1 = 201, kMenuRecent2 = 202 };
struct SampleFileMenu {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  explicit SampleFileMenu(UINT exitFlags = 0);
};

// A window procedure that paints its client area in the colour held in its user data
// (GWLP_USERDATA), so that tests can see by pixels which window painted where.
LRESULT CALLBACK FillWithUserColour(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The pixel at client point (x, y) of a window, as a DC over it reads it.
COLORREF ClientPixel(HWND hwnd, int x, int y);
