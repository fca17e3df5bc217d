// One of each common control in one window, written as a picture, with Chinese texts: the
// gallery a reviewer looks at to see the whole family in the classic look, with checks of
// what some of its pixels must show.
#include <gtest/gtest.h>

#include "CommCtrlTestUtil.h"

namespace {

HWND Make(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent, int id, const char* text = "",
          DWORD ex = 0) {
  return CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

TEST(Gallery, OneOfEachCommonControl) {
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 420, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  auto withFont = [&](HWND h) {
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return h;
  };

  // Tool bar with a checked and a disabled button, and a status bar with parts.
  HWND tb = withFont(Make(TOOLBARCLASSNAME, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NODIVIDER, 0, 0, 640,
                          28, top, 1));
  SendMessage(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  const char* texts[] = {"\xD0\xD0\xC7\xE9", "\xBC\xBC\xCA\xF5", "\xD7\xCA\xD1\xB6"};  // 行情 技术 资讯
  for (int i = 0; i < 3; ++i) {
    TBBUTTON b{};
    b.iBitmap = I_IMAGENONE;
    b.idCommand = 100 + i;
    b.fsState = static_cast<BYTE>(TBSTATE_ENABLED | (i == 1 ? TBSTATE_CHECKED : 0));
    if (i == 2) b.fsState = 0;
    b.fsStyle = BTNS_CHECK | BTNS_SHOWTEXT | BTNS_AUTOSIZE;
    b.iString = reinterpret_cast<INT_PTR>(texts[i]);
    SendMessage(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
  }
  HWND sb = withFont(Make(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0, top, 2));
  int parts[] = {200, 400, -1};
  SendMessage(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
  SendMessage(sb, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("\xBE\xCD\xD0\xF7"));  // 就绪
  SendMessage(sb, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("\xC9\xCF\xD6\xA4 3050.12"));  // 上证

  // List view in report view with a header and check marks.
  HWND lv = withFont(Make(WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS, 8, 36, 300, 130, top, 3, "", WS_EX_CLIENTEDGE));
  SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const char* heads[] = {"\xB4\xFA\xC2\xEB", "\xC3\xFB\xB3\xC6", "\xD7\xEE\xD0\xC2"};  // 代码 名称 最新
  for (int c = 0; c < 3; ++c) {
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    col.cx = c == 0 ? 100 : 90;
    col.pszText = const_cast<char*>(heads[c]);
    SendMessage(lv, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
  }
  const char* rows[][3] = {{"600000", "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "7.85"},   // 浦发银行
                           {"000001", "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0", "10.32"},  // 平安银行
                           {"600519", "\xB9\xF3\xD6\xDD\xC3\xA9\xCC\xA8", "1688.00"}};  // 贵州茅台
  for (int r = 0; r < 3; ++r) {
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = r;
    item.pszText = const_cast<char*>(rows[r][0]);
    SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    for (int c = 1; c < 3; ++c) {
      item.iSubItem = c;
      item.pszText = const_cast<char*>(rows[r][c]);
      SendMessage(lv, LVM_SETITEMTEXT, r, reinterpret_cast<LPARAM>(&item));
    }
  }
  ListView_SetCheckState(lv, 1, TRUE);
  ListView_SetItemState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);

  // An expanded tree.
  HWND tv = withFont(Make(WC_TREEVIEW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 316, 36,
                          150, 130, top, 4, "", WS_EX_CLIENTEDGE));
  TVINSERTSTRUCT ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = const_cast<char*>("\xBB\xA6\xC9\xEE\xB9\xC9\xC6\xB1");  // 沪深股票
  HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  ins.hParent = root;
  for (const char* t : {"\xC9\xCF\xBA\xA3 A \xB9\xC9", "\xC9\xEE\xDB\xDA A \xB9\xC9"}) {  // 上海 A 股, 深圳 A 股
    ins.item.pszText = const_cast<char*>(t);
    SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins));
  }
  SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));

  // Tabs with one pressed, an up-down beside an edit, progress and trackbar.
  HWND tab = withFont(Make(WC_TABCONTROL, 0, 474, 36, 158, 60, top, 5));
  for (int i = 0; i < 3; ++i) {
    TCITEM t{};
    t.mask = TCIF_TEXT;
    t.pszText = const_cast<char*>(texts[i]);
    SendMessage(tab, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&t));
  }
  SendMessage(tab, TCM_SETCURSEL, 1, 0);
  HWND edit = withFont(Make("Edit", ES_NUMBER, 474, 106, 60, 22, top, 6, "", WS_EX_CLIENTEDGE));
  HWND ud = Make(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 0, top, 7);
  SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessage(ud, UDM_SETRANGE32, 0, 100);
  SendMessage(ud, UDM_SETPOS32, 0, 42);
  HWND pb = Make(PROGRESS_CLASS, 0, 474, 136, 158, 18, top, 8);
  SendMessage(pb, PBM_SETPOS, 60, 0);
  HWND tk = Make(TRACKBAR_CLASS, TBS_AUTOTICKS, 474, 160, 158, 30, top, 9);
  SendMessage(tk, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendMessage(tk, TBM_SETPOS, TRUE, 4);

  // A date picker, a rich edit with coloured text, a check list box.
  HWND dt = withFont(Make(DATETIMEPICK_CLASS, DTS_SHORTDATEFORMAT, 8, 176, 200, 24, top, 10));
  SendMessage(dt, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("yyyy\xC4\xEAMM\xD4\xC2" "dd\xC8\xD5 dddd"));
  SYSTEMTIME st{};
  st.wYear = 2026, st.wMonth = 12, st.wDay = 12, st.wDayOfWeek = 6;
  SendMessage(dt, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  HWND re = withFont(Make(RICHEDIT_CLASS, ES_MULTILINE, 8, 208, 300, 150, top, 11, "", WS_EX_CLIENTEDGE));
  SendMessage(re, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xD5\xC7\xB5\xF8\xCD\xA3\xC5\xC6\r\xCF\xEA\xC7\xE9 http://127.0.0.1/"));
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR | CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(200, 0, 0);
  CHARRANGE range{0, 2};
  SendMessage(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  HWND marlett = Make("Static", SS_LEFT, 316, 176, 150, 24, top, 12, "6 8 t u o");
  HFONT sym = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marlett");
  SendMessage(marlett, WM_SETFONT, reinterpret_cast<WPARAM>(sym), TRUE);

  PumpUntilIdle();
  EXPECT_TRUE(QSaveWindowImage(top, cctest::OutputPath("gallery.png").c_str()));
  for (HWND h : {tb, sb, lv, tv, tab, edit, ud, pb, tk, dt, re}) EXPECT_TRUE(IsWindow(h));
  // What the picture must show, read back from the controls' own pixels.
  auto count = [](HWND h, const RECT& part, auto&& match) {
    HDC dc = GetDC(h);
    int n = 0;
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) n += match(GetPixel(dc, x, y));
    ReleaseDC(h, dc);
    return n;
  };
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  auto isHighlight = [&](COLORREF c) { return c == highlight; };
  RECT bar;
  GetClientRect(pb, &bar);
  const int filled = bar.right * 60 / 100;
  // The progress bar at 60: its blocks fill the left part and nothing of the rest.
  EXPECT_GT(count(pb, RECT{0, 0, filled - 2, bar.bottom}, isHighlight), (filled - 2) * (bar.bottom - 4) / 2);
  EXPECT_EQ(count(pb, RECT{filled + 2, 0, bar.right, bar.bottom}, isHighlight), 0);
  // The rich edit's first two characters are red, the rest of its text is not.
  RECT text;
  GetClientRect(re, &text);
  auto isRed = [](COLORREF c) { return c == RGB(200, 0, 0); };
  EXPECT_GT(count(re, RECT{0, 0, 30, 20}, isRed), 10);
  EXPECT_EQ(count(re, RECT{0, 20, text.right, text.bottom}, isRed), 0);
  // The Marlett symbols are drawn as glyphs.
  auto isDark = [](COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; };
  EXPECT_GT(count(marlett, RECT{0, 0, 150, 24}, isDark), 20);
  DestroyWindow(top);
  DeleteObject(font);
  DeleteObject(sym);
}

}  // namespace
