/*
 * Answers queries for system colours, their brushes and desktop settings from fixed tables in the
 * process rather than from an operating system. Colours and the work area can be changed at run
 * time; the other settings are constants in the switch. One mutex guards the colour table, the
 * brush cache and the work area. A brush is made on first request and then kept, and a colour
 * change is written into the cached brush too, so handles already given out follow the table.
 */
#include "platform/gdi/SystemColors.h"

#include <cstring>
#include <mutex>

#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"

using namespace gdi;

namespace {

constexpr int kColors = 31;

// The classic scheme: grey 3-D faces, navy captions and selection.
COLORREF g_colors[kColors] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // (unused)
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// Not recursive: code that runs while it is held must not call back into a function here that
// takes it.
std::mutex g_lock;
// Filled on demand by GetSysColorBrush; a null entry means no one has asked for that brush yet, so
// SetSysColors has nothing to update for it.
Brush* g_brushes[kColors] = {};

int g_workArea[4] = {0, 0, 0, 0};
bool g_workAreaSet = false;

// Clears the whole structure first, so italic, underline, width and the rest are zero. A negative
// height asks for a character height, without internal leading, instead of a cell height.
void SetFont(LOGFONTA& lf, int height, int weight) {
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = GB2312_CHARSET;
  std::strcpy(lf.lfFaceName, "\xCB\xCE\xCC\xE5");  // 宋体
}

}  // namespace

COLORREF GetSysColor(int index) {
  // An index outside 0..30 gives 0, which a caller cannot tell from black.
  if (index < 0 || index >= kColors) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  return g_colors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kColors) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  // The check and the creation happen under one lock, so two threads asking at once get the same
  // handle.
  if (!g_brushes[index]) {
    auto* b = new Brush;
    b->color = g_colors[index];
    // Marks the brush as one that DeleteObject leaves alone; the cache goes on handing out this
    // handle.
    b->stock = true;
    Register(b);
    g_brushes[index] = b;
  }
  return HBRUSH(g_brushes[index]);
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors) {
  if (!indexes || !colors) return FALSE;
  std::lock_guard<std::mutex> lock(g_lock);
  for (int i = 0; i < count; ++i) {
    int k = indexes[i];
    // A bad index is skipped and the remaining pairs still apply; the call returns TRUE all the
    // same. If an index appears twice, the later colour wins.
    if (k < 0 || k >= kColors) continue;
    // Keeps the three colour bytes of a COLORREF and drops the flag byte above them.
    g_colors[k] = colors[i] & 0xFFFFFF;
    if (g_brushes[k]) g_brushes[k]->color = g_colors[k];
  }
  return TRUE;
}

// Writes a setting's value where the caller asked for it; FALSE without a place for it.
template <class T>
static BOOL AnswerSpi(PVOID data, T value) {
  if (!data) return FALSE;
  *static_cast<T*>(data) = value;
  return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT param, PVOID data, UINT) {
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(data);
      if (!m) return FALSE;
      // The caller's cbSize limits how much is copied back, and 0 stands for the full structure. A
      // caller whose structure ends before iPaddedBorderWidth passes 4 bytes less and gets
      // everything up to that field.
      UINT size = m->cbSize ? m->cbSize : UINT(sizeof *m);
      NONCLIENTMETRICSA v{};
      // The copy below covers this field too, so the caller finds the size that was used.
      v.cbSize = size;
      v.iBorderWidth = 1;
      v.iScrollWidth = 16;
      v.iScrollHeight = 16;
      v.iCaptionWidth = 18;
      v.iCaptionHeight = 18;
      SetFont(v.lfCaptionFont, -12, FW_BOLD);
      v.iSmCaptionWidth = 12;
      v.iSmCaptionHeight = 15;
      SetFont(v.lfSmCaptionFont, -12, FW_BOLD);
      v.iMenuWidth = 18;
      v.iMenuHeight = 18;
      SetFont(v.lfMenuFont, -12, FW_NORMAL);
      SetFont(v.lfStatusFont, -12, FW_NORMAL);
      SetFont(v.lfMessageFont, -12, FW_NORMAL);
      std::memcpy(m, &v, std::min<size_t>(size, sizeof v));
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      if (!data) return FALSE;
      SetFont(*static_cast<LOGFONTA*>(data), -12, FW_NORMAL);
      return TRUE;
    case SPI_GETWORKAREA: {
      auto* rc = static_cast<RECT*>(data);
      if (!rc) return FALSE;
      // Held while all four edges are read, so a concurrent SPI_SETWORKAREA cannot give a mix of
      // old and new edges. Until one has been set, the work area is the full screen.
      std::lock_guard<std::mutex> lock(g_lock);
      if (g_workAreaSet) *rc = {g_workArea[0], g_workArea[1], g_workArea[2], g_workArea[3]};
      else *rc = {0, 0, GetDeviceCaps(nullptr, HORZRES), GetDeviceCaps(nullptr, VERTRES)};
      return TRUE;
    }
    case SPI_SETWORKAREA: {
      auto* rc = static_cast<RECT*>(data);
      if (!rc) return FALSE;
      std::lock_guard<std::mutex> lock(g_lock);
      g_workArea[0] = rc->left, g_workArea[1] = rc->top, g_workArea[2] = rc->right, g_workArea[3] = rc->bottom;
      g_workAreaSet = true;
      return TRUE;
    }
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      // The template argument fixes how many bytes are written through data, so it must match the
      // type callers pass for that action.
      return AnswerSpi<UINT>(data, 4);
    case SPI_GETMOUSEHOVERTIME:
      return AnswerSpi<UINT>(data, 400);
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS:
      return AnswerSpi<UINT>(data, 3);
    case SPI_GETMENUSHOWDELAY:
      return AnswerSpi<DWORD>(data, 400);
    case SPI_GETKEYBOARDDELAY:
      return AnswerSpi<int>(data, 1);
    case SPI_GETKEYBOARDSPEED:
      return AnswerSpi<DWORD>(data, 31);
    case SPI_GETBORDER:
      return AnswerSpi<int>(data, 1);
    case SPI_ICONHORIZONTALSPACING:
    case SPI_ICONVERTICALSPACING:
      // Unlike the settings answered through AnswerSpi, a null data still returns TRUE here.
      if (data) *static_cast<int*>(data) = 75;
      return TRUE;
    // Switches of the classic look: keyboard cues shown, no animations or shadows.
    case SPI_GETKEYBOARDCUES:
    case SPI_GETICONTITLEWRAP:
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETBEEP:
      return AnswerSpi<BOOL>(data, action == SPI_GETBEEP ? FALSE : TRUE);
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETUIEFFECTS:
    case SPI_GETCLIENTAREAANIMATION:
    case SPI_GETMENUDROPALIGNMENT:
      return AnswerSpi<BOOL>(data, FALSE);
  }
  (void)param;
  // Actions without a case end here with the caller's data untouched.
  return FALSE;
}
