/*
 * Paints pop-up menus as owner-drawn items with an icon column, check boxes and tool bar images.
 * InitMenuPopupXP must run first for a menu: it marks the items owner-drawn, stores their texts
 * and images in the shared maps and packs the measured sizes into the item data. MeasureItemXP
 * then unpacks that data, DrawMenuItemXP looks up the maps and paints through a buffer, and
 * MenuCharXP finds the item for a typed letter. The window property set by SetMenuXPWindow is a
 * mark for callers to query.
 */
#include "controls/bars/MenuXP.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "controls/periphery/BufferedDC.h"

CWnd* g_pMainToolBar = nullptr;

namespace {

const char kMenuXPProp[] = "XPWndProp_MenuXP";

struct ImageRef {
  // Borrowed from the tool bar: the list must outlive the stored reference and is not destroyed
  // here.
  HIMAGELIST hList = nullptr;
  int nIndex = -1;
};

// Filled when a pop-up is prepared, read when an item is painted: owner-drawn items may not
// keep their texts, and the images are asked of the tool bar only once per preparation.
struct MenuMaps {
  // 17 is the initial bucket count, not an entry. Commands are keyed by id, so two menus with the
  // same command share one text and image, the last stored.
  std::unordered_map<UINT, CString> commandText{17};
  std::unordered_map<HMENU, CString> submenuText{17};
  std::unordered_map<UINT, ImageRef> commandImage{17};
  std::unordered_map<HMENU, ImageRef> submenuImage{17};
};

MenuMaps& Maps() {
  static MenuMaps maps;
  return maps;
}

struct XPMenuItemInfo {
  MENUITEMINFO mii{};
  CString strText;
  HIMAGELIST hImageList = nullptr;
  int nImage = -1;
};

int ByteOf(double v) { return std::clamp(int(v), 0, 255); }

// One colour channel at hue x: it climbs from m1 to m2 over 0 to 60 degrees, holds until 180,
// falls back by 240 and stays at m1. With m1 0 and m2 1, x = 30 gives 0.5. Callers pass the hue
// plus or minus 120, hence the wrapping.
double HlsValue(double m1, double m2, double x) {
  while (x < 0) x += 360;
  while (x >= 360) x -= 360;
  if (x < 60) return m1 + (m2 - m1) * x / 60;
  if (x < 180) return m2;
  if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
  return m1;
}

// A positive p closes that percentage of the gap to 255, a negative one scales towards 0: 100 with
// 20 gives 100 + 155 * 20 / 100 = 131, and with -18 gives 82.
int Adjusted(int v, int p) { return p > 0 ? v + (255 - v) * p / 100 : p < 0 ? v * (100 + p) / 100 : v; }

COLORREF Adjust(int nSysColor, int l, int s) { return AdjustColorHls(GetSysColor(nSysColor), l, s); }

// The item's text: the menu's own, or what the last preparation stored for it.
CString ItemText(HMENU hMenu, int nPos, UINT nID, HMENU hSub) {
  char buf[256] = {};
  GetMenuString(hMenu, UINT(nPos), buf, 255, MF_BYPOSITION);
  CString text(buf);
  if (text.IsEmpty()) {
    MenuMaps& m = Maps();
    if (hSub) {
      auto it = m.submenuText.find(hSub);
      if (it != m.submenuText.end()) text = it->second;
    } else {
      auto it = m.commandText.find(nID);
      if (it != m.commandText.end()) text = it->second;
    }
  }
  return text;
}

ImageRef ToolBarImage(UINT nID) {
  ImageRef ref;
  if (!g_pMainToolBar || !::IsWindow(g_pMainToolBar->GetSafeHwnd())) return ref;
  HWND hBar = g_pMainToolBar->GetSafeHwnd();
  TBBUTTONINFO tbi{};
  tbi.cbSize = sizeof tbi;
  tbi.dwMask = TBIF_IMAGE | TBIF_COMMAND;
  if (::SendMessage(hBar, TB_GETBUTTONINFO, nID, reinterpret_cast<LPARAM>(&tbi)) == -1) return ref;
  if (UINT(tbi.idCommand) != nID || tbi.iImage == -1) return ref;
  ref.hList = reinterpret_cast<HIMAGELIST>(::SendMessage(hBar, TB_GETIMAGELIST, 0, 0));
  ref.nIndex = ref.hList ? tbi.iImage : -1;
  return ref;
}

// The label without its first '&', and the accelerator text after the first tab.
void SplitLabel(const CString& text, CString& label, CString& accel) {
  // The '&' stays in label: DrawText underlines by it, MenuCharXP searches for it, and
  // InitMenuPopupXP deletes it before measuring. "&Open\tCtrl+O" gives "&Open" and "Ctrl+O".
  int tab = text.Find('\t');
  label = tab >= 0 ? text.Left(tab) : text;
  accel = tab >= 0 ? text.Mid(tab + 1) : CString();
}

int TextWidth(HDC hdc, const CString& s) {
  SIZE sz{0, 0};
  if (!s.IsEmpty()) GetTextExtentPoint32(hdc, s, s.GetLength(), &sz);
  return sz.cx;
}

void FillBox(HDC hdc, const RECT& rc, COLORREF frame, COLORREF fill) {
  CPenSelector pen(hdc, frame);
  CBrushSelector brush(hdc, fill);
  Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
}

void FillSolid(HDC hdc, const RECT& rc, COLORREF cr) {
  HBRUSH b = CreateSolidBrush(cr);
  FillRect(hdc, &rc, b);
  DeleteObject(b);
}

// Layers go from back to front: background, text, check box, then image or mark, so a later one
// covers what lies below. A separator stops after its line.
void PaintItem(HDC hdc, const RECT& rcItem, const XPMenuItemInfo& info, bool bSelected, bool bHot, bool bInactive,
               bool bNoAccel) {
  UINT state = info.mii.fState;
  // Grayed and disabled items alike: a menu may hold either bit alone.
  bool bDisabled = (state & MFS_GRAYED) != 0;
  bool bChecked = (state & MFS_CHECKED) != 0;
  RECT rc = rcItem;

  if (bSelected || (bHot && !bInactive)) {
    FillBox(hdc, rc, GetSysColor(COLOR_HIGHLIGHT),
            bDisabled ? Adjust(COLOR_BTNFACE, 73, 0) : Adjust(COLOR_HIGHLIGHT, 70, -57));
  } else {
    RECT column = rc, rest = rc;
    column.right = rest.left = std::min<LONG>(rc.left + 22, rc.right);
    FillSolid(hdc, column, Adjust(COLOR_BTNFACE, 20, 0));
    FillSolid(hdc, rest, Adjust(COLOR_BTNFACE, 75, 0));
  }

  if (info.mii.fType & MFT_SEPARATOR) {
    CPenSelector pen(hdc, Adjust(COLOR_BTNFACE, -18, 0));
    int y = (rc.top + rc.bottom) / 2;
    MoveToEx(hdc, rc.left + 30, y, nullptr);
    LineTo(hdc, rc.right - 1, y);
    return;
  }

  COLORREF text = bInactive ? GetSysColor(COLOR_BTNSHADOW)
                  : bDisabled ? Adjust(COLOR_BTNFACE, -18, 0)
                              : GetSysColor(COLOR_MENUTEXT);
  COLORREF oldText = SetTextColor(hdc, text);
  int oldBk = SetBkMode(hdc, TRANSPARENT);
  UINT dt = DT_SINGLELINE | DT_VCENTER;
  BOOL bCues = TRUE;
  SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &bCues, 0);
  if (bNoAccel && !bCues) dt |= DT_HIDEPREFIX;
  CString label, accel;
  SplitLabel(info.strText, label, accel);
  {
    RECT rcText = rc;
    // 30 on the left and 12 on the right are the 42 pixels that MeasureItemXP adds; change them
    // together.
    rcText.left += 30;
    rcText.right -= 12;
    if (state & MFS_DEFAULT) {
      CFontSelector bold(hdc, true);
      DrawText(hdc, label, label.GetLength(), &rcText, dt | DT_LEFT);
    } else {
      DrawText(hdc, label, label.GetLength(), &rcText, dt | DT_LEFT);
    }
    if (!accel.IsEmpty()) DrawText(hdc, accel, accel.GetLength(), &rcText, dt | DT_RIGHT);
  }
  SetBkMode(hdc, oldBk);
  SetTextColor(hdc, oldText);

  COLORREF checkFill = bDisabled ? Adjust(COLOR_BTNFACE, 73, 0)
                       : bSelected ? Adjust(COLOR_HIGHLIGHT, 50, -50)
                                   : Adjust(COLOR_HIGHLIGHT, 70, -57);
  if (bChecked) FillBox(hdc, {rc.left + 1, rc.top + 1, rc.left + 20, rc.bottom - 1}, GetSysColor(COLOR_HIGHLIGHT), checkFill);

  if (info.hImageList && info.nImage >= 0) {
    // An unchecked selected image looks raised: its shadow lies at offset 4 and the image at 2. A
    // disabled item gets the shadow at 3 and no image; an enabled checked one gets the image at 3
    // alone.
    if (bDisabled || (bSelected && !bChecked)) {
      int k = bDisabled ? 3 : 4;
      HBRUSH shadow = CreateSolidBrush(bDisabled ? Adjust(COLOR_BTNFACE, -27, 0) : Adjust(COLOR_HIGHLIGHT, 50, -66));
      if (HICON hIcon = ImageList_GetIcon(info.hImageList, info.nImage, ILD_NORMAL)) {
        DrawState(hdc, shadow, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, rc.left + k, rc.top + k, 16, 16,
                  DST_ICON | DSS_MONO);
        DestroyIcon(hIcon);
      }
      DeleteObject(shadow);
    }
    if (!bDisabled) {
      int m = bSelected && !bChecked ? 2 : 3;
      ImageList_Draw(info.hImageList, info.nImage, hdc, rc.left + m, rc.top + m, ILD_TRANSPARENT);
    }
  } else if (bChecked) {
    if (info.mii.fType & MFT_RADIOCHECK) {
      int cx = (rc.left + 5 + rc.left + 20) / 2, cy = (rc.top + rc.bottom) / 2;
      COLORREF dot = bDisabled ? Adjust(COLOR_BTNFACE, -27, 0) : GetSysColor(COLOR_MENUTEXT);
      CPenSelector pen(hdc, dot);
      CBrushSelector brush(hdc, dot);
      Ellipse(hdc, cx - 4, cy - 3, cx + 3, cy + 4);
    } else {
      // The system's check mark, black on the check box's colour.
      RECT rcMark{rc.left + 5, rc.top + 3, rc.left + 5 + 13, rc.top + 3 + 13};
      DrawFrameControl(hdc, &rcMark, DFC_MENU, DFCS_MENUCHECK | DFCS_TRANSPARENT);
    }
  }
}

}  // namespace

// Works through hue, lightness and saturation cut to whole bytes, so the percentages act on 0 to
// 255. Black lightened by 20 has L = 255 * 20 / 100 = 51 and comes back as RGB(51, 51, 51).
COLORREF AdjustColorHls(COLORREF cr, int nLightPercent, int nSaturationPercent) {
  int r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 510.0, h = 0, s = 0;
  if (mx != mn) {
    double d = mx - mn;
    s = l <= 0.5 ? d / (mx + mn) : d / (510.0 - mx - mn);
    if (b == mx) h = 60 * (4 + (r - g) / d);
    else if (g == mx) h = 60 * (2 + (b - r) / d);
    else h = 60 * (6 + (g - b) / d);
    // Pure red gives exactly 360 and is kept; H is then 255, which converts back to 360 and is
    // wrapped to 0 by HlsValue.
    if (h > 360) h -= 360;
  }
  int H = ByteOf(h * 255 / 360), L = ByteOf(l * 255), S = ByteOf(s * 255);
  L = Adjusted(L, nLightPercent);
  S = Adjusted(S, nSaturationPercent);
  if (S == 0) return RGB(L, L, L);
  double ll = L / 255.0, ss = S / 255.0;
  double m2 = ll <= 0.5 ? ll * (1 + ss) : ll + ss - ll * ss, m1 = 2 * ll - m2;
  double hh = H * 360.0 / 255;
  return RGB(ByteOf(HlsValue(m1, m2, hh + 120) * 255), ByteOf(HlsValue(m1, m2, hh) * 255),
             ByteOf(HlsValue(m1, m2, hh - 120) * 255));
}

void SetMenuXPWindow(HWND hWnd, BOOL bOn) {
  if (!hWnd) return;
  // Any non-null value would do, since IsMenuXPWindow tests for null. Win32 expects the property
  // to be removed before the window is destroyed.
  if (bOn) ::SetProp(hWnd, kMenuXPProp, reinterpret_cast<HANDLE>(1));
  else ::RemoveProp(hWnd, kMenuXPProp);
}
void SetMenuXPWindow(CWnd* pWnd, BOOL bOn) { SetMenuXPWindow(pWnd ? pWnd->GetSafeHwnd() : nullptr, bOn); }
BOOL IsMenuXPWindow(HWND hWnd) { return hWnd && ::GetProp(hWnd, kMenuXPProp) != nullptr; }
BOOL IsMenuXPWindow(CWnd* pWnd) { return IsMenuXPWindow(pWnd ? pWnd->GetSafeHwnd() : nullptr); }

// Never less than 20, which leaves the 16-pixel image a margin: a text height of 14 gives 20, one
// of 15 gives 21.
int MenuItemHeightXP(int nTextHeight) { return nTextHeight + 2 > 16 ? nTextHeight + 6 : 20; }

void InitMenuPopupXP(CWnd* pOwner, HMENU hMenu, BOOL bEnabled) {
  if (!bEnabled || !::IsMenu(hMenu)) return;
  MenuMaps& maps = Maps();
  // Windows can reuse a destroyed menu's handle, so entries of dead menus go first, or a new
  // submenu could take over an old text.
  for (auto it = maps.submenuText.begin(); it != maps.submenuText.end();)
    it = ::IsMenu(it->first) ? std::next(it) : maps.submenuText.erase(it);
  for (auto it = maps.submenuImage.begin(); it != maps.submenuImage.end();)
    it = ::IsMenu(it->first) ? std::next(it) : maps.submenuImage.erase(it);

  CWnd* pMain = AfxGetMainWnd();
  HWND hDCWnd = pMain ? pMain->GetSafeHwnd() : pOwner ? pOwner->GetSafeHwnd() : nullptr;
  HDC hdc = ::GetDC(hDCWnd);
  // The font that DrawMenuItemXP paints with, so that the measured widths hold.
  HGDIOBJ hOldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int nItemHeight = MenuItemHeightXP(tm.tmHeight);
  int nSepHeight = tm.tmHeight / 2 + 2;

  int nCount = ::GetMenuItemCount(hMenu);
  int nWidest = 0, nWidestAccel = 0;
  // By position; with no default item the result is UINT(-1), which matches no i.
  UINT nDefault = ::GetMenuDefaultItem(hMenu, TRUE, 0);
  for (int i = 0; i < nCount; ++i) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfo(hMenu, UINT(i), TRUE, &mii)) continue;
    CString text = ItemText(hMenu, i, mii.wID, mii.hSubMenu);
    bool bSeparator = (mii.fType & MFT_SEPARATOR) != 0;
    // An item already owner-drawn keeps the text and image stored earlier; ItemText supplies that
    // text for measuring when the menu returns none.
    if (!(mii.fType & MFT_OWNERDRAW)) {
      MENUITEMINFO set{};
      set.cbSize = sizeof set;
      set.fMask = MIIM_FTYPE;
      set.fType = mii.fType | MFT_OWNERDRAW;
      ::SetMenuItemInfo(hMenu, UINT(i), TRUE, &set);
      if (!bSeparator) {
        if (mii.hSubMenu) maps.submenuText[mii.hSubMenu] = text;
        else maps.commandText[mii.wID] = text;
        ImageRef img = ToolBarImage(mii.hSubMenu ? UINT(reinterpret_cast<UINT_PTR>(mii.hSubMenu)) : mii.wID);
        if (img.nIndex != -1) {
          if (mii.hSubMenu) maps.submenuImage[mii.hSubMenu] = img;
          else maps.commandImage[mii.wID] = img;
        }
      }
    }
    if (bSeparator) continue;
    CString label, accel;
    SplitLabel(text, label, accel);
    int amp = label.Find('&');
    if (amp >= 0) label.Delete(amp);
    if (UINT(i) == nDefault) {
      CFontSelector bold(hdc, true);
      nWidest = std::max(nWidest, TextWidth(hdc, label));
    } else {
      nWidest = std::max(nWidest, TextWidth(hdc, label));
    }
    nWidestAccel = std::max(nWidestAccel, TextWidth(hdc, accel));
  }
  SelectObject(hdc, hOldFont);
  ::ReleaseDC(hDCWnd, hdc);

  // A second pass, because the widest label and accelerator are known only now. Widths 120 and 40
  // with height 20 are packed as 0x00782814; the accelerator width and the height have 8 bits
  // each, so values up to 255 fit.
  for (int i = 0; i < nCount; ++i) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    if (!::GetMenuItemInfo(hMenu, UINT(i), TRUE, &mii)) continue;
    MENUITEMINFO set{};
    set.cbSize = sizeof set;
    set.fMask = MIIM_DATA;
    set.dwItemData = (mii.fType & MFT_SEPARATOR)
                         ? ULONG_PTR(nSepHeight)
                         : ULONG_PTR((DWORD(nWidest) << 16) | (DWORD(nWidestAccel & 0xFF) << 8) | DWORD(nItemHeight & 0xFF));
    ::SetMenuItemInfo(hMenu, UINT(i), TRUE, &set);
  }
}

BOOL MeasureItemXP(LPMEASUREITEMSTRUCT lpMis) {
  if (!lpMis || lpMis->CtlType != ODT_MENU) return FALSE;
  // For example, 0x00782814 gives height 20 and width 120 + 40 + 42 = 202. A separator's data
  // holds its height alone.
  DWORD data = DWORD(lpMis->itemData);
  lpMis->itemHeight = data & 0xFF;
  // 30 pixels of icon column before the label, 12 after the accelerator text.
  lpMis->itemWidth = (data >> 16) + ((data >> 8) & 0xFF) + 42;
  return TRUE;
}

BOOL DrawMenuItemXP(LPDRAWITEMSTRUCT lpDis, CWnd* /*pOwner*/) {
  if (!lpDis || lpDis->CtlType != ODT_MENU) return FALSE;
  HMENU hMenu = reinterpret_cast<HMENU>(lpDis->hwndItem);
  if (!::IsMenu(hMenu)) return FALSE;

  XPMenuItemInfo info;
  info.mii.cbSize = sizeof info.mii;
  info.mii.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_DATA;
  if (!::GetMenuItemInfo(hMenu, lpDis->itemID, FALSE, &info.mii)) {
    // Separators have no command to be found by: take the item by position with that id.
    int nCount = ::GetMenuItemCount(hMenu), i = 0;
    for (; i < nCount; ++i)
      if (::GetMenuItemInfo(hMenu, UINT(i), TRUE, &info.mii) && info.mii.wID == lpDis->itemID) break;
    if (i == nCount) return FALSE;
  }
  if (!(info.mii.fType & MFT_SEPARATOR)) {
    MenuMaps& maps = Maps();
    if (info.mii.hSubMenu) {
      if (auto it = maps.submenuText.find(info.mii.hSubMenu); it != maps.submenuText.end()) info.strText = it->second;
      if (auto it = maps.submenuImage.find(info.mii.hSubMenu); it != maps.submenuImage.end())
        info.hImageList = it->second.hList, info.nImage = it->second.nIndex;
    } else {
      if (auto it = maps.commandText.find(info.mii.wID); it != maps.commandText.end()) info.strText = it->second;
      if (auto it = maps.commandImage.find(info.mii.wID); it != maps.commandImage.end())
        info.hImageList = it->second.hList, info.nImage = it->second.nIndex;
    }
  }

  // Declared before font, so font is destroyed first; the finished item reaches the screen when dc
  // is destroyed at return.
  CBufferedDC dc(lpDis->hDC, lpDis->rcItem);
  CStockSelector font(dc, DEFAULT_GUI_FONT);
  UINT s = lpDis->itemState;
  PaintItem(dc, lpDis->rcItem, info, s & ODS_SELECTED, s & ODS_HOTLIGHT, s & ODS_INACTIVE, s & ODS_NOACCEL);
  return TRUE;
}

LRESULT MenuCharXP(HMENU hMenu, UINT nChar, UINT nFlags) {
  bool bPopup = (nFlags & MF_POPUP) && !(nFlags & MF_SYSMENU);
  // Flags of 0 are let through as well as a drop-down menu; the system menu and other combinations
  // get 0, the default handling.
  if (!bPopup && nFlags != 0) return 0;
  char ch[2] = {char(nChar), 0};
  CharUpperBuff(ch, 1);
  int nCount = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < nCount; ++i) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfo(hMenu, UINT(i), TRUE, &mii)) continue;
    CString label, accel;
    SplitLabel(ItemText(hMenu, i, mii.wID, mii.hSubMenu), label, accel);
    label.MakeUpper();
    const char* p = label;
    // Starts at the last position with a character behind it. An '&' preceded by another is a
    // literal one, so "R&&D" does not answer to D. The first item that matches is executed.
    for (int k = label.GetLength() - 2; k >= 0; --k) {
      if (p[k] == '&' && p[k + 1] == ch[0] && (k == 0 || p[k - 1] != '&')) return MAKELRESULT(i, MNC_EXECUTE);
    }
  }
  return 0;
}

BOOL IsMenuOwnerDrawXP(HMENU hMenu) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE;
  // Judges the whole menu by its first item; an empty menu gives FALSE.
  return ::GetMenuItemInfo(hMenu, 0, TRUE, &mii) && (mii.fType & MFT_OWNERDRAW);
}

void ReleaseMenuXPHook() {
  // InitMenuPopupXP does not store items that are already owner-drawn again, so clear the maps
  // after the last use of such menus, or their items lose their texts.
  MenuMaps& maps = Maps();
  maps.commandText.clear();
  maps.submenuText.clear();
  maps.commandImage.clear();
  maps.submenuImage.clear();
}
