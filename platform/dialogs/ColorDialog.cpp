// ChooseColor: the basic colours, the caller's sixteen custom colours and, opened fully, the
// red, green and blue of the colour being defined.
#include <algorithm>
#include <cstring>

#include "platform/dialogs/CommonDialogApi.h"
#include "platform/dialogs/CommonDialogKit.h"
#include "platform/gdi/gdi.h"

using namespace commdlg;

namespace {

// Six rows of eight: light to dark across the hues, then greys.
const COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

constexpr int kCellW = 16, kCellH = 12;  // dialog units
// In dialog units: six basic rows end at 16 + 72 = 88, and two custom rows at 112 + 24 = 136, just
// above the button at 140.
constexpr int kBasicX = 6, kBasicY = 16, kCustomY = 112;
constexpr int kNarrow = 142, kWide = 290, kHeight = 186;

// A working copy for the life of the dialog. The caller's structure is written only on OK.
struct ColorBox {
  LPCHOOSECOLOR cc;
  COLORREF current = 0;
  COLORREF custom[16] = {};
  // The slot the next "add" fills, from 0 to 15.
  int customNext = 0;
  bool full = false;
  // Set while the program itself writes the number boxes.
  bool updating = false;
};

// Paint and Click both use this, so what is drawn and what is hit agree. Index 10 in the basic
// block is column 2, row 1: x 6 + 32 = 38, y 16 + 12 = 28. Cells are 2 units smaller than their
// pitch, which leaves the gaps.
RECT Cell(HWND dialog, int top, int index) {
  return Units(dialog, kBasicX + (index % 8) * kCellW, top + (index / 8) * kCellH, kCellW - 2, kCellH - 2);
}

void ShowNumbers(HWND dialog, ColorBox& box) {
  // Setting the text of an edit box sends EN_CHANGE before the call returns. The flag lets
  // ColorProc tell these writes from the user's typing.
  box.updating = true;
  char t[8];
  const int ids[] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
  const int values[] = {GetRValue(box.current), GetGValue(box.current), GetBValue(box.current)};
  for (int i = 0; i < 3; ++i) {
    snprintf(t, sizeof t, "%d", values[i]);
    SetDlgItemText(dialog, ids[i], t);
  }
  box.updating = false;
  InvalidateRect(dialog, nullptr, FALSE);
}

// Widens the dialog to show controls that WM_INITDIALOG already made beyond the narrow right edge.
// Nothing narrows it again, and the button stays disabled.
void OpenFully(HWND dialog, ColorBox& box) {
  box.full = true;
  RECT wide = Units(dialog, 0, 0, kWide, kHeight), win, client;
  GetWindowRect(dialog, &win);
  GetClientRect(dialog, &client);
  // Borders take the same width at either size, so adding this difference to the wanted client
  // width gives the window width. The height is left as it was.
  int frame = (win.right - win.left) - client.right;
  SetWindowPos(dialog, nullptr, 0, 0, wide.right + frame, win.bottom - win.top, SWP_NOMOVE | SWP_NOZORDER);
  // The button goes grey: what it opened takes the focus.
  HWND mix = GetDlgItem(dialog, COLOR_MIX);
  if (GetFocus() == mix) SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, COLOR_RED)), TRUE);
  EnableWindow(mix, FALSE);
  ShowNumbers(dialog, box);
}

void Paint(HWND dialog, ColorBox& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  // r is a copy, so the caller's rectangle is untouched. The fill is 2 pixels inside the cell, and
  // the mark of a chosen colour goes back out by 3, ending 1 pixel outside it.
  auto swatch = [&](RECT r, COLORREF c, bool chosen) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    InflateRect(&r, -2, -2);
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
    if (chosen) {
      InflateRect(&r, 3, 3);
      DrawFocusRect(dc, &r);
    }
  };
  // The mark follows the colour's value, not the click: typing 255, 0, 0 marks the red cell, and
  // RGB(64, 0, 64), which is in the table twice, marks both of its cells.
  for (int i = 0; i < 48; ++i) swatch(Cell(dialog, kBasicY, i), kBasic[i], kBasic[i] == box.current);
  for (int i = 0; i < 16; ++i) swatch(Cell(dialog, kCustomY, i), box.custom[i], false);
  if (box.full) swatch(Units(dialog, 152, 16, 60, 40), box.current, false);
  EndPaint(dialog, &ps);
}

// A point in the gaps or outside both blocks changes nothing and answers false.
bool Click(HWND dialog, ColorBox& box, POINT p) {
  for (int i = 0; i < 48; ++i) {
    RECT r = Cell(dialog, kBasicY, i);
    if (PtInRect(&r, p)) {
      box.current = kBasic[i];
      ShowNumbers(dialog, box);
      return true;
    }
  }
  for (int i = 0; i < 16; ++i) {
    RECT r = Cell(dialog, kCustomY, i);
    if (PtInRect(&r, p)) {
      box.current = box.custom[i];
      box.customNext = i;  // "add" fills the slot last picked
      ShowNumbers(dialog, box);
      return true;
    }
  }
  return false;
}

INT_PTR CALLBACK ColorProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // box can still be null for messages that arrive before WM_INITDIALOG, hence the tests in the
  // other cases.
  auto* box = QDialogObject<ColorBox>(dialog, msg, lp);
  switch (msg) {
    case WM_INITDIALOG: {
      Add(dialog, "Static", "\xBB\xF9\xB1\xBE\xD1\xD5\xC9\xAB(&B):", 0, -1, 6, 6, 130, 9);  // 基本颜色
      Add(dialog, "Static", "\xD7\xD4\xB6\xA8\xD2\xE5\xD1\xD5\xC9\xAB(&C):", 0, -1, 6, 102, 130, 9);  // 自定义颜色
      HWND mix = Add(dialog, "Button", "\xB9\xE6\xB6\xA8\xD7\xD4\xB6\xA8\xD2\xE5\xD1\xD5\xC9\xAB(&D) >>", WS_TABSTOP,
                     COLOR_MIX, 6, 140, 130, 14);  // 规定自定义颜色
      if (box->cc->Flags & CC_PREVENTFULLOPEN) EnableWindow(mix, FALSE);
      OkCancel(dialog, 6, 162);
      const char* labels[] = {"\xBA\xEC(&R):", "\xC2\xCC(&G):", "\xC0\xB6(&U):"};  // 红 绿 蓝
      const int ids[] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
      // The number boxes are made even when the dialog opens narrow; at x 222 and beyond they lie
      // outside its 142 units until OpenFully widens it.
      for (int i = 0; i < 3; ++i) {
        Add(dialog, "Static", labels[i], 0, -1, 222, 18 + i * 16, 30, 9);
        Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | ES_NUMBER, ids[i], 252, 16 + i * 16, 30, 12);
        SendDlgItemMessage(dialog, ids[i], EM_LIMITTEXT, 3, 0);
      }
      Add(dialog, "Button", "\xCC\xED\xBC\xD3\xB5\xBD\xD7\xD4\xB6\xA8\xD2\xE5\xD1\xD5\xC9\xAB(&A)", WS_TABSTOP,
          COLOR_ADD, 152, 140, 130, 14);  // 添加到自定义颜色
      ShowNumbers(dialog, *box);
      // CC_PREVENTFULLOPEN wins when both flags are given.
      if ((box->cc->Flags & CC_FULLOPEN) && !(box->cc->Flags & CC_PREVENTFULLOPEN)) OpenFully(dialog, *box);
      return TRUE;
    }
    case WM_PAINT:
      if (!box) return FALSE;
      Paint(dialog, *box);
      return TRUE;
    case WM_LBUTTONDOWN:
      if (box) Click(dialog, *box, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return TRUE;
    case WM_COMMAND: {
      if (!box) return FALSE;
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) {
        // Cancelling skips this, so custom colours added during the dialog are then lost along
        // with the chosen colour.
        box->cc->rgbResult = box->current;
        if (box->cc->lpCustColors) memcpy(box->cc->lpCustColors, box->custom, sizeof box->custom);
        EndDialog(dialog, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else if (id == COLOR_MIX) {
        OpenFully(dialog, *box);
      } else if (id == COLOR_ADD) {
        // Slots are filled in turn and wrap from 15 to 0. After a click on custom slot 5, two
        // additions fill slots 5 and 6.
        box->custom[box->customNext] = box->current;
        box->customNext = (box->customNext + 1) % 16;
        InvalidateRect(dialog, nullptr, FALSE);
      } else if ((id == COLOR_RED || id == COLOR_GREEN || id == COLOR_BLUE) && code == EN_CHANGE && !box->updating) {
        long v = 0;
        if (!Number(dialog, id, &v)) return TRUE;  // an empty box while typing changes nothing
        // Three digits allow up to 999, so 300 counts as 255. The box keeps showing what was
        // typed, since rewriting it would disturb the typing.
        int c = int(std::clamp(v, 0L, 255L));
        // The other two channels come from the current colour; the conditional below picks which
        // of the three variables receives c.
        int r = GetRValue(box->current), g = GetGValue(box->current), b = GetBValue(box->current);
        (id == COLOR_RED ? r : id == COLOR_GREEN ? g : b) = c;
        box->current = RGB(r, g, b);
        InvalidateRect(dialog, nullptr, FALSE);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL ChooseColor(LPCHOOSECOLOR cc) {
  if (!RequestSizeOk(cc)) return FALSE;
  // Clears any earlier error, so that a cancelled dialog reads as 0.
  QSetCommDlgError(0);
  ColorBox box{cc};
  // Only the three colour bytes are kept, because a stray high byte would stop the colour from
  // matching its cell in the table.
  box.current = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : RGB(0, 0, 0);
  // Without an array from the caller the sixteen slots start white, and colours added to them last
  // only for this call.
  if (cc->lpCustColors) memcpy(box.custom, cc->lpCustColors, sizeof box.custom);
  else std::fill(std::begin(box.custom), std::end(box.custom), RGB(255, 255, 255));
  // box lives on this stack frame and the dialog works on it through the pointer, so Run must not
  // return before the dialog has ended.
  return Run("\xD1\xD5\xC9\xAB", kNarrow, kHeight, cc->hwndOwner, ColorProc, &box) == IDOK;  // 颜色
}
