// The main window's caption is its menu bar: the frame paints the bar's free area with the
// skin, the product title and the active page's name, draws the Top row of the title buttons
// at the right end, and lets the user drag and maximise the window by the bar. The same
// skin draws the title strip of a chart box.
#pragma once

#include <memory>

#include "platform/platform.h"

class CTkToolControlBar;
class CTitleButtonGroup;

// The caption's pictures of the settings folder, the Top row and the sub-title setting, each
// read on first use and kept. The program has one (below); the functions after it use that.
class CMenuBarCaption {
 public:
  CMenuBarCaption();
  ~CMenuBarCaption();
  CMenuBarCaption(const CMenuBarCaption&) = delete;
  CMenuBarCaption& operator=(const CMenuBarCaption&) = delete;

  LRESULT Paint(CDC* pDC, const CRect& rcBar, LPCSTR pszTitle = nullptr, LPCSTR pszSubTitle = nullptr);
  int LayoutButtons(CDC* pDC, const CRect& rcBar);
  bool OnButtonMouse(CPoint point, CWnd* pBar, UINT message);
  CTitleButtonGroup& Buttons();
  int DrawBoxTitleStrip(CDC* pDC, const CRect& rc, DWORD dwFlags, LPCSTR pszTextA, LPCSTR pszTextB);

 private:
  struct State;
  bool SubTitlesOff();
  std::unique_ptr<State> m_pState;
};
CMenuBarCaption& ProgramMenuBarCaption();

// Paints the caption over rcBar; pszTitle and pszSubTitle replace the client title and the
// page name when given. 0 when the caption pictures are missing (only the skin is drawn).
LRESULT PaintMenuBarCaption(CDC* pDC, const CRect& rcBar, LPCSTR pszTitle = nullptr, LPCSTR pszSubTitle = nullptr);
// Draws the Top row from the bar's right edge; the width it takes.
int LayoutMenuBarButtons(CDC* pDC, const CRect& rcBar);
// Mouse over the Top row (bar coordinates); true when a button took the message.
bool OnMenuBarButtonMouse(CPoint point, CWnd* pBar, UINT message);
// Press drags the main window, double click maximises or restores it; true when taken.
bool OnMenuBarMouse(CWnd* pBar, CPoint point, UINT message);

// The four hooks in the toolkit menu bar's form.
LRESULT MenuBarPaintHook(CDC* pDC, const CRect& rcFree, UINT nFlags, LPARAM, LPARAM);
LRESULT MenuBarLayoutHook(CDC* pDC, const CRect& rcFree, UINT nFlags, LPARAM, LPARAM);
LRESULT MenuBarButtonMouseHook(CTkToolControlBar* pBar, UINT nFlags, int x, int y, const CRect& rcFree, UINT message);
LRESULT MenuBarMouseHook(CTkToolControlBar* pBar, UINT nFlags, int x, int y, const CRect& rcFree, UINT message);

// The Top row of the menu bar (loaded on first use).
CTitleButtonGroup& GetMenuBarButtons();

// The title strip of a chart box: "title_Chart.bmp" stretched over rc, the maximise (flag
// 0x2000) or restore (0x1000) mark in the 32-pixel square at the right end, then text B and,
// when both fit, text A. 0 without the strip picture.
int DrawBoxTitleStrip(CDC* pDC, const CRect& rc, DWORD dwFlags, LPCSTR pszTextA, LPCSTR pszTextB);
