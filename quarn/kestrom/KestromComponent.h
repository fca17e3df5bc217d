// The formula component's state and the dispatch of its exports: the keyboard wizard's list
// and window, the colours the page frames hand over and the main window of the program. One
// object per loaded library; everything runs on the program's user-interface thread.
#pragma once

#include "platform/platform.h"
#include "quarn/kestrom/KeyWizardIndex.h"

class CKestromComponent {
 public:
  static CKestromComponent& Get();

  // QevOpenExpress: the second argument is the KestromOpenInfo of the request (the first is
  // the caller's own value); a request without one, or of a window type that is not built
  // here, answers null. The windows: the keyboard wizard (0x600), the indicator chooser
  // (0x7xx), stock selection (0x900; an analysis report's 0x910 without a text, 0x920 and
  // 0x930), the system test (0x950), the formula search (0xD00), the
  // alarm monitor (0xE00) and for a chart's indicator its formula editor (0x100, 0x300 with
  // its parameters chosen, 0xF00) and its note (0x200); the navigation bar's formula folder
  // (0x400) answers its window handle. The keyboard wizard answers its window; announcements
  // answer 1, and so does 0x2000, which keeps the common-indicator marks told so far. 0x910
  // with a path as its text imports that formula file into the user's formulas: 1, or null
  // (with an error line saying why) when the file is refused.
  void* OpenExpress(void* pFirst, void* pSecond);
  // QevOpenCompile (window, 0, mode): mode 2 at the program's start-up remembers the main
  // window, takes the program's shared block from it (the user's formulas go to the
  // program's catalogue, the kept common indicators back to its list) and answers 1; the other modes open formula management over the window
  // (1 when it is open).
  int OpenCompile(void* pWindow, void* pSecond, void* pMode);
  // QevOnMessage (message, code, pointer): code 4106 tells of a program formula whose
  // common-indicator mark changed (answers 1); other codes answer 0.
  int OnMessage(UINT nMessage, WPARAM wCode, LPARAM lParam);
  // QevCloseCompile, the component's close at the program's end: closes its windows, forgets
  // the key wizard's list, the main window, the program's block, the user's formulas and the
  // colours (a later use starts afresh); answers 1.
  int CloseCompile(void* pArg);
  // SetControlColor (kind, ControlColorBlock): the windows take its first entry's colours.
  void SetControlColor(int nKind, const void* pBlock);

  CKeyWizardIndex& GetKeyWizardIndex() { return m_index; }
  HWND GetMainWindow() const { return m_hMainWnd; }
  // The colours of the component's windows and a brush of the background.
  COLORREF GetBackColor() const { return m_crBack; }
  COLORREF GetTextColor() const { return m_crText; }
  HBRUSH GetBackBrush();
  // A control of the component's windows painted in its colours: the brush of its background.
  HBRUSH PaintControl(CDC* pDC);

 private:
  CKestromComponent() = default;
  ~CKestromComponent();

  CKeyWizardIndex m_index;
  HWND m_hMainWnd = nullptr;
  COLORREF m_crBack = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  BOOL m_bColorsSet = FALSE;
  HBRUSH m_hBackBrush = nullptr;
};
