// ChooseFont: the layer's font families (Chinese faces first among them, each drawn by an
// installed font), the style, the size in points and, with CF_EFFECTS, strike-out,
// underline and colour; a sample shows the choice.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs/CommonDialogApi.h"
#include "platform/dialogs/CommonDialogKit.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/gdi.h"

using namespace commdlg;

namespace {

// The index is a two-bit code: bit 0 is italic, bit 1 is bold, so entry 3 is bold italic. Choice
// takes the index apart and InitControls builds it from a LOGFONT, so the order must not change.
// The strings are GBK bytes, as the controls expect.
const char* const kStyles[] = {"\xB3\xA3\xB9\xE6", "\xD0\xB1\xCC\xE5", "\xB4\xD6\xCC\xE5",
                               "\xB4\xD6\xD0\xB1\xCC\xE5"};  // 常规 斜体 粗体 粗斜体
// Whole points offered in the drop-down list. The size box is editable, so a size outside this
// table, such as 10.5, can still be typed.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The position here is also the item index in the colour list, so ChosenColour can look the colour
// up directly. The loop in InitControls and the bound in ChosenColour both spell out 16, and must
// change together with the table.
const struct {
  const char* name;
  COLORREF colour;
} kColours[] = {
    {"\xBA\xDA\xC9\xAB", RGB(0, 0, 0)},          {"\xE8\xD7\xBA\xEC", RGB(128, 0, 0)},        // 黑色 栗色
    {"\xC2\xCC\xC9\xAB", RGB(0, 128, 0)},        {"\xE9\xCF\xE9\xAD\xC2\xCC", RGB(128, 128, 0)},  // 绿色 橄榄绿
    {"\xB2\xD8\xC7\xE0", RGB(0, 0, 128)},        {"\xD7\xCF\xC9\xAB", RGB(128, 0, 128)},      // 藏青 紫色
    {"\xC7\xE0\xC9\xAB", RGB(0, 128, 128)},      {"\xBB\xD2\xC9\xAB", RGB(128, 128, 128)},    // 青色 灰色
    {"\xD2\xF8\xC9\xAB", RGB(192, 192, 192)},    {"\xBA\xEC\xC9\xAB", RGB(255, 0, 0)},        // 银色 红色
    {"\xC1\xC1\xC2\xCC", RGB(0, 255, 0)},        {"\xBB\xC6\xC9\xAB", RGB(255, 255, 0)},      // 亮绿 黄色
    {"\xC0\xB6\xC9\xAB", RGB(0, 0, 255)},        {"\xD7\xCF\xBA\xEC", RGB(255, 0, 255)},      // 蓝色 紫红
    {"\xC7\xB3\xC0\xB6", RGB(0, 255, 255)},      {"\xB0\xD7\xC9\xAB", RGB(255, 255, 255)},    // 浅蓝 白色
};

// One run of the dialog: ChooseFont builds it on its stack and FontProc reaches it through the
// dialog. The request stays the caller's, and Accept writes the result into it.
struct FontBox {
  LPCHOOSEFONT cf;
  // An index here is also an item index in the face list, so the order must be final before
  // InitControls fills that list.
  std::vector<LOGFONT> faces;
};

// Gathers one LOGFONT per face name. The first entry with a given name wins, so its character set
// is the one Choice later returns.
int CALLBACK CollectFace(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM param) {
  auto* faces = reinterpret_cast<std::vector<LOGFONT>*>(param);
  for (const LOGFONT& f : *faces)
    if (strcmp(f.lfFaceName, lf->lfFaceName) == 0) return 1;
  // Copied whole, because the charset is needed later as well as the name. Returning 1 keeps the
  // enumeration going; 0 would end it.
  faces->push_back(*lf);
  return 1;
}

// The caller's DC decides the resolution, so a printer DC gives heights in printer pixels. Without
// one the screen's value is used, and the borrowed screen DC has to be released again.
int LogPixelsY(const CHOOSEFONT& cf) {
  if (cf.hDC) return GetDeviceCaps(cf.hDC, LOGPIXELSY);
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Gives CB_ERR, which is negative, when nothing is selected, so callers test or clamp the result
// before using it as an index.
int Selected(HWND dialog, int id) { return int(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0)); }

// The size typed or picked, in tenths of a point; 0 when it is no size.
int SizeTenths(HWND dialog) {
  double points = 0;
  if (!Decimal(dialog, IDC_FONTDLG_SIZE, &points) || points <= 0 || points > 1638) return 0;
  // 10.5 points become 105. A positive entry below 0.05 rounds to 0 and so counts as no size too.
  return int(std::lround(points * 10));
}

// The dialog's choice as a LOGFONT (height for the DC's resolution) and a point size.
bool Choice(HWND dialog, FontBox& box, LOGFONT* lf, int* tenths) {
  int face = Selected(dialog, IDC_FONTDLG_FACE);
  *tenths = SizeTenths(dialog);
  // An empty face list leaves no selection and ends here as well. On this path *lf has not been
  // written, so callers must not read it after false.
  if (face < 0 || face >= int(box.faces.size()) || *tenths == 0) return false;
  *lf = LOGFONT{};
  strcpy(lf->lfFaceName, box.faces[size_t(face)].lfFaceName);
  lf->lfCharSet = box.faces[size_t(face)].lfCharSet;
  // With no style selected the clamp turns -1 into 0, the regular style.
  int style = std::max(0, Selected(dialog, IDC_FONTDLG_STYLE));
  lf->lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
  lf->lfItalic = (style % 2) ? TRUE : FALSE;
  // A negative height asks for the character height rather than the cell height. 720 is 72 points
  // to the inch times ten: 12 points at 96 dpi give 120 * 96 / 720 = 16, stored as -16.
  lf->lfHeight = -int(std::lround(*tenths * LogPixelsY(*box.cf) / 720.0));
  // The two check boxes exist only with this flag; otherwise both fields keep the zero from
  // LOGFONT{}.
  if (box.cf->Flags & CF_EFFECTS) {
    lf->lfUnderline = IsDlgButtonChecked(dialog, IDC_FONTDLG_UNDERLINE) == BST_CHECKED;
    lf->lfStrikeOut = IsDlgButtonChecked(dialog, IDC_FONTDLG_STRIKEOUT) == BST_CHECKED;
  }
  lf->lfOutPrecision = OUT_TT_PRECIS;
  lf->lfQuality = DEFAULT_QUALITY;
  return true;
}

// Falls back to the caller's own colour when the list has no selection.
COLORREF ChosenColour(HWND dialog, const FontBox& box) {
  int c = Selected(dialog, IDC_FONTDLG_COLOR);
  return c >= 0 && c < 16 ? kColours[c].colour : box.cf->rgbColors;
}

// Rebuilds the choice from the controls on each paint, so no copy of it has to be kept in step.
// When Choice fails, for instance while the size box is empty, the frame is drawn without text.
void PaintSample(HWND dialog, FontBox& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  // The same rectangle that FontProc invalidates; the two must be changed together.
  RECT r = Units(dialog, 118, 100, 140, 40);
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  InflateRect(&r, -2, -2);
  // FontProc invalidates without erasing, so this fill is what removes the previous sample.
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  LOGFONT lf;
  int tenths;
  if (Choice(dialog, box, &lf, &tenths)) {
    // Choice computed the height for the caller's DC, which may be a printer; at 600 dpi a
    // 12-point font would be 100 pixels high here instead of 16.
    lf.lfHeight = -int(std::lround(tenths * 96 / 720.0));  // the sample is on the screen
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, (box.cf->Flags & CF_EFFECTS) ? ChosenColour(dialog, box) : RGB(0, 0, 0));
    DrawText(dc, "\xCE\xA2\xC8\xED\xD6\xD0\xCE\xC4 AaBbYyZz", -1, &r,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);  // 微软中文
    // The font must be out of the DC before it is deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(f);
  }
  EndPaint(dialog, &ps);
}

// Creates the controls, fills the lists, then sets the starting values. The lists have no sort
// style, so items keep the order of their tables and an item index can serve as a table index.
void InitControls(HWND dialog, FontBox& box) {
  const CHOOSEFONT& cf = *box.cf;
  Add(dialog, "Static", "\xD7\xD6\xCC\xE5(&F):", 0, -1, 6, 6, 100, 9);  // 字体
  Add(dialog, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_FONTDLG_FACE, 6, 16, 100, 120);
  Add(dialog, "Static", "\xD7\xD6\xD0\xCE(&Y):", 0, -1, 112, 6, 70, 9);  // 字形
  Add(dialog, "ComboBox", "", WS_TABSTOP | CBS_DROPDOWNLIST, IDC_FONTDLG_STYLE, 112, 16, 70, 80);
  Add(dialog, "Static", "\xB4\xF3\xD0\xA1(&S):", 0, -1, 188, 6, 70, 9);  // 大小
  Add(dialog, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, IDC_FONTDLG_SIZE, 188, 16, 70, 120);
  if (cf.Flags & CF_EFFECTS) {
    Add(dialog, "Button", "\xD0\xA7\xB9\xFB", BS_GROUPBOX, -1, 6, 40, 100, 70);  // 效果
    Add(dialog, "Button", "\xC9\xBE\xB3\xFD\xCF\xDF(&K)", WS_TABSTOP | BS_AUTOCHECKBOX, IDC_FONTDLG_STRIKEOUT, 12, 52,
        88, 10);  // 删除线
    Add(dialog, "Button", "\xCF\xC2\xBB\xAE\xCF\xDF(&U)", WS_TABSTOP | BS_AUTOCHECKBOX, IDC_FONTDLG_UNDERLINE, 12, 66,
        88, 10);  // 下划线
    Add(dialog, "Static", "\xD1\xD5\xC9\xAB(&C):", 0, -1, 12, 80, 88, 9);  // 颜色
    Add(dialog, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_FONTDLG_COLOR, 12, 90, 88, 120);
    int pick = 0;
    for (int i = 0; i < 16; ++i) {
      SendDlgItemMessage(dialog, IDC_FONTDLG_COLOR, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kColours[i].name));
      // The mask drops the top byte of the COLORREF, which is no part of the RGB value. A colour
      // that is not in the table leaves pick at 0, the black entry.
      if (kColours[i].colour == (cf.rgbColors & 0xFFFFFF)) pick = i;
    }
    SendDlgItemMessage(dialog, IDC_FONTDLG_COLOR, CB_SETCURSEL, WPARAM(pick), 0);
  }
  Add(dialog, "Static", "\xCA\xBE\xC0\xFD", 0, -1, 118, 90, 60, 9);  // 示例
  OkCancel(dialog, 148, 150);

  for (const LOGFONT& f : box.faces)
    SendDlgItemMessage(dialog, IDC_FONTDLG_FACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.lfFaceName));
  for (const char* s : kStyles) SendDlgItemMessage(dialog, IDC_FONTDLG_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  for (int s : kSizes) {
    // The limits are whole points, like the table, so they compare directly here; Accept has to
    // scale them by ten.
    if ((cf.Flags & CF_LIMITSIZE) && (s < cf.nSizeMin || s > cf.nSizeMax)) continue;
    char t[8];
    snprintf(t, sizeof t, "%d", s);
    SendDlgItemMessage(dialog, IDC_FONTDLG_SIZE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  }

  // The caller's font, else 宋体 regular 9 points.
  int face = 0, style = 0, tenths = 90;
  if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
    const LOGFONT& lf = *cf.lpLogFont;
    // The match ignores case, and a name that is not installed leaves face at 0, the first in the
    // list.
    for (size_t i = 0; i < box.faces.size(); ++i)
      if (strcasecmp(box.faces[i].lfFaceName, lf.lfFaceName) == 0) face = int(i);
    // Semibold and heavier count as bold: weight 700 with italic gives 2 + 1 = 3, the last entry
    // of kStyles.
    style = (lf.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0);
    // The inverse of the height formula in Choice: -14 at 96 dpi gives 14 * 720 / 96 = 105, or
    // 10.5 points. Height 0 means no particular size and keeps the default of 90.
    if (lf.lfHeight != 0) tenths = int(std::lround(std::abs(lf.lfHeight) * 720.0 / LogPixelsY(cf)));
    if (cf.Flags & CF_EFFECTS) {
      CheckDlgButton(dialog, IDC_FONTDLG_UNDERLINE, lf.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_FONTDLG_STRIKEOUT, lf.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    }
  }
  SendDlgItemMessage(dialog, IDC_FONTDLG_FACE, CB_SETCURSEL, WPARAM(face), 0);
  SendDlgItemMessage(dialog, IDC_FONTDLG_STYLE, CB_SETCURSEL, WPARAM(style), 0);
  char t[16];
  // Shows the decimal only when there is one: 105 reads "10.5" and 90 reads "9".
  if (tenths % 10) snprintf(t, sizeof t, "%d.%d", tenths / 10, tenths % 10);
  else snprintf(t, sizeof t, "%d", tenths / 10);
  SetDlgItemText(dialog, IDC_FONTDLG_SIZE, t);
}

// Checks everything before writing, so a refused choice leaves the caller's structure as it was
// and the dialog open.
bool Accept(HWND dialog, FontBox& box) {
  CHOOSEFONT& cf = *box.cf;
  LOGFONT lf;
  int tenths;
  if (!Choice(dialog, box, &lf, &tenths)) {
    MessageBox(dialog, "\xB4\xF3\xD0\xA1\xB1\xD8\xD0\xEB\xCA\xC7\xCA\xFD\xD7\xD6\xA1\xA3", "\xD7\xD6\xCC\xE5",
               MB_OK | MB_ICONEXCLAMATION);  // 大小必须是数字。 字体
    return false;
  }
  // Compared in tenths so that fractions count: with a maximum of 72 the limit is 720, and 72.1
  // points (721) is refused.
  if ((cf.Flags & CF_LIMITSIZE) && (tenths < cf.nSizeMin * 10 || tenths > cf.nSizeMax * 10)) {
    char text[96];
    snprintf(text, sizeof text, "\xB4\xF3\xD0\xA1\xB1\xD8\xD0\xEB\xBD\xE9\xD3\xDA %d \xBA\xCD %d \xB0\xF5\xD6\xAE\xBC\xE4\xA1\xA3",
             cf.nSizeMin, cf.nSizeMax);  // 大小必须介于 %d 和 %d 磅之间。
    MessageBox(dialog, text, "\xD7\xD6\xCC\xE5", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (cf.lpLogFont) *cf.lpLogFont = lf;
  // iPointSize is in tenths of a point, the same unit as tenths.
  cf.iPointSize = tenths;
  if (cf.Flags & CF_EFFECTS) cf.rgbColors = ChosenColour(dialog, box);
  cf.nFontType = WORD(SCREEN_FONTTYPE | (lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                      (lf.lfItalic ? ITALIC_FONTTYPE : 0));
  if ((cf.Flags & CF_USESTYLE) && cf.lpszStyle) {
    int style = std::max(0, Selected(dialog, IDC_FONTDLG_STYLE));
    // The caller's buffer must hold LF_FACESIZE characters; a longer name would be cut to fit.
    snprintf(cf.lpszStyle, LF_FACESIZE, "%s", kStyles[style]);
  }
  return true;
}

INT_PTR CALLBACK FontProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* box = QDialogObject<FontBox>(dialog, msg, lp);
  switch (msg) {
    case WM_INITDIALOG:
      InitControls(dialog, *box);
      return TRUE;
    case WM_PAINT:
      // Messages can arrive before WM_INITDIALOG has tied the object to the dialog, hence the null
      // tests here and below.
      if (!box) return FALSE;
      PaintSample(dialog, *box);
      return TRUE;
    case WM_COMMAND: {
      if (!box) return FALSE;
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) {
        // A refused choice does not end the dialog, so the user can correct it.
        if (Accept(dialog, *box)) EndDialog(dialog, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == BN_CLICKED) {
        // A new list item, typed text or a click on a check box can change the sample, so its area
        // is repainted.
        RECT r = Units(dialog, 118, 100, 140, 40);
        InvalidateRect(dialog, &r, FALSE);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL ChooseFont(LPCHOOSEFONT cf) {
  if (!RequestSizeOk(cf)) return FALSE;
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    QSetCommDlgError(CFERR_MAXLESSTHANMIN);
    return FALSE;
  }
  // Cleared after the checks, so FALSE with error 0 tells the caller that the user cancelled.
  QSetCommDlgError(0);
  FontBox box{cf, {}};
  HDC screen = GetDC(nullptr);
  // A null family name enumerates one font of each family instead of the styles of a single one.
  EnumFontFamilies(screen, nullptr, CollectFace, reinterpret_cast<LPARAM>(&box.faces));
  ReleaseDC(nullptr, screen);
  // The Chinese faces first: they are what the program's texts ask for.
  std::stable_partition(box.faces.begin(), box.faces.end(),
                        [](const LOGFONT& f) { return f.lfCharSet == GB2312_CHARSET; });
  // box lives on this stack frame, which holds because Run returns only with the dialog's result.
  return Run("\xD7\xD6\xCC\xE5", 264, 170, cf->hwndOwner, FontProc, &box) == IDOK;  // 字体
}
