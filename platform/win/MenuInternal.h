// Inside the menus: the menu object and its items, shared by the item functions, the
// layout and painting, the menu bar and the tracking loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/Menu.h"
#include "platform/win/WinInternal.h"

struct QMenuItem {
  UINT type = MFT_STRING;  // MFT_ flags
  UINT state = 0;          // MFS_ flags
  UINT id = 0;
  HMENU submenu = nullptr;
  HBITMAP checked = nullptr, unchecked = nullptr;
  ULONG_PTR data = 0;
  std::string text;         // GBK, with & marking the mnemonic and \t before the accelerator
  HBITMAP bitmap = nullptr;  // MFT_BITMAP's picture, or the one beside the text
  RECT rect{};              // where the item lies: bar items in window coordinates, pop-up
                            // items in the pop-up's client coordinates
};

struct QMenu {
  HMENU handle = nullptr;
  bool popup = false;        // made by CreatePopupMenu
  bool system = false;       // a window's system menu
  std::vector<QMenuItem> items;
  DWORD style = 0;           // MNS_
  UINT maxHeight = 0;
  HBRUSH background = nullptr;
  DWORD helpId = 0;
  ULONG_PTR menuData = 0;
  SIZE size{};               // a pop-up's window size as last measured
  HWND shownIn = nullptr;    // the pop-up window showing it while tracked
};

using QMenuPtr = std::shared_ptr<QMenu>;

QMenuPtr QFindMenu(HMENU menu);
// The item a position or a command names; with a command, sub-menus are searched too and
// `owner` is the menu holding the item. -1 when there is none.
int QFindMenuItem(HMENU menu, UINT item, UINT flags, QMenuPtr* owner);
// The mnemonic of an item text (lower case), or 0.
int QMenuMnemonic(const std::string& text);

// ---- Layout and painting (MenuLayout.cpp) ----

// Lays a pop-up out (item rectangles in its client coordinates, inside the border) and
// returns the size of its window. Owner-drawn items are measured by `owner`.
SIZE QMeasurePopup(QMenu& menu, HWND owner);
// Lays a menu bar out across `width` pixels from (left, top) in window coordinates and
// returns its height.
int QMeasureMenuBar(QMenu& menu, HWND owner, int left, int top, int width);
// Paints a pop-up into its window's DC; `selected` is the highlighted item or -1.
void QPaintPopup(QMenu& menu, HWND owner, HDC hdc, const RECT& client, int selected);
// Paints one item of a pop-up again (its selection changed).
void QPaintPopupItem(QMenu& menu, HWND owner, HDC hdc, int index, bool selected, UINT action);
// Paints a menu bar into the window DC: `bar` is its rectangle, `selected` the highlighted
// item, `open` whether its pop-up is shown.
void QPaintMenuBar(QMenu& menu, HWND owner, HDC hdc, const RECT& bar, int selected, bool open);

// ---- The window's menus (MenuBar.cpp) ----

// The menu bar of a window, or null (child windows have none).
QMenuPtr QWindowMenuBar(const QWnd* w);
// Height of the bar for a window rectangle's width, 0 when the window has none.
int QMenuBarHeightFor(const QWnd* w, int windowWidth);
// Paints the bar of a window (in its NC layout) into a window DC.
void QPaintWindowMenuBar(QWnd* w, HDC hdc, const RECT& bar);
// Brings the system menu's items in line with the window's state and styles.
void QUpdateSystemMenu(QWnd* w, HMENU menu);
// The window's system menu if it was made (without making it).
HMENU QExistingSystemMenu(HWND hwnd);

// ---- Tracking (MenuTrack.cpp) ----

// The menu bar item highlighted while a menu of this window is tracked (-1: none), and
// whether its pop-up is open.
bool QMenuBarTrackState(HWND hwnd, int* selected, bool* open);
// WM_SYSCOMMAND's menu commands: SC_MOUSEMENU (a click on the bar or the system-menu
// icon, hit code in the low bits) and SC_KEYMENU (Alt, F10, Alt+letter, Alt+Space).
void QTrackMenuByMouse(QWnd* w, int hit, POINT screen);
void QTrackMenuByKey(QWnd* w, int ch);
