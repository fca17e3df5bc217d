/*
 * Implements a dockable, customisable tool bar on the common tool bar control. m_Definitions holds
 * the buttons the bar knows and the control holds the ones shown; customising and resetting draw
 * on the first to fill the second. Text and icon options are static, so the bars share one
 * setting. LoadToolBar fixes the order of set-up: resource buttons, definitions, icons, saved
 * layout, texts. Customize runs the system's dialog, subclassed through a hook, and then saves the
 * layout to the registry, with a copy in the profile.
 */
#include "controls/bars/ToolBarEx.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/settings/IniSettings.h"
#include "platform/afx/frames/DockBar.h"
#include "platform/afx/frames/FrameWnd.h"

IMPLEMENT_DYNAMIC(CToolBarEx, CToolBar)
IMPLEMENT_DYNAMIC(CCustomizeDialog, CWnd)

const char CToolBarEx::kRegistryKey[] = "Software\\Vossel Corp\\Client Software\\Vkr\xB9\xC9\xC6\xB1\xB7\xD6\xCE\xF6\xC8\xED\xBC\xFE\\Toolbar Settings";  // Software\\Vossel Corp\\Client Software\\Vkr股票分析软件\\Toolbar Settings

// A change made through one bar is seen by the others when they next apply their options.
int CToolBarEx::s_nTextOptions = TOOLBAR_TEXT_NONE;
int CToolBarEx::s_nIconOptions = TOOLBAR_ICONS_SMALL;
HIMAGELIST CToolBarEx::s_hChevronImages = nullptr;
// Set while Customize runs and null otherwise. CbtHook is a static callback with no bar to ask, so
// it finds the dialog here.
CCustomizeDialog* CToolBarEx::s_pCustomizeDialog = nullptr;
HHOOK CToolBarEx::s_hCbtHook = nullptr;
// The row the wide bar last took. OnSizeParent of the row bars reads it, so the wide bar has to be
// laid out before them; while it is empty they are laid out as ordinary bars.
CRect CToolBarEx::s_rcSpecialRow(0, 0, 0, 0);

namespace {

constexpr char kOptionSection[] = "\xB9\xA4\xBE\xDF\xCC\xF5";  // 工具条
constexpr char kOptionKey[] = "\xB9\xA4\xBE\xDF\xCC\xF5-DispText";  // 工具条-DispText
constexpr char kSavedSection[] = "Toolbar Setting";
constexpr UINT kChevronBitmap = 16129;
constexpr UINT kComboTextOptions = 1000;
constexpr UINT kListAvailable = 201;
constexpr UINT kListCurrent = 203;
constexpr UINT kBarSpecial = 30859;  // the wide bar whose row bars 24201-24205 share
constexpr UINT kFirstRowBar = 24201;
constexpr UINT kLastRowBar = 24205;
constexpr int kMinDockedWidth = 48;
// The size of the buffers that carry a layout between registry and profile. A longer layout stays
// in the registry alone, because the read into the buffer then fails.
constexpr int kMaxSavedBytes = 260;

// The index is the option value: the combo's selection goes straight to SetTextOptions, so this
// order and the TOOLBAR_TEXT values must stay in step.
const char* const kTextOptionNames[] = {"\xCF\xD4\xCA\xBE\xCE\xC4\xD7\xD6\xB1\xEA\xC7\xA9", "\xD1\xA1\xD4\xF1\xD0\xD4\xB5\xD8\xBD\xAB\xCE\xC4\xD7\xD6\xD6\xC3\xD3\xDA\xD3\xD2\xB2\xE0", "\xCE\xDE\xCE\xC4\xD7\xD6\xB1\xEA\xC7\xA9"};  // 显示文字标签 选择性地将文字置于右侧 无文字标签

// The cell size from which the image list, the button size and the dialog's rows are derived.
CSize ToolIconSize(int nIconOptions) { return nIconOptions == TOOLBAR_ICONS_LARGE ? CSize(24, 24) : CSize(16, 15); }

// Without an application or a profile name the result is empty, and the callers then leave the
// profile copy alone.
CString ProfileFile() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->m_pszProfileName ? CString(pApp->m_pszProfileName) : CString();
}

// The command's text after the last line feed of its string resource.
CString ButtonText(UINT nID) {
  // For a resource string of "Open a file", a line feed and "Open", this gives "Open" and
  // ButtonPrompt gives "Open a file". Both return a string without a line feed whole.
  CString str;
  if (nID == 0 || !str.LoadString(nID)) return CString();
  const int n = str.ReverseFind('\n');
  return n >= 0 ? str.Mid(n + 1) : str;
}

// The command's prompt: its string resource before the line feed.
CString ButtonPrompt(UINT nID) {
  CString str;
  if (nID == 0 || !str.LoadString(nID)) return CString();
  const int n = str.Find('\n');
  return n >= 0 ? str.Left(n) : str;
}

// COLORREF keeps red in its low byte while RGBQUAD starts with blue, so the channels are moved one
// by one.
RGBQUAD Quad(COLORREF cr) { return RGBQUAD{GetBValue(cr), GetGValue(cr), GetRValue(cr), 0}; }

// The bars alive: the chevron images they share go with the last of them.
int s_nLiveBars = 0;

}  // namespace

// ---- Construction ----

CToolBarEx::CToolBarEx() : m_strKey(kRegistryKey) {
  // Constructing a bar reads the shared text option again from the profile and sets the shared
  // icon option back to small. A number outside the known range becomes no text.
  int nText = TOOLBAR_TEXT_NONE;
  if (CWinApp* pApp = AfxGetApp()) nText = pApp->GetProfileInt(kOptionSection, kOptionKey, TOOLBAR_TEXT_NONE);
  if (nText < TOOLBAR_TEXT_LABELS || nText > TOOLBAR_TEXT_NONE) nText = TOOLBAR_TEXT_NONE;
  s_nTextOptions = nText;
  s_nIconOptions = TOOLBAR_ICONS_SMALL;
  m_crHighlight = m_crShadow = m_crSeparator = ::GetSysColor(COLOR_BTNFACE);
  ++s_nLiveBars;
  if (!s_hChevronImages) {
    s_hChevronImages = ImageList_Create(9, 9, ILC_COLOR24 | ILC_MASK, 22, 0);
    HBITMAP hBitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kChevronBitmap));
    if (hBitmap) {
      BITMAP bm{};
      ::GetObject(hBitmap, sizeof bm, &bm);
      // Setting the icon size empties an image list, so it has to come before the pictures are
      // added.
      if (bm.bmHeight > 0) ImageList_SetIconSize(s_hChevronImages, 9, bm.bmHeight);
      ImageList_AddMasked(s_hChevronImages, hBitmap, RGB(255, 0, 255));
      ::DeleteObject(hBitmap);
    }
  }
}

CToolBarEx::~CToolBarEx() {
  // The text option reaches the profile here; the next constructor reads it back.
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileInt(kOptionSection, kOptionKey, s_nTextOptions);
  // The bar owns the controls given to AddControl. They must come from new and must not delete
  // themselves when their window goes, or the delete here would be a second one.
  for (auto& [id, pControl] : m_Controls) {
    if (pControl && ::IsWindow(pControl->GetSafeHwnd())) pControl->DestroyWindow();
    delete pControl;
  }
  m_Controls.clear();
  if (--s_nLiveBars == 0 && s_hChevronImages) {
    ImageList_Destroy(s_hChevronImages);
    s_hChevronImages = nullptr;
  }
  DestroyWindow();
}

BOOL CToolBarEx::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                nID))
    return FALSE;
  // A width of 0 switches the chevron off: InChevron and OnNcPaint both test it. A bar created
  // without the horizontal style starts that way.
  m_cxChevron = (m_dwStyle & CBRS_ORIENT_HORZ) ? 60 : 0;
  return TRUE;
}

BOOL CToolBarEx::LoadToolBar(UINT nIDResource) {
  // The order matters. RestoreLayout needs the value name, and the definitions must be taken from
  // the resource's own buttons before a saved layout replaces them. The texts are applied once
  // more at the end because a refused layout returns before doing so.
  m_nBarId = nIDResource;
  m_strValueName.Format("ToolBars-%i", int(nIDResource));
  if (!CToolBar::LoadToolBar(nIDResource)) return FALSE;
  // ReloadButtonBitmap reads the raw resource again when icon size or system colours change, so
  // the module that holds it is remembered.
  m_hBitmapModule = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_BITMAP);
  m_nBitmapId = nIDResource;
  SetButtons(static_cast<const ToolButtonDef*>(nullptr), 0);
  SetIconOptions(s_nIconOptions, FALSE);
  RestoreLayout();
  SetTextOptions(s_nTextOptions, FALSE);
  Layout();
  return TRUE;
}

// ---- Buttons ----

void CToolBarEx::SetButtons(const ToolButtonDef* pExtra, int nExtra) {
  // Rebuilds the definitions: first the buttons now on the bar, which become the defaults for
  // OnReset, then the extras, which the user can add in the customise dialog. With 12 buttons on
  // the bar and 3 extras there are 15 definitions, and m_nDefaultButtons is 12.
  m_Definitions.clear();
  const int nCount = int(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < nCount; ++i) {
    ToolButtonDef def;
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&def.tbinfo));
    if (!(def.tbinfo.fsStyle & TBSTYLE_SEP)) def.strText = ButtonText(UINT(def.tbinfo.idCommand));
    def.bInitiallyVisible = TRUE;
    m_Definitions.push_back(def);
  }
  m_nDefaultButtons = int(m_Definitions.size());
  for (int i = 0; pExtra && i < nExtra; ++i) {
    ToolButtonDef def = pExtra[i];
    def.bInitiallyVisible = FALSE;
    m_Definitions.push_back(def);
  }
  // The control's own customising, such as dragging a button with Shift held, needs this style.
  ModifyStyle(0, CCS_ADJUSTABLE);
  SetTextOptions(s_nTextOptions, FALSE);
}

// Writes the current text option into one definition; the button on the bar changes when
// SetTextOptions copies it over. An iString of -1 means no text, and SetTextOptions relies on that
// sign.
void CToolBarEx::ApplyTextOption(ToolButtonDef& def) {
  TBBUTTON& b = def.tbinfo;
  if (b.fsStyle & TBSTYLE_SEP) return;
  auto textIndex = [&]() -> INT_PTR {
    if (def.strText.IsEmpty()) return -1;
    // TB_ADDSTRING appends to the control's string pool, so the index is remembered per text.
    // Buttons with the same text share one entry, and switching the option back and forth does not
    // make the pool grow.
    auto it = m_TextIndex.find(def.strText);
    if (it != m_TextIndex.end()) return it->second;
    // TB_ADDSTRING takes a list that ends with two zeros.
    std::vector<char> list(size_t(def.strText.GetLength()) + 2, '\0');
    std::memcpy(list.data(), static_cast<LPCSTR>(def.strText), size_t(def.strText.GetLength()));
    const int n = int(SendMessage(TB_ADDSTRING, 0, LPARAM(list.data())));
    if (n >= 0) m_TextIndex[def.strText] = n;
    return n;
  };
  switch (s_nTextOptions) {
    case TOOLBAR_TEXT_LABELS:
      b.iString = textIndex();
      b.fsStyle |= TBSTYLE_AUTOSIZE;
      b.fsStyle &= BYTE(~BTNS_SHOWTEXT);
      break;
    case TOOLBAR_TEXT_ON_RIGHT:
      // The base HasTextOnRight answers FALSE, so without an override this option shows no text.
      if (HasTextOnRight(UINT(b.idCommand))) {
        b.iString = textIndex();
        b.fsStyle |= BTNS_SHOWTEXT | TBSTYLE_AUTOSIZE;
      } else {
        b.iString = -1;
        b.fsStyle &= BYTE(~(BTNS_SHOWTEXT | TBSTYLE_AUTOSIZE));
      }
      break;
    default:
      b.iString = -1;
      b.fsStyle &= BYTE(~(BTNS_SHOWTEXT | TBSTYLE_AUTOSIZE));
      break;
  }
}

BOOL CToolBarEx::HasTextOnRight(UINT) const { return FALSE; }

// The option is stored even without a window, so that LoadToolBar can apply it later. With a
// window, the control's style, the definitions and the buttons on the bar are brought into line,
// in that order.
void CToolBarEx::SetTextOptions(int nTextOptions, BOOL bRedraw) {
  if (nTextOptions < TOOLBAR_TEXT_LABELS || nTextOptions > TOOLBAR_TEXT_NONE) nTextOptions = TOOLBAR_TEXT_NONE;
  s_nTextOptions = nTextOptions;
  if (!m_hWnd) return;
  if (nTextOptions == TOOLBAR_TEXT_ON_RIGHT) {
    // Text beside the image needs the list style, and the mixed-buttons style limits it to buttons
    // marked BTNS_SHOWTEXT.
    ModifyStyle(0, TBSTYLE_LIST);
    // A mask of 0 replaces the whole extended style, so the current bits are read and kept; the
    // drop-down arrows set by AddDropDownButton would be lost otherwise.
    SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_MIXEDBUTTONS);
  } else {
    ModifyStyle(TBSTYLE_LIST, 0);
    SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) & ~TBSTYLE_EX_MIXEDBUTTONS);
  }
  for (ToolButtonDef& def : m_Definitions) ApplyTextOption(def);
  // The buttons on the bar take the texts of their definitions.
  const int nCount = int(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < nCount; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
    if (b.fsStyle & TBSTYLE_SEP) continue;
    for (const ToolButtonDef& def : m_Definitions) {
      if (def.tbinfo.idCommand != b.idCommand) continue;
      TBBUTTONINFO tbi{};
      tbi.cbSize = sizeof tbi;
      tbi.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_TEXT;
      // The drop-down flag of the live button survives, even if its definition does not carry it.
      tbi.fsStyle = BYTE((b.fsStyle & TBSTYLE_DROPDOWN) | def.tbinfo.fsStyle);
      // An empty text is sent too, as it clears a label left from an earlier option.
      CString strText = def.tbinfo.iString >= 0 ? def.strText : CString();
      tbi.pszText = strText.GetBuffer();
      SendMessage(TB_SETBUTTONINFO, WPARAM(i), LPARAM(&tbi));
      strText.ReleaseBuffer();
      break;
    }
  }
  // With 0 text rows the control draws no labels.
  SendMessage(TB_SETMAXTEXTROWS, nTextOptions == TOOLBAR_TEXT_NONE ? 0 : 1);
  if (bRedraw) Resize();
}

// Anything but the large value counts as small. The shared option is set before the pictures are
// rebuilt, since ReloadButtonBitmap takes its size from it.
void CToolBarEx::SetIconOptions(int nIconOptions, BOOL bRedraw) {
  s_nIconOptions = nIconOptions == TOOLBAR_ICONS_LARGE ? TOOLBAR_ICONS_LARGE : TOOLBAR_ICONS_SMALL;
  if (!m_hWnd) return;
  const CSize size = ToolIconSize(s_nIconOptions);
  m_sizeImage = size;
  ReloadButtonBitmap();
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy));
  // The control measures its buttons again when its text rows change.
  const int nRows = int(SendMessage(TB_GETTEXTROWS));
  // The count goes up by one and back, so the setting itself ends unchanged.
  SendMessage(TB_SETMAXTEXTROWS, WPARAM(nRows + 1));
  SendMessage(TB_SETMAXTEXTROWS, WPARAM(nRows));
  if (bRedraw) Resize();
}

// Layout comes after the frame's RecalcLayout because the embedded controls are placed by the
// button rectangles, which that pass can move. The casts skip a parent or owner that is missing or
// is no frame window.
void CToolBarEx::Resize() {
  if (!m_hWnd) return;
  SendMessage(TB_AUTOSIZE);
  if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(GetParentFrame())) pFrame->RecalcLayout();
  if (CFrameWnd* pOwner = dynamic_cast<CFrameWnd*>(GetBarOwner())) OnUpdateCmdUI(pOwner, FALSE);
  Layout();
  Invalidate();
}

void CToolBarEx::RemapSystemColours(RGBQUAD* pColours, int nColours) {
  const struct {
    COLORREF from;
    int nSysColour;
  } kMap[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
              {RGB(128, 128, 128), COLOR_BTNSHADOW},
              {RGB(192, 192, 192), COLOR_BTNFACE},
              {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
  // Matches are exact: a palette entry of 192,192,192 becomes the button-face colour, while
  // 193,192,192 stays. At most 16 entries are looked at, which is the full palette of a 4-bit
  // picture.
  for (int i = 0; pColours && i < std::min(nColours, 16); ++i) {
    const COLORREF cr = RGB(pColours[i].rgbRed, pColours[i].rgbGreen, pColours[i].rgbBlue);
    for (const auto& m : kMap)
      if (cr == m.from) {
        pColours[i] = Quad(::GetSysColor(m.nSysColour));
        break;
      }
  }
}

// Builds the image list from the raw bitmap resource rather than through LoadBitmap, so that the
// palette can be remapped and the strip stretched to the chosen icon size. A FALSE return leaves
// the image list in use untouched.
BOOL CToolBarEx::ReloadButtonBitmap() {
  if (!m_hWnd || !m_nBitmapId) return FALSE;
  const void* pv = nullptr;
  DWORD cb = 0;
  if (!QFindResourceData(m_hBitmapModule, MAKEINTRESOURCE(m_nBitmapId), RT_BITMAP, &pv, &cb)) return FALSE;
  const auto* p = static_cast<const BYTE*>(pv);
  // A bitmap file's header may come first.
  if (cb >= 14 && p[0] == 'B' && p[1] == 'M') p += 14, cb -= 14;
  BITMAPINFOHEADER head{};
  if (cb < sizeof head) return FALSE;
  std::memcpy(&head, p, sizeof head);
  // Newer header kinds are longer than this structure, and the palette follows biSize bytes, so
  // that field and not sizeof is used below.
  if (head.biSize < sizeof head || head.biSize > cb || head.biWidth <= 0 || head.biHeight == 0 || head.biPlanes != 1)
    return FALSE;
  // A biClrUsed of 0 means the full palette: 16 entries for 4 bits, 256 for 8.
  int nColours = head.biBitCount <= 8 ? int(head.biClrUsed ? head.biClrUsed : 1u << head.biBitCount) : 0;
  // In this form three colour masks stand where a palette would.
  if (head.biCompression == BI_BITFIELDS) nColours = 3;
  const size_t cbHeader = head.biSize + size_t(nColours) * sizeof(RGBQUAD);
  const int nHeight = head.biHeight < 0 ? -head.biHeight : head.biHeight;
  // Rows are padded to 4 bytes: 90 pixels of 4 bits are 360 bits, which round up to 12 groups of
  // 32 bits, or 48 bytes.
  const size_t cbRow = ((size_t(head.biWidth) * head.biBitCount + 31) / 32) * 4;
  // For uncompressed pixels the whole picture must lie inside the resource, since StretchDIBits
  // reads it from there.
  if (cbHeader > cb || (head.biCompression == BI_RGB && cbHeader + cbRow * size_t(nHeight) > cb)) return FALSE;
  // A copy of the header and palette with the system colours in place of the four grays.
  std::vector<BYTE> info(std::max(cbHeader, sizeof(BITMAPINFO)));
  std::memcpy(info.data(), p, cbHeader);
  if (head.biBitCount <= 8) RemapSystemColours(reinterpret_cast<RGBQUAD*>(info.data() + head.biSize), nColours);

  int nImages = 0;
  const int nCount = int(SendMessage(TB_BUTTONCOUNT));
  // One cell for each command button known, extras included, so the picture must hold their images
  // in one strip. With 10 such buttons and large icons the strip becomes 240 by 24.
  for (const ToolButtonDef& def : m_Definitions)
    if (!(def.tbinfo.fsStyle & TBSTYLE_SEP)) ++nImages;
  if (nImages == 0) nImages = std::max(1, nCount);
  const CSize size = ToolIconSize(s_nIconOptions);
  HDC hScreen = ::GetDC(nullptr);
  HDC hMem = ::CreateCompatibleDC(hScreen);
  HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, nImages * size.cx, size.cy);
  ::ReleaseDC(nullptr, hScreen);
  // Either object may exist without the other, so each is tested before it is freed.
  if (!hMem || !hBitmap) {
    if (hMem) ::DeleteDC(hMem);
    if (hBitmap) ::DeleteObject(hBitmap);
    return FALSE;
  }
  HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
  ::SetStretchBltMode(hMem, COLORONCOLOR);
  ::StretchDIBits(hMem, 0, 0, nImages * size.cx, size.cy, 0, 0, head.biWidth, nHeight, p + cbHeader,
                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
  HIMAGELIST hList = ImageList_Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, nImages, 4);
  // Magenta stays the transparent colour of pictures made for the bars.
  ImageList_AddMasked(hList, hBitmap, RGB(255, 0, 255));
  ::DeleteObject(hBitmap);
  // The control does not own its image list: the one it returns has just been replaced and is
  // freed here.
  if (HIMAGELIST hPrevious = reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETIMAGELIST, 0, LPARAM(hList))))
    if (hPrevious != hList) ImageList_Destroy(hPrevious);
  // 7 pixels more than the icon each way: 23 by 22 for small icons, 31 by 31 for large.
  m_sizeButton = CSize(size.cx + 7, size.cy + 7);
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(m_sizeButton.cx, m_sizeButton.cy));
  return TRUE;
}

// Marks the button both on the bar and in its definition, so that it keeps its arrow when the user
// removes it and puts it back. OnDropDown and the chevron menu find the menu id in m_DropDowns.
void CToolBarEx::AddDropDownButton(UINT nButtonId, UINT nMenuId) {
  m_DropDowns.emplace_back(nButtonId, nMenuId);
  SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_DRAWDDARROWS);
  const int i = CommandToIndex(nButtonId);
  if (i >= 0) SetButtonStyle(i, GetButtonStyle(i) | TBSTYLE_DROPDOWN);
  for (ToolButtonDef& def : m_Definitions)
    if (UINT(def.tbinfo.idCommand) == nButtonId) def.tbinfo.fsStyle |= TBSTYLE_DROPDOWN;
}

// The bar takes the control over. An earlier control under the same id is destroyed and deleted;
// giving the same pointer again just lays out anew.
void CToolBarEx::AddControl(UINT nButtonId, CWnd* pControl) {
  auto it = m_Controls.find(nButtonId);
  if (it != m_Controls.end() && it->second != pControl) {
    if (::IsWindow(it->second->GetSafeHwnd())) it->second->DestroyWindow();
    delete it->second;
  }
  m_Controls[nButtonId] = pControl;
  Layout();
}

// ---- Layout ----

void CToolBarEx::Layout() {
  if (!m_hWnd) return;
  // Neither horizontal nor floating means docked at a side. The controls are hidden there, as is
  // one whose button is not on the bar.
  const BOOL bVert = !(m_dwStyle & CBRS_ORIENT_HORZ) && !(m_dwStyle & CBRS_FLOATING);
  for (auto& [nID, pControl] : m_Controls) {
    if (!pControl || !::IsWindow(pControl->GetSafeHwnd())) continue;
    const int i = CommandToIndex(nID);
    if (i < 0 || bVert) {
      pControl->ShowWindow(SW_HIDE);
      continue;
    }
    CRect rcControl;
    pControl->GetWindowRect(&rcControl);
    // The button takes the control's width; the control lies on it, centred vertically.
    TBBUTTONINFO tbi{};
    tbi.cbSize = sizeof tbi;
    tbi.dwMask = TBIF_BYINDEX | TBIF_SIZE;
    tbi.cx = WORD(rcControl.Width());
    SendMessage(TB_SETBUTTONINFO, WPARAM(i), LPARAM(&tbi));
    // Asked after the new width is set, or it would be the old rectangle. For a button with top 2
    // and height 22, a control 18 high lands at 4.
    CRect rcButton;
    GetItemRect(i, &rcButton);
    const int y = rcButton.top + (rcButton.Height() - rcControl.Height()) / 2;
    pControl->SetWindowPos(nullptr, rcButton.left, y, rcControl.Width(), rcControl.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

CSize CToolBarEx::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // Docked: one row, or one column along a side. Each button is measured as the bar reports
  // it (TB_GETBUTTON through the window, so that derived bars may leave placeholders out);
  // hidden buttons take no room.
  const DWORD dwSize = DWORD(SendMessage(TB_GETBUTTONSIZE));
  const int cxButton = LOWORD(dwSize), cyButton = HIWORD(dwSize);
  int along = 0, across = 0;
  const int nCount = int(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < nCount; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const BOOL bSep = (b.fsStyle & TBSTYLE_SEP) != 0;
    CRect rcItem;
    SendMessage(TB_GETITEMRECT, WPARAM(i), LPARAM(&rcItem));
    // Two buttons of 23 by 22 and a separator of 8 give 54 by 22 in a row, and 23 by 52 in a
    // column.
    along += bHorz ? rcItem.Width() : (bSep ? 8 : cyButton);
    if (!bSep) across = std::max(across, bHorz ? cyButton : cxButton);
  }
  CSize size = bHorz ? CSize(along, across) : CSize(across, along);
  // The borders around the buttons, and the gripper's room when the bar has one.
  CRect rcInside(0, 0, 0, 0);
  // CalcInsideRect shrinks the empty rectangle, so its width and height come back negative by the
  // room that borders and gripper need; subtracting them adds that room.
  CalcInsideRect(rcInside, bHorz);
  const CRect rcBorders = GetBorders();
  const BOOL bGripper = (m_dwStyle & CBRS_GRIPPER) != 0;
  size.cx += bGripper ? -rcInside.Width() : rcBorders.left + rcBorders.right;
  size.cy += bGripper ? -rcInside.Height() : rcBorders.top + rcBorders.bottom;
  if (bStretch) {
    if (bHorz) size.cx = std::max<int>(size.cx, 32767);
    else size.cy = std::max<int>(size.cy, 32767);
  }
  // The wide bar's width replaces the sum above: 10 buttons of 23 pixels give 262.
  if (m_nBarId == kBarSpecial && bHorz) {
    const DWORD dwButton = DWORD(SendMessage(TB_GETBUTTONSIZE));
    size.cx = LOWORD(dwButton) * int(SendMessage(TB_BUTTONCOUNT)) + 32;
  }
  // Docked in a row with other bars it gives way to them, down to 48 pixels; the buttons it
  // cuts off stay in reach through the chevron.
  if (bHorz && !bStretch && !IsFloating()) {
    const int cxRoom = RoomInDockRow();
    // A bar 300 wide with room for 200 becomes 200, and with room for 10 it becomes 48. A bar of
    // 30 stays at 30 even with less room, and a room of -1 sets no limit.
    if (cxRoom >= 0 && size.cx > cxRoom) size.cx = std::max(cxRoom, std::min<int>(size.cx, kMinDockedWidth));
  }
  return size;
}

// Returns the row's width less the widths of its visible neighbours, not below 0, or -1 when the
// bar is in no dock bar or the width is unknown. Null entries in m_arrBars separate the rows, so
// the search runs both ways from this bar to the nearest ones.
int CToolBarEx::RoomInDockRow() const {
  auto* pDock = dynamic_cast<CDockBar*>(m_pDockBar);
  if (!pDock || !pDock->m_hWnd) return -1;
  const int nPos = pDock->FindBar(const_cast<CToolBarEx*>(this));
  if (nPos < 0) return -1;
  int nFirst = nPos, nLast = nPos;
  while (nFirst > 0 && pDock->m_arrBars[nFirst - 1] != nullptr) --nFirst;
  while (nLast + 1 < pDock->m_arrBars.GetSize() && pDock->m_arrBars[nLast + 1] != nullptr) ++nLast;
  int cxRow = pDock->m_rectLayout.Width();
  // Before the dock bar has a layout rectangle, its client width serves instead.
  if (pDock->m_rectLayout.IsRectEmpty()) {
    CRect rc;
    pDock->GetClientRect(&rc);
    cxRow = rc.Width();
  }
  if (cxRow <= 0) return -1;
  // The neighbours keep the widths they have now: measuring them again here would ask them
  // for this bar's width in turn.
  for (int i = nFirst; i <= nLast; ++i) {
    CControlBar* pBar = pDock->GetDockedControlBar(i);
    if (!pBar || pBar == this || !pBar->IsVisible()) continue;
    CRect rc;
    pBar->GetWindowRect(&rc);
    cxRow -= rc.Width();
  }
  return std::max(cxRow, 0);
}

LRESULT CToolBarEx::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // Bars other than the wide one and its row bars go to the class library, and so do the row bars
  // while no row is recorded.
  const BOOL bRowBar = m_nBarId >= kFirstRowBar && m_nBarId <= kLastRowBar;
  if (!lpLayout || (m_nBarId != kBarSpecial && !(bRowBar && s_rcSpecialRow.bottom > s_rcSpecialRow.top)))
    return CToolBar::OnSizeParent(wParam, lParam);
  // Settles a show or hide that was put off and gives the resulting style. A hidden bar takes no
  // space.
  const DWORD dwStyle = RecalcDelayShow(lpLayout);
  if (!(dwStyle & WS_VISIBLE)) return 0;
  CSize size = CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  CRect rect;
  if (bRowBar) {
    // On the wide bar's row, near its end: it takes no row of its own.
    rect.SetRect(s_rcSpecialRow.right - 40, s_rcSpecialRow.top, s_rcSpecialRow.right - 40 + size.cx,
                 s_rcSpecialRow.bottom);
  } else {
    // The wide bar takes a row at the top (or bottom), a little left of the edge and a little
    // narrower than it measures, and lends that row to the bars that follow.
    CRect rcAvail(lpLayout->rect);
    size.cx = std::min<int>(size.cx, rcAvail.Width());
    size.cy = std::min<int>(size.cy, rcAvail.Height());
    rect = rcAvail;
    if (dwStyle & CBRS_ALIGN_BOTTOM) {
      rect.top = rcAvail.bottom - size.cy;
      lpLayout->rect.bottom -= size.cy;
    } else {
      rect.bottom = rcAvail.top + size.cy;
      // The remaining area shrinks by the row, so bars laid out later start below it.
      lpLayout->rect.top += size.cy;
    }
    lpLayout->sizeTotal.cy += size.cy;
    lpLayout->sizeTotal.cx = std::max<LONG>(lpLayout->sizeTotal.cx, size.cx);
    rect.left -= 6;
    // In an area that starts at 0, a measured width of 262 gives a bar from -6 to 230, and a row
    // bar then starts at 190.
    rect.right = rect.left + std::max(0, int(size.cx) - 26);
    s_rcSpecialRow = rect;
  }
  // hDWP is null when the frame just asks for sizes; nothing is moved then.
  if (lpLayout->hDWP) AfxRepositionWindow(lpLayout, m_hWnd, &rect);
  return 0;
}

// A length of -1 with a docked mode and no MRU or commit flag is a plain size query. Other calls
// need the class library's wrapping of buttons into rows.
CSize CToolBarEx::CalcDynamicLayout(int nLength, DWORD nMode) {
  // Docked bars take the fixed layout; floating ones the class library's dynamic one.
  if (nLength == -1 && !(nMode & (LM_MRUWIDTH | LM_COMMIT)) && (nMode & (LM_VERTDOCK | LM_HORZDOCK)))
    return CalcFixedLayout(nMode & LM_STRETCH, (nMode & LM_HORZDOCK) ? TRUE : FALSE);
  return CToolBar::CalcDynamicLayout(nLength, nMode);
}

// ---- Painting ----

void CToolBarEx::DrawDottedGripper(CDC* pDC, const CRect& rect, BOOL bHorz) {
  // Dots on every second line, four to a line, with a margin at both ends: a bar 26 high gets 9
  // lines, from 4 to 20 pixels below the top. Below 9 pixels nothing is drawn.
  const COLORREF cr = ::GetSysColor(COLOR_BTNSHADOW);
  const int nAcross = bHorz ? rect.Height() : rect.Width();
  for (int i = 0; i < nAcross - 8; i += 2)
    for (int k = 3; k <= 6; ++k) {
      if (bHorz)
        pDC->SetPixel(rect.left + k, rect.top + i + 4, cr);
      else
        pDC->SetPixel(rect.left + i + 4, rect.top + k, cr);
    }
}

void CToolBarEx::DrawGripper(CDC* pDC, const CRect& rect) {
  // One comparison tests two things: the gripper bit is set and the floating bit is clear.
  if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER) return;
  DrawDottedGripper(pDC, rect, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
}

// The control paints first. The lines then need a client DC, because that painting has validated
// the update region and a paint DC would be clipped to nothing.
void CToolBarEx::OnPaint() {
  Default();
  // Separators as a 2-pixel line at their centre.
  CClientDC dc(this);
  const int nCount = int(SendMessage(TB_BUTTONCOUNT));
  const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) || (m_dwStyle & CBRS_FLOATING);
  for (int i = 0; i < nCount; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
    // A separator that carries a command id, as a placeholder for a control does, gets no line.
    if (!(b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN) || b.idCommand != 0) continue;
    CRect rc;
    GetItemRect(i, &rc);
    if (rc.IsRectEmpty()) continue;
    if (bHorz)
      dc.FillSolidRect(rc.CenterPoint().x - 1, rc.top + 2, 2, std::max(0, rc.Height() - 4), m_crSeparator);
    else
      dc.FillSolidRect(rc.left + 2, rc.CenterPoint().y - 1, std::max(0, rc.Width() - 4), 2, m_crSeparator);
  }
}

void CToolBarEx::OnNcPaint() {
  // The non-client area as the class library paints it, with the dotted gripper.
  CWindowDC dc(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  ClientToScreen(&rcClient);
  CRect rc;
  GetWindowRect(&rc);
  // Both rectangles move to window coordinates, the client one first, because it needs the screen
  // position still held in rc.
  rcClient.OffsetRect(-rc.left, -rc.top);
  rc.OffsetRect(-rc.left, -rc.top);
  // Keeps the fill below off the buttons.
  dc.ExcludeClipRect(&rcClient);
  dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  CRect rcInside = rc;
  DrawBorders(&dc, rcInside);
  DrawGripper(&dc, rcInside);
  if (!(GetStyle() & TBSTYLE_FLAT)) return;
  if (m_dwStyle & CBRS_BORDER_TOP) dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, m_crHighlight);
  if (m_dwStyle & CBRS_BORDER_LEFT) dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), m_crHighlight);
  if (m_dwStyle & CBRS_BORDER_BOTTOM) dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_crShadow);
  if (m_dwStyle & CBRS_BORDER_RIGHT) dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), m_crShadow);
  // The end of a docked bar gets two pictures, one in each corner; InChevron decides which clicks
  // count as the chevron.
  if (IsFloating() || m_nBarId == kBarSpecial || m_cxChevron == 0 || !s_hChevronImages) return;
  int cx = 0, cy = 0;
  ImageList_GetIconSize(s_hChevronImages, &cx, &cy);
  if (m_dwStyle & CBRS_ORIENT_HORZ) {
    ImageList_Draw(s_hChevronImages, 0, dc.GetSafeHdc(), rc.right - cx - 2, rc.top + 2, ILD_TRANSPARENT);
    ImageList_Draw(s_hChevronImages, 21, dc.GetSafeHdc(), rc.right - cx - 2, rc.bottom - cy - 2, ILD_TRANSPARENT);
  } else {
    ImageList_Draw(s_hChevronImages, 19, dc.GetSafeHdc(), rc.left + 2, rc.bottom - cy - 2, ILD_TRANSPARENT);
    ImageList_Draw(s_hChevronImages, 18, dc.GetSafeHdc(), rc.right - cx - 2, rc.bottom - cy - 2, ILD_TRANSPARENT);
  }
}

void CToolBarEx::OnSysColorChange() {
  m_crHighlight = m_crShadow = m_crSeparator = ::GetSysColor(COLOR_BTNFACE);
  // The remapped colours are baked into the image list, so the pictures are rebuilt before the
  // repaint.
  ReloadButtonBitmap();
  Default();
  Invalidate();
}

// ---- Mouse ----

BOOL CToolBarEx::InChevron(CPoint point) const {
  // The last 24 pixels of a row, or the last 50 of a column, count as the chevron. The other
  // coordinate is not tested, which lets TrackChevronMenu pass 0 for it.
  if (IsFloating() || m_cxChevron == 0 || !m_pDockBar) return FALSE;
  CRect rc;
  GetClientRect(&rc);
  if (m_dwStyle & CBRS_ORIENT_HORZ) return point.x >= rc.right - 24;
  return point.y >= rc.bottom - 50;
}

// Shows the cut-off buttons as a popup whose commands go to the bar's owner, or to the bar if
// there is none. The last button comes first in the menu.
void CToolBarEx::TrackChevronMenu(CPoint ptScreen) {
  CRect rcClient;
  GetClientRect(&rcClient);
  const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  std::vector<CMenu*> subMenus;
  const int nCount = int(SendMessage(TB_BUTTONCOUNT));
  // From the end of the bar backwards, the buttons that lie past its edge.
  for (int i = nCount - 1; i >= 0; --i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
    if (b.fsState & TBSTATE_HIDDEN) continue;
    CRect rc;
    GetItemRect(i, &rc);
    // With a client width of 200, a button ending at 176 fits and ends the search; one ending at
    // 177 reaches into the chevron's 24 pixels and goes into the menu.
    const BOOL bFits = bHorz ? rc.right <= rcClient.right - (InChevron(CPoint(rc.right - 1, 0)) ? 24 : 0)
                             : rc.bottom <= rcClient.bottom - 50;
    if (bFits && !rc.IsRectEmpty()) break;
    if (b.fsStyle & TBSTYLE_SEP) {
      menu.AppendMenu(MF_SEPARATOR);
      continue;
    }
    auto drop = std::find_if(m_DropDowns.begin(), m_DropDowns.end(), [&](const auto& d) { return d.first == UINT(b.idCommand); });
    // A drop-down button becomes a sub-menu. Its loaded menu stays in subMenus until tracking
    // ends, because the popup shown is part of it. If the menu cannot be loaded, the button
    // becomes a plain item.
    if (drop != m_DropDowns.end()) {
      auto* pMenu = new CMenu;
      subMenus.push_back(pMenu);
      CMenu* pSub = pMenu->LoadMenu(drop->second) ? pMenu->GetSubMenu(0) : nullptr;
      if (pSub) {
        menu.AppendMenu(MF_POPUP, UINT_PTR(pSub->GetSafeHmenu()), ButtonPrompt(UINT(b.idCommand)));
        continue;
      }
    }
    CString strPrompt = ButtonPrompt(UINT(b.idCommand));
    if (strPrompt.IsEmpty()) strPrompt = ButtonText(UINT(b.idCommand));
    menu.AppendMenu(MF_STRING | ((b.fsState & TBSTATE_ENABLED) ? 0 : MF_GRAYED), UINT_PTR(b.idCommand), strPrompt);
  }
  if (menu.GetMenuItemCount() > 0) {
    CWnd* pOwner = GetBarOwner();
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, ptScreen.x, ptScreen.y, pOwner ? pOwner : this);
  }
  // The sub-menus belong to the loaded menus, which go with them.
  for (CMenu* p : subMenus) {
    p->DestroyMenu();
    delete p;
  }
}

BOOL CToolBarEx::ClickChevron(CPoint point) {
  if (!InChevron(point)) return FALSE;
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  TrackChevronMenu(ptScreen);
  return TRUE;
}

void CToolBarEx::OnLButtonDown(UINT, CPoint point) {
  // The chevron goes first, since it can lie over a cut-off button that the control would
  // otherwise press.
  if (ClickChevron(point)) return;
  // A docked bar hit beside its buttons starts the dock drag.
  if (m_pDockContext && !IsFloating() && SendMessage(TB_HITTEST, 0, LPARAM(&point)) < 0) {
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    m_pDockContext->StartDrag(ptScreen);
    return;
  }
  Default();
}

void CToolBarEx::OnLButtonDblClk(UINT, CPoint point) {
  // Negative for a separator or the space beside the buttons; a double click on a button goes to
  // the control.
  const int nHit = int(SendMessage(TB_HITTEST, 0, LPARAM(&point)));
  if (nHit < 0) {
    Customize();
    return;
  }
  Default();
}

void CToolBarEx::OnContextMenu(CWnd*, CPoint point) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  constexpr UINT kCustomize = 1;
  menu.AppendMenu(MF_STRING, kCustomize, "\xD7\xD4\xB6\xA8\xD2\xE5\xB9\xA4\xBE\xDF\xCC\xF5...");  // 自定义工具条...
  // A menu asked for from the keyboard comes with -1, -1, so the bar's corner is used instead.
  if (point.x == -1 && point.y == -1) {
    CRect rc;
    GetWindowRect(&rc);
    point = rc.TopLeft();
  }
  // The choice comes back as the return value, so the private id 1 is not sent to a window as a
  // command.
  if (menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, this) == kCustomize)
    Customize();
}

// ---- Drop-down buttons ----

void CToolBarEx::OnDropDown(NMHDR* pNotify, LRESULT* pResult) {
  *pResult = TBDDRET_DEFAULT;
  const auto* nm = reinterpret_cast<const NMTOOLBAR*>(pNotify);
  auto drop = std::find_if(m_DropDowns.begin(), m_DropDowns.end(), [&](const auto& d) { return d.first == UINT(nm->iItem); });
  if (drop == m_DropDowns.end()) return;
  CMenu menu;
  if (!menu.LoadMenu(drop->second)) return;
  CMenu* pSub = menu.GetSubMenu(0);
  if (!pSub) return;
  CRect rc;
  // TB_GETRECT takes a command id, which is what iItem holds in this notification, not a position.
  SendMessage(TB_GETRECT, WPARAM(nm->iItem), LPARAM(&rc));
  ClientToScreen(&rc);
  // The menu keeps clear of the button's rectangle: if it does not fit below, it opens above.
  TPMPARAMS params{sizeof(TPMPARAMS), rc};
  CWnd* pOwner = GetBarOwner();
  pSub->TrackPopupMenuEx(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, rc.left, rc.bottom, pOwner ? pOwner : this, &params);
}

// ---- Customising ----

void CToolBarEx::Customize() {
  // A dialog already open for some bar stops a second one, since the hook and the dialog pointer
  // are shared.
  if (!m_hWnd || s_pCustomizeDialog) return;
  s_pCustomizeDialog = new CCustomizeDialog(this, s_nTextOptions, s_nIconOptions);
  // Set for this thread alone and just before the dialog is made, so that the hook meets the
  // dialog's creation.
  s_hCbtHook = ::SetWindowsHookEx(WH_CBT, &CToolBarEx::CbtHook, nullptr, ::GetCurrentThreadId());
  const HWND hBar = m_hWnd;
  // Returns when the user closes the dialog; the customising notifications arrive in the meantime.
  SendMessage(TB_CUSTOMIZE);
  if (s_hCbtHook) ::UnhookWindowsHookEx(s_hCbtHook);
  s_hCbtHook = nullptr;
  CCustomizeDialog* pDialog = s_pCustomizeDialog;
  s_pCustomizeDialog = nullptr;
  // An object still attached must let go of its window before it is deleted.
  if (pDialog && pDialog->m_hWnd) pDialog->UnsubclassWindow();
  delete pDialog;
  if (::IsWindow(hBar)) SaveLayout();
}

LRESULT CALLBACK CToolBarEx::CbtHook(int nCode, WPARAM wParam, LPARAM lParam) {
  // Takes the first top-level window made while the dialog object has none. Subclassing at
  // creation lets WindowProc see the list boxes' WM_MEASUREITEM and WM_INITDIALOG.
  if (nCode == HCBT_CREATEWND && s_pCustomizeDialog && !s_pCustomizeDialog->m_hWnd) {
    const auto* pCreate = reinterpret_cast<const CBT_CREATEWND*>(lParam);
    // The dialog itself, not its controls.
    if (pCreate && pCreate->lpcs && !(pCreate->lpcs->style & WS_CHILD))
      s_pCustomizeDialog->SubclassWindow(reinterpret_cast<HWND>(wParam));
  }
  return ::CallNextHookEx(s_hCbtHook, nCode, wParam, lParam);
}

void CToolBarEx::OnInitCustomize(NMHDR*, LRESULT* pResult) { *pResult = TBNRF_HIDEHELP; }

// The control asks before a button goes in; TRUE allows the place.
void CToolBarEx::OnQueryInsert(NMHDR*, LRESULT* pResult) { *pResult = TRUE; }

void CToolBarEx::OnQueryDelete(NMHDR* pNotify, LRESULT* pResult) {
  const auto* nm = reinterpret_cast<const NMTOOLBAR*>(pNotify);
  // A separator may always go; a command button the control reports hidden stays.
  const BOOL bHidden = !(nm->tbButton.fsStyle & TBSTYLE_SEP) && SendMessage(TB_ISBUTTONHIDDEN, WPARAM(nm->tbButton.idCommand));
  *pResult = !bHidden;
}

void CToolBarEx::OnGetButtonInfo(NMHDR* pNotify, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMTOOLBAR*>(pNotify);
  *pResult = FALSE;
  // The control asks for index 0, 1, 2 and so on to list the available buttons; the FALSE for an
  // index past the definitions ends that.
  if (nm->iItem < 0 || nm->iItem >= int(m_Definitions.size())) return;
  const ToolButtonDef& def = m_Definitions[size_t(nm->iItem)];
  nm->tbButton = def.tbinfo;
  if (nm->pszText && nm->cchText > 0) {
    // One byte is kept for the closing zero: a buffer of 10 takes 9 bytes of text.
    const int n = std::min(def.strText.GetLength(), nm->cchText - 1);
    std::memcpy(nm->pszText, static_cast<LPCSTR>(def.strText), size_t(n));
    nm->pszText[n] = '\0';
  }
  *pResult = TRUE;
}

void CToolBarEx::OnBeginAdjust(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CToolBarEx::OnEndAdjust(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CToolBarEx::OnCustHelp(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CToolBarEx::OnReset(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  // The defaults stand first in m_Definitions, so adding the first m_nDefaultButtons of them
  // brings back their order.
  for (int i = 0; i < m_nDefaultButtons && i < int(m_Definitions.size()); ++i)
    SendMessage(TB_ADDBUTTONS, 1, LPARAM(&m_Definitions[size_t(i)].tbinfo));
  if (s_pCustomizeDialog) s_pCustomizeDialog->SetOptions(TOOLBAR_TEXT_NONE, TOOLBAR_ICONS_SMALL);
  // Neither setter redraws; the one Resize at the end serves both.
  SetTextOptions(TOOLBAR_TEXT_NONE, FALSE);
  SetIconOptions(TOOLBAR_ICONS_SMALL, FALSE);
  Resize();
}

void CToolBarEx::OnToolBarChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // Applying the option again gives newly inserted buttons their text.
  SetTextOptions(s_nTextOptions, FALSE);
  Resize();
}

void CToolBarEx::OnSave(NMHDR* pNotify, LRESULT* pResult) {
  *pResult = 0;
  auto* nm = reinterpret_cast<NMTBSAVE*>(pNotify);
  // The call with -1 comes once, before the buttons are stored; the calls for single buttons need
  // nothing from the bar.
  if (nm->iItem != -1) return;
  // The icon and text options go in front of the buttons.
  const size_t nUsed = size_t(reinterpret_cast<BYTE*>(nm->pCurrent) - reinterpret_cast<BYTE*>(nm->pData));
  // The block may move, so pCurrent is set again from its offset in the old one. If the control
  // planned 40 bytes, the block becomes 48. On failure the old block stays as it was.
  auto* pData = static_cast<DWORD*>(LocalReAlloc(nm->pData, nm->cbData + 2 * sizeof(DWORD), LMEM_MOVEABLE));
  if (!pData) return;
  nm->pData = pData;
  nm->pCurrent = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(pData) + nUsed);
  nm->pCurrent[0] = DWORD(s_nIconOptions);
  nm->pCurrent[1] = DWORD(s_nTextOptions);
  nm->pCurrent += 2;
  // The control stores cbData bytes, so the count has to include the options.
  nm->cbData += 2 * sizeof(DWORD);
}

void CToolBarEx::OnRestore(NMHDR* pNotify, LRESULT* pResult) {
  *pResult = 0;
  auto* nm = reinterpret_cast<NMTBRESTORE*>(pNotify);
  // OnSave put the two options in front, so they are taken off here before the control reads its
  // first button. A nonzero result refuses the layout.
  if (nm->iItem != -1) return;
  if (nm->cbData < 2 * sizeof(DWORD)) {
    *pResult = 1;  // not a layout of this bar
    return;
  }
  const DWORD dwIcon = nm->pCurrent[0], dwText = nm->pCurrent[1];
  nm->pCurrent += 2;
  // The values are unsigned, so a stored negative number is refused as too large.
  if (dwIcon > TOOLBAR_ICONS_LARGE || dwText > TOOLBAR_TEXT_NONE) {
    *pResult = 1;
    return;
  }
  // Written straight to the shared options; RestoreLayout then applies them, or puts the old ones
  // back if the buttons do not fit.
  s_nIconOptions = int(dwIcon);
  s_nTextOptions = int(dwText);
  // The count must leave out the 8 option bytes: 88 bytes in records of 8 are 10 buttons, not 11.
  if (nm->cbBytesPerRecord > 0) nm->cButtons = int((nm->cbData - 2 * sizeof(DWORD)) / UINT(nm->cbBytesPerRecord));
}

void CToolBarEx::SaveLayout() {
  if (!m_hWnd) return;
  const CString strValue = m_nBarId == UINT(-1) ? CString() : m_strValueName;
  TBSAVEPARAMS params{HKEY_CURRENT_USER, m_strKey, strValue};
  // The control calls OnSave and writes the registry value during this message. The value is read
  // back below, so the profile gets the same bytes.
  SendMessage(TB_SAVERESTORE, TRUE, LPARAM(&params));
  // The profile keeps a copy, read first at the next start.
  const CString strProfile = ProfileFile();
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, m_strKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return;
  BYTE data[kMaxSavedBytes] = {};
  DWORD cb = sizeof data, dwType = 0;
  const LONG r = ::RegQueryValueEx(hKey, strValue, nullptr, &dwType, data, &cb);
  ::RegCloseKey(hKey);
  if (r != ERROR_SUCCESS || strProfile.IsEmpty()) return;
  WriteIniBinary(kSavedSection, strValue, data, int(cb), strProfile);
  ::WritePrivateProfileString(kSavedSection, "TextOptions", std::to_string(s_nTextOptions).c_str(), strProfile);
  ::WritePrivateProfileString(kSavedSection, "IconOptions", std::to_string(s_nIconOptions).c_str(), strProfile);
}

BOOL CToolBarEx::RestoreLayout() {
  // Returns TRUE if a saved layout was taken. The definitions must exist by now: the restored
  // buttons are checked against them, and a refusal falls back to them.
  if (!m_hWnd || m_nBarId == UINT(-1)) return FALSE;
  // The profile's copy goes back into the registry first: it is the one the user's
  // installation carries.
  const CString strProfile = ProfileFile();
  if (!strProfile.IsEmpty()) {
    BYTE data[kMaxSavedBytes] = {};
    const int nLetters = ReadIniBinary(kSavedSection, m_strValueName, data, sizeof data, strProfile);
    // The count is in letters, two for a byte: 96 letters are 48 bytes.
    const int cb = std::min(nLetters / 2, kMaxSavedBytes);
    HKEY hKey = nullptr;
    if (cb > 0 && ::RegCreateKeyEx(HKEY_CURRENT_USER, m_strKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) ==
                      ERROR_SUCCESS) {
      ::RegSetValueEx(hKey, m_strValueName, 0, REG_BINARY, data, DWORD(cb));
      ::RegCloseKey(hKey);
    }
  }
  // Kept because OnRestore overwrites the shared options during the message below.
  const int nIcon = s_nIconOptions, nText = s_nTextOptions;
  TBSAVEPARAMS params{HKEY_CURRENT_USER, m_strKey, m_strValueName};
  BOOL bRestored = SendMessage(TB_SAVERESTORE, FALSE, LPARAM(&params)) != 0;
  // Every restored button must be one the bar knows; otherwise the resource's buttons stay.
  const int nCount = int(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; bRestored && i < nCount; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
    if (b.fsStyle & TBSTYLE_SEP) continue;
    // One unknown command is enough to refuse the whole layout, for instance when the resource no
    // longer has that button.
    bRestored = std::any_of(m_Definitions.begin(), m_Definitions.end(),
                            [&](const ToolButtonDef& d) { return d.tbinfo.idCommand == b.idCommand; });
  }
  if (!bRestored) {
    // A layout that does not fit leaves the bar with its resource's buttons.
    s_nIconOptions = nIcon, s_nTextOptions = nText;
    while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
    for (int i = 0; i < m_nDefaultButtons; ++i) SendMessage(TB_ADDBUTTONS, 1, LPARAM(&m_Definitions[size_t(i)].tbinfo));
    return FALSE;
  }
  SetIconOptions(s_nIconOptions, FALSE);
  SetTextOptions(s_nTextOptions, FALSE);
  return TRUE;
}

// The control sends its TBN notifications to its parent; reflection brings them back to the bar.
BEGIN_MESSAGE_MAP(CToolBarEx, CToolBar)
  ON_WM_PAINT()
  ON_WM_NCPAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_WM_SYSCOLORCHANGE()
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_NOTIFY_REFLECT(TBN_DROPDOWN, OnDropDown)
  ON_NOTIFY_REFLECT(TBN_GETBUTTONINFO, OnGetButtonInfo)
  ON_NOTIFY_REFLECT(TBN_QUERYINSERT, OnQueryInsert)
  ON_NOTIFY_REFLECT(TBN_QUERYDELETE, OnQueryDelete)
  ON_NOTIFY_REFLECT(TBN_RESET, OnReset)
  ON_NOTIFY_REFLECT(TBN_TOOLBARCHANGE, OnToolBarChange)
  ON_NOTIFY_REFLECT(TBN_SAVE, OnSave)
  ON_NOTIFY_REFLECT(TBN_RESTORE, OnRestore)
  ON_NOTIFY_REFLECT(TBN_BEGINADJUST, OnBeginAdjust)
  ON_NOTIFY_REFLECT(TBN_ENDADJUST, OnEndAdjust)
  ON_NOTIFY_REFLECT(TBN_CUSTHELP, OnCustHelp)
  ON_NOTIFY_REFLECT(TBN_INITCUSTOMIZE, OnInitCustomize)
END_MESSAGE_MAP()

// ---- The customise dialog ----

CCustomizeDialog::CCustomizeDialog(CToolBarEx* pToolBar, int nTextOptions, int nIconOptions)
    : m_pToolBar(pToolBar), m_nTextOptions(nTextOptions), m_nIconOptions(nIconOptions) {
  LoadColours();
}

// Read at construction and again on WM_SYSCOLORCHANGE, so DrawItem works with current colours.
void CCustomizeDialog::LoadColours() {
  m_crHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_crButtonText = ::GetSysColor(COLOR_BTNTEXT);
  m_crHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  m_crButtonFace = ::GetSysColor(COLOR_BTNFACE);
  m_crGrayText = ::GetSysColor(COLOR_GRAYTEXT);
  m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_crButtonHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
}

// 21 pixels for small icons, 30 for large; the extra 6 match the icon box in DrawItem.
int CCustomizeDialog::ItemHeight() const { return ToolIconSize(m_nIconOptions).cy + 6; }

void CCustomizeDialog::SetOptions(int nTextOptions, int nIconOptions) {
  m_nTextOptions = nTextOptions;
  m_nIconOptions = nIconOptions;
  // Selecting by code sends no CBN_SELCHANGE, so OnReset can call this without the choice coming
  // back through WindowProc.
  if (m_wndTextOptions.m_hWnd) m_wndTextOptions.SetCurSel(nTextOptions);
}

void CCustomizeDialog::OnInitDialog() {
  // 24 dialog units more at the bottom for the text option.
  CRect rcUnits(0, 0, 4, 24);
  ::MapDialogRect(m_hWnd, &rcUnits);
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  // Growing the window leaves the existing controls in place and opens a strip below them.
  SetWindowPos(nullptr, 0, 0, rcWindow.Width(), rcWindow.Height() + rcUnits.bottom, SWP_NOMOVE | SWP_NOZORDER);
  CRect rcClient;
  GetClientRect(&rcClient);
  // The new row starts a sixth into the strip: 8 pixels down if the strip is 48 high.
  const int y = rcClient.bottom - rcUnits.bottom + rcUnits.bottom / 6;
  CRect rcList;
  // The label lines up with the list of available buttons; a fixed place serves if the dialog has
  // no such list.
  if (CWnd* pList = GetDlgItem(kListAvailable)) {
    pList->GetWindowRect(&rcList);
    ScreenToClient(&rcList);
  } else {
    rcList = CRect(8, 0, 150, 0);
  }
  HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  m_wndLabel.Create("\xCE\xC4\xD7\xD6\xD1\xA1\xCF\xEE:", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(rcList.left, y + 3, rcList.left + 64, y + 20), this);  // 文字选项:
  // The 120 pixels of height include the list that drops down.
  m_wndTextOptions.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                          CRect(rcList.left + 68, y, rcList.left + 68 + 180, y + 120), this, kComboTextOptions);
  if (hFont) {
    m_wndLabel.SendMessage(WM_SETFONT, WPARAM(hFont));
    m_wndTextOptions.SendMessage(WM_SETFONT, WPARAM(hFont));
  }
  for (const char* pszName : kTextOptionNames) m_wndTextOptions.AddString(pszName);
  m_wndTextOptions.SetCurSel(m_nTextOptions);
  CString strCaption, strBar;
  GetWindowText(strCaption);
  if (m_pToolBar) m_pToolBar->GetWindowText(strBar);
  SetWindowText(strCaption + " - " + strBar);
}

void CCustomizeDialog::DrawItem(const DRAWITEMSTRUCT* pDraw) {
  // An item of -1 stands for an empty list box, which has no row to draw.
  if (pDraw->itemID == UINT(-1) || !m_pToolBar) return;
  CDC* pDC = CDC::FromHandle(pDraw->hDC);
  const CRect rcItem = pDraw->rcItem;
  const CSize icon = ToolIconSize(m_nIconOptions);
  const BOOL bSelected = (pDraw->itemState & ODS_SELECTED) != 0;
  // The item data is read as the image index, and a negative one as a separator.
  const int nImage = int(static_cast<LONG_PTR>(pDraw->itemData));
  const BOOL bSeparator = nImage < 0;
  // The icon box: white around a button-face cell.
  CRect rcBox(rcItem.left, rcItem.top, rcItem.left + icon.cx + 6, rcItem.bottom);
  pDC->FillSolidRect(&rcItem, RGB(255, 255, 255));
  CRect rcCell = rcBox;
  rcCell.DeflateRect(1, 1);
  pDC->FillSolidRect(&rcCell, m_crButtonFace);
  if (bSeparator) {
    const int yMid = rcCell.CenterPoint().y;
    pDC->FillSolidRect(rcCell.left + 2, yMid - 1, rcCell.Width() - 4, 1, m_crShadow);
    pDC->FillSolidRect(rcCell.left + 2, yMid, rcCell.Width() - 4, 1, m_crButtonHighlight);
  } else {
    HIMAGELIST hList = reinterpret_cast<HIMAGELIST>(m_pToolBar->SendMessage(TB_GETIMAGELIST));
    if (hList && nImage < ImageList_GetImageCount(hList))
      ImageList_Draw(hList, nImage, pDraw->hDC, rcCell.left + (rcCell.Width() - icon.cx) / 2,
                     rcCell.top + (rcCell.Height() - icon.cy) / 2, ILD_TRANSPARENT);
    if (bSelected) pDC->Draw3dRect(&rcCell, m_crButtonHighlight, m_crShadow);
  }
  // The text, or the separator's name.
  CString strText;
  if (bSeparator) {
    strText = "\xB7\xD6\xB8\xEE\xB7\xFB";  // 分割符
  } else {
    const int nLength = int(::SendMessage(pDraw->hwndItem, LB_GETTEXTLEN, pDraw->itemID, 0));
    if (nLength > 0) {
      ::SendMessage(pDraw->hwndItem, LB_GETTEXT, pDraw->itemID, LPARAM(strText.GetBuffer(nLength + 1)));
      strText.ReleaseBuffer();
    }
  }
  const ToolButtonDef* pDef = nullptr;
  // The definition is found by its image, to learn whether the button has a drop-down arrow.
  for (const ToolButtonDef& def : m_pToolBar->GetDefinitions())
    if (!bSeparator && !(def.tbinfo.fsStyle & TBSTYLE_SEP) && def.tbinfo.iBitmap == nImage) pDef = &def;
  CRect rcText(rcBox.right + 4, rcItem.top, rcItem.right - 2, rcItem.bottom);
  if (pDef && (pDef->tbinfo.fsStyle & TBSTYLE_DROPDOWN)) {
    // A small drop-down arrow at the right.
    const int x = rcItem.right - 10, yArrow = rcItem.CenterPoint().y - 1;
    // Lines of 5, 3 and 1 pixels form the triangle.
    for (int k = 0; k < 3; ++k) pDC->FillSolidRect(x + k, yArrow + k, 5 - 2 * k, 1, m_crButtonText);
    rcText.right -= 12;
  }
  pDC->SetBkMode(TRANSPARENT);
  const UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX;
  if (pDraw->itemState & ODS_DISABLED) {
    // Embossed: the highlight one pixel down and right, the gray text over it.
    CRect rcLit = rcText;
    rcLit.OffsetRect(1, 1);
    pDC->SetTextColor(m_crButtonHighlight);
    pDC->DrawText(strText, &rcLit, nFormat);
    pDC->SetTextColor(m_crGrayText);
  } else {
    pDC->SetTextColor(m_crButtonText);
  }
  pDC->DrawText(strText, &rcText, nFormat);
  if (pDraw->itemState & ODS_FOCUS) {
    CRect rcFocus = rcItem;
    rcFocus.DeflateRect(2, 2);
    CBrush brush(RGB(0, 0x80, 0xFF));
    pDC->FrameRect(&rcFocus, &brush);
  }
}

// The subclassed dialog's messages come here first; the rest go on to its own procedure through
// the base class.
LRESULT CCustomizeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The system's set-up runs first, so that OnInitDialog finds the dialog's controls and
      // caption ready.
      const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
      OnInitDialog();
      return lResult;
    }
    case WM_MEASUREITEM: {
      auto* pMeasure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (pMeasure && pMeasure->CtlType == ODT_LISTBOX && (pMeasure->CtlID == kListAvailable || pMeasure->CtlID == kListCurrent)) {
        // The rows get the height that DrawItem's icon box is laid out for.
        pMeasure->itemHeight = UINT(ItemHeight());
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* pDraw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (pDraw && pDraw->CtlType == ODT_LISTBOX && (pDraw->CtlID == kListAvailable || pDraw->CtlID == kListCurrent)) {
        DrawItem(pDraw);
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kComboTextOptions) {
        if (HIWORD(wParam) == CBN_SELCHANGE && m_pToolBar) {
          m_nTextOptions = m_wndTextOptions.GetCurSel();
          // The combo index is the option, and the bar changes at once while the dialog is still
          // open.
          m_pToolBar->SetTextOptions(m_nTextOptions, TRUE);
        }
        // Messages of the added combo stop here, as the system's dialog procedure does not know
        // it.
        return 0;
      }
      break;
    case WM_SYSCOLORCHANGE:
      LoadColours();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- The page frame's bar ----

BEGIN_MESSAGE_MAP(CPageToolBar, CToolBarEx)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CPageToolBar::LoadToolBar(UINT nIDResource) { return CToolBarEx::LoadToolBar(nIDResource); }

// Replaces the base handler, which would start a drag beside the buttons; the chevron is still
// tried first.
void CPageToolBar::OnLButtonDown(UINT, CPoint point) {
  // Never the dock drag: the control presses its button.
  if (!ClickChevron(point)) Default();
}
