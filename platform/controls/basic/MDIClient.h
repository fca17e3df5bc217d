// The "MDIClient" window class: the client area of an MDI frame, whose children are the
// document windows. It makes and destroys them (WM_MDICREATE, WM_MDIDESTROY), keeps one of
// them active (WM_MDIACTIVATE to the one that loses and the one that gains), numbers them
// with dialog ids from idFirstChild in order, lists them in the frame's window menu, puts a
// maximised child's system menu and caption buttons into the frame's menu bar, and arranges
// them (tile, cascade, icons). DefFrameProc and DefMDIChildProc are the frame's and the
// children's default procedures.
#pragma once

#include "platform/win/WinDefs.h"

#define MDICLIENT_CLASS "MDIClient"

// Client styles.
#define MDIS_ALLCHILDSTYLES 0x0001

// WM_MDITILE and WM_MDICASCADE flags.
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDITILE_ZORDER 0x0004

// The lpParam of the client's CreateWindow.
typedef struct tagCLIENTCREATESTRUCT {
  HMENU hWindowMenu;  // the pop-up that lists the children (may be null)
  UINT idFirstChild;  // the first child's id; the others follow
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;

// WM_MDICREATE's lParam; the child's WM_CREATE finds it in CREATESTRUCT::lpCreateParams.
typedef struct tagMDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
} MDICREATESTRUCT, *LPMDICREATESTRUCT;

// The menu the client shows as "more windows" once the list has nine entries: item
// idFirstChild + 9 opens a dialog listing all children.
#define MDI_MORE_WINDOWS_INDEX 9

LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The "more windows" box: every visible child of the client by title, the active one chosen;
// the child picked, null when the box is cancelled.
HWND QChooseMDIChild(HWND hWndFrame, HWND hWndMDIClient);
LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 (close), Ctrl+F6 / Ctrl+Tab (next), Ctrl+Shift+F6 (previous) and Alt+- (the child's
// system menu) for the active child; TRUE when the key was one of them.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);
HWND CreateMDIWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                     HWND hWndParent, HINSTANCE hInstance, LPARAM lParam);
WORD TileWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids);
WORD CascadeWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids);
