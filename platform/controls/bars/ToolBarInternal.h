// Inside the "ToolbarWindow32" class: a bar's state, shared by the control, its
// customisation dialog and the saving and restoring of its layout.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/bars/ToolBarSaveDefs.h"

namespace qtb {

struct Button {
  int image = 0;
  int command = 0;
  BYTE state = 0;
  BYTE style = 0;
  DWORD_PTR data = 0;
  INT_PTR iString = -1;  // as the program gave it
  std::string text;      // the text shown (from the string pool, a pointer or TBIF_TEXT)
  int cx = 0;            // a width set by TBIF_SIZE; 0: measured
  RECT rect{};           // laid out; empty while hidden
  bool visible() const { return !(state & TBSTATE_HIDDEN); }
  bool separator() const { return style & BTNS_SEP; }
};

struct Bar {
  std::vector<Button> buttons;
  std::vector<std::string> strings;  // TB_ADDSTRING's pool
  SIZE bitmap{16, 15};
  SIZE button{24, 22};
  bool buttonSizeSet = false;
  SIZE padding{7, 6};
  HIMAGELIST images = nullptr, hotImages = nullptr, disabledImages = nullptr;
  bool ownImages = false;  // made by TB_ADDBITMAP
  DWORD exStyle = 0;
  int indent = 0;
  HWND tips = nullptr;
  std::vector<UINT_PTR> tipIds;  // the tools registered with the tips
  HWND notify = nullptr;         // TB_SETPARENT
  HFONT font = nullptr;
  UINT structSize = sizeof(TBBUTTON);
  int rows = 1;
  int maxTextRows = 1;  // TB_SETMAXTEXTROWS; 0: texts are not shown
  SIZE extent{0, 0};  // of all buttons as laid out
  int hot = -1;
  int pressed = -1;   // the button held down by the mouse
  bool pressedInside = false;
  int moving = -1;    // the button being dragged along an adjustable bar (Shift held)
  bool trackingLeave = false;
  bool placing = false;
  bool customizing = false;
};

Bar* BarOf(HWND hwnd);
HWND NotifyWindow(HWND hwnd, const Bar* b);
// WM_NOTIFY with a tool bar record; returns the answer.
LRESULT NotifyToolBar(HWND hwnd, Bar* b, UINT code, int item, const Button* button = nullptr,
                      LPSTR text = nullptr, int cchText = 0);
void Relayout(HWND hwnd, Bar* b);
int IndexOfCommand(const Bar* b, int command);
Button FromRecord(const Bar* b, const TBBUTTON& t);
TBBUTTON ToRecord(const Button& b);
bool Insert(HWND hwnd, Bar* b, int index, const Button& button);
bool Delete(HWND hwnd, Bar* b, int index);

// The customisation dialog (TB_CUSTOMIZE).
LRESULT Customize(HWND hwnd, Bar* b);
// TB_SAVERESTORE.
LRESULT SaveRestore(HWND hwnd, Bar* b, bool save, const TBSAVEPARAMS* where);

}  // namespace qtb
