/*
 * Builds one shared set of system colours, brushes and fonts and owns the handles until exit. The
 * first GetGlobalGdi call runs the constructor, which reads the colours and makes the brushes from
 * them, then derives the fonts from the system's menu font and measures two of them. Painting code
 * borrows these handles and must not delete them, since the destructor does. CreateFontByStyle
 * stands apart: it keeps nothing, and its font belongs to the caller.
 */
#include "core/base/GlobalGdi.h"

#include <strings.h>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/sys/process/SysInfo.h"
#include "platform/win/Paint.h"

namespace {

constexpr char kSongTi[] = "\xcb\xce\xcc\xe5";  // 宋体

// The new brush is already made when the old one is deleted. If making it failed, the field
// becomes null, which the destructor skips.
void Replace(HBRUSH& brush, HBRUSH made) {
  if (brush) DeleteObject(brush);
  brush = made;
}

// Enumeration callback: `found` carries the address of the caller's bool. Returning 0 ends the
// enumeration at the first match, 1 asks for the next family.
int CALLBACK FindFamily(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM found) {
  if (strcasecmp(lf->lfFaceName, "Tahoma") == 0) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
  }
  return 1;
}

// Gives 0 without a device context or font, so a font that could not be made counts as no height.
int TextHeight(HDC hdc, HFONT font) {
  if (!hdc || !font) return 0;
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  // The font must leave the device context before that is released or the font deleted.
  SelectObject(hdc, old);
  return tm.tmHeight + 2;
}

}  // namespace

CGlobalGdi::CGlobalGdi() {
  MakeColours();
  MakeFonts();
}

CGlobalGdi::~CGlobalGdi() {
  for (HBRUSH b : {m_hHighlightBrush, m_hShadowBrush, m_faceSlot.brush, m_hFaceBrush, m_hSelectionBrush,
                   m_hLightBrush, m_hDarkShadowBrush})
    if (b) DeleteObject(b);
  for (auto& slot : m_slots)
    if (slot.brush) DeleteObject(slot.brush);
  for (HGDIOBJ h : m_hSpare)
    if (h) DeleteObject(h);
  for (HFONT f : {m_hFont, m_hBoldFont, m_hUnderlineFont, m_hVerticalFont, m_hVerticalCaptionFont})
    if (f) DeleteObject(f);
}

void CGlobalGdi::MakeColours() {
  m_clrBtnFace = GetSysColor(COLOR_BTNFACE);
  m_clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
  m_clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrBtnText = GetSysColor(COLOR_BTNTEXT);
  m_clrWindowFrame = GetSysColor(COLOR_WINDOWFRAME);
  m_clr3DDkShadow = GetSysColor(COLOR_3DDKSHADOW);
  m_clr3DLight = GetSysColor(COLOR_3DLIGHT);
  m_clrGrayText = GetSysColor(COLOR_GRAYTEXT);
  m_clrHighlight = GetSysColor(COLOR_HIGHLIGHT);
  m_clrHighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);

  m_faceSlot.colour = m_clrBtnFace;
  m_faceSlot.textColour = m_clrBtnText;
  SetSlotBrush(&m_faceSlot.brush, m_faceSlot.colour);
  for (int i = 0; i < 8; ++i) {
    m_slots[i].colour = i == 0 ? m_clrBtnFace : RGB(255, 255, 255);
    m_slots[i].textColour = m_clrBtnText;
    m_slots[i].spare = 0;
    SetSlotBrush(&m_slots[i].brush, m_slots[i].colour);
  }

  Replace(m_hHighlightBrush, CreateSolidBrush(m_clrBtnHighlight));
  Replace(m_hShadowBrush, CreateSolidBrush(m_clrBtnShadow));
  Replace(m_hFaceBrush, CreateSolidBrush(m_clrBtnFace));
  Replace(m_hSelectionBrush, CreateSolidBrush(m_clrHighlight));
  Replace(m_hDarkShadowBrush, CreateSolidBrush(m_clr3DDkShadow));

  HDC screen = GetDC(nullptr);
  // Without a screen the depth counts as 32, which leads MakeLightBrush to the solid colour.
  m_nBitsPerPixel = screen ? GetDeviceCaps(screen, BITSPIXEL) : 32;
  if (screen) ReleaseDC(nullptr, screen);
  // Comes last because it needs the depth and both colours read above.
  Replace(m_hLightBrush, MakeLightBrush(m_nBitsPerPixel, m_clrBtnFace, m_clrBtnHighlight));
}

HBRUSH CGlobalGdi::MakeLightBrush(int bitsPerPixel, COLORREF face, COLORREF highlight) {
  if (bitsPerPixel > 8) {
    // The difference is signed, so a highlight darker than the face works too: 200 and 255 give
    // 200 + 27 = 227, 255 and 0 give 255 - 127 = 128.
    auto half = [](int a, int b) { return static_cast<BYTE>(a + (b - a) / 2); };
    return CreateSolidBrush(RGB(half(GetRValue(face), GetRValue(highlight)),
                                half(GetGValue(face), GetGValue(highlight)),
                                half(GetBValue(face), GetBValue(highlight))));
  }
  // An 8 x 8 one-bit picture, colour 0 the face and colour 1 the highlight, rows of
  // alternating 0xAA and 0x55 (each row padded to 4 bytes).
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
    // One DWORD per row meets the 4-byte row padding; the low byte, first in memory, holds the
    // eight pixels. Header, colours and rows must stay adjacent in this order, as the brush call
    // takes a packed bitmap.
    DWORD rows[8];
  } dib{};
  dib.header.biSize = sizeof(BITMAPINFOHEADER);
  dib.header.biWidth = 8;
  dib.header.biHeight = 8;
  dib.header.biPlanes = 1;
  dib.header.biBitCount = 1;
  dib.header.biCompression = BI_RGB;
  dib.colours[0] = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
  dib.colours[1] = RGBQUAD{GetBValue(highlight), GetGValue(highlight), GetRValue(highlight), 0};
  for (int i = 0; i < 8; ++i) dib.rows[i] = (i % 2) ? 0x55 : 0xAA;
  return CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
}

LOGFONTA CGlobalGdi::InterfaceLogFont(const LOGFONTA& menuFont) {
  LOGFONTA lf{};
  lf.lfHeight = menuFont.lfHeight;
  lf.lfWeight = menuFont.lfWeight;
  lf.lfItalic = menuFont.lfItalic;
  std::memcpy(lf.lfFaceName, menuFont.lfFaceName, sizeof lf.lfFaceName);
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  // A menu font with a higher character set, such as GB2312 (134), keeps its own face.
  if (menuFont.lfCharSet <= SYMBOL_CHARSET) {
    bool tahoma = false;
    HDC hdc = CreateCompatibleDC(nullptr);
    EnumFontFamilies(hdc, nullptr, FindFamily, reinterpret_cast<LPARAM>(&tahoma));
    if (hdc) DeleteDC(hdc);
    // strncpy fills the rest with zeros, so nothing of a longer menu face name remains behind the
    // new one.
    std::strncpy(lf.lfFaceName, tahoma ? "Tahoma" : "MS Sans Serif", LF_FACESIZE - 1);
  }
  return lf;
}

void CGlobalGdi::MakeFonts() {
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTA lf = InterfaceLogFont(metrics.lfMenuFont);
  m_hFont = CreateFontIndirect(&lf);
  // One record serves three fonts, so the underline is cleared again before the bold font is made.
  lf.lfUnderline = TRUE;
  m_hUnderlineFont = CreateFontIndirect(&lf);
  lf.lfUnderline = FALSE;
  lf.lfWeight = FW_BOLD;
  m_hBoldFont = CreateFontIndirect(&lf);

  // Without this stock font both vertical fonts stay null and m_nVerticalTextHeight becomes 0.
  if (HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT)) {
    LOGFONTA vertical{};
    if (GetObject(gui, sizeof vertical, &vertical)) {
      vertical.lfHeight = metrics.lfMenuFont.lfHeight;
      vertical.lfWeight = metrics.lfMenuFont.lfWeight;
      vertical.lfItalic = metrics.lfMenuFont.lfItalic;
      std::memset(vertical.lfFaceName, 0, sizeof vertical.lfFaceName);
      std::strncpy(vertical.lfFaceName, "Arial", LF_FACESIZE - 1);
      vertical.lfOrientation = 900;
      // Escapement counts tenths of a degree counter-clockwise: 2700 is 270 degrees, 900 is 90.
      vertical.lfEscapement = 2700;
      m_hVerticalFont = CreateFontIndirect(&vertical);
      vertical.lfEscapement = 900;
      m_hVerticalCaptionFont = CreateFontIndirect(&vertical);
    }
  }

  HDC screen = GetDC(nullptr);
  HDC hdc = screen ? screen : CreateCompatibleDC(nullptr);
  m_nTextHeight = TextHeight(hdc, m_hFont);
  m_nVerticalTextHeight = TextHeight(hdc, m_hVerticalFont);
  // A context from GetDC is released, one from CreateCompatibleDC deleted; the two calls are not
  // interchangeable.
  if (screen) {
    ReleaseDC(nullptr, screen);
  } else if (hdc) {
    DeleteDC(hdc);
  }

  OSVERSIONINFO version{};
  version.dwOSVersionInfoSize = sizeof version;
  // True for NT 4 (major version 4), false from Windows 2000 (5.0) on.
  m_bOldNT = GetVersionEx(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
             version.dwMajorVersion < 5;
  m_pReserved = nullptr;
}

CGlobalGdi& GetGlobalGdi() {
  static CGlobalGdi gdi;
  return gdi;
}

// Changes the brush alone; the caller sets the slot's colour field itself, as MakeColours does.
// Copies of the old handle are dead afterwards.
void SetSlotBrush(HBRUSH* brush, COLORREF colour) {
  if (!brush) return;
  if (*brush) DeleteObject(*brush);
  *brush = CreateSolidBrush(colour);
}

HFONT CreateFontByStyle(LPCSTR face, int height, int flags) {
  // An empty face overrides the caller's height and flags as well.
  if (!face || !*face) {
    face = kSongTi;
    height = 16;
    flags = 0;
  }
  LOGFONTA lf{};
  // A negative height asks for character height without internal leading, a positive one for cell
  // height.
  lf.lfHeight = -height;
  lf.lfWeight = (flags & FONT_STYLE_BOLD) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (flags & FONT_STYLE_ITALIC) ? TRUE : FALSE;
  lf.lfUnderline = (flags & FONT_STYLE_UNDERLINE) ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Names beyond 31 bytes are cut; the zeroed record keeps the terminator.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
