// The display option catalogue: every colour, font and option that windows, charts, reports
// and dialogs read, with its id, display name and default, filled once at start-up; and the
// cursors, sounds and display-option flags of the interface.
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/display/PublicFonts.h"
#include "controls/buttons/KPDataTip.h"

namespace {

// Where a catalogue record lives: one of the 128 leading colour records, a main-title-bar
// colour (T1-T4) or a tip colour (P1-P4).
enum : short { REC_T = 200, REC_P = 300 };
// Catalogue numbers start at 1 and array indexes at 0, so C(10) is stored as 9 and C(128) as 127.
constexpr short C(int n) { return short(n - 1); }
// T codes keep their 1-based number above REC_T, so T(1) is 201 and T(4) is 204; ColorRecord takes
// the extra 1 off again. The base must stay above the last index of m_Colors, or a T code would be
// taken for an array index.
constexpr short T(int n) { return short(REC_T + n); }
// Works like T on its own base: P(1) is 301 and P(4) is 304, clear of the T range, so one short
// can say which of three storage places is meant.
constexpr short P(int n) { return short(REC_P + n); }

// A colour that is the current system colour with that index at start-up.
constexpr DWORD SYS = 0x80000000;

// One row of the colour table. LoadOptionCatalogue resolves the record code through ColorRecord
// and hands the remaining fields to RegisterColor, so adding a colour means adding a row with an
// id and a record code that no other row uses.
struct ColorRow {
  short id;
  // Either a COLORREF, whose low byte is red (0x3C3CFF is red 255, green 60, blue 60), or SYS
  // combined with a system colour index. A COLORREF leaves the top byte zero, so the SYS bit can't
  // be mistaken for part of a colour.
  DWORD colour;
  const char* name;
  // Rows that give no pen style hold -1 here and 0 as the width. Both numbers are only copied into
  // the record by this code; no pen is created from them here.
  int penStyle;
  int penWidth;
  // False keeps the colour out of m_ColorList and m_DefaultColors. Its record is still filled, so
  // code that reads the record directly gets the colour either way.
  bool listed;
  // A code built by C, T or P. Two rows with the same code would write the same record, and the
  // later row would win.
  short record;
};

// Row order is the order of m_ColorList and m_DefaultColors, so moving a row moves its entry in
// both. Id 45 is not used, and ids 97 to 119 are made in code when row 96 is reached. Names are
// Chinese text written as byte escapes, with the readable form at the end of the row; change the
// two together.
const ColorRow kColors[] = {
    {2, 0x00FFFF, "\xB2\xCB\xB5\xA5\xD2\xB3\xCE\xC4\xB1\xBE", -1, 0, false, C(10)},  // 菜单页文本
    {3, 0xFFFF00, "\xB2\xCB\xB5\xA5\xD2\xB3\xB1\xEA\xCC\xE2\xCE\xC4\xB1\xBE", -1, 0, false, C(11)},  // 菜单页标题文本
    {4, 0x000000, "\xB1\xB3\xBE\xB0", -1, 0, true, C(16)},  // 背景
    {5, 0xE5E5E5, "\xB9\xCC\xB6\xA8\xCE\xC4\xB1\xBE", -1, 0, true, C(37)},  // 固定文本
    {6, 0x00FFFF, "\xC3\xFB\xB3\xC6\xCE\xC4\xB1\xBE", -1, 0, true, C(38)},  // 名称文本
    {7, 0x00FFFF, "\xB4\xFA\xC2\xEB\xCE\xC4\xB1\xBE", -1, 0, true, C(39)},  // 代码文本
    {8, 0x00FFFF, "\xCD\xBC\xD4\xAA\xC4\xDA\xB6\xA5\xB2\xBF\xB1\xEA\xCC\xE2\xCE\xC4\xB1\xBE", -1, 0, false, C(40)},  // 图元内顶部标题文本
    {9, 0x3C3CFF, "\xC9\xCF\xD5\xC7", -1, 0, true, C(18)},  // 上涨
    {10, 0x00E600, "\xCF\xC2\xB5\xF8", -1, 0, true, C(19)},  // 下跌
    {11, 0xFFFFFF, "\xC6\xBD\xC5\xCC", -1, 0, true, C(20)},  // 平盘
    {12, 0x00C4C4, "\xD7\xDC\xCA\xD6;\xCA\xD6\xCA\xFD", -1, 0, true, C(22)},  // 总手;手数
    {13, 0x00C4C4, "\xCF\xD6\xCA\xD6", -1, 0, true, C(23)},  // 现手
    {14, 0x00C4C4, "\xB3\xC9\xBD\xBB\xB6\xEE", -1, 0, true, C(27)},  // 成交额
    {15, 0xFFFFFF, "\xC8\xD5\xC6\xDA/\xCA\xB1\xBC\xE4", -1, 0, true, C(28)},  // 日期/时间
    {16, 0xFF54FF, "\xC2\xF2\xC2\xF4\xB2\xEE\xD6\xB5", -1, 0, true, C(63)},  // 买卖差值
    {17, 0x000080, "\xBA\xE1\xCF\xDF", -1, 0, true, C(29)},  // 横线
    {18, 0x000080, "\xCA\xFA\xCF\xDF", -1, 0, true, C(30)},  // 竖线
    {19, 0x000080, "\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xBA\xE1\xCF\xDF", 0, 1, true, C(71)},  // 分时图，网格横线
    {20, 0x000080, "\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xCA\xFA\xCF\xDF", -1, 0, true, C(72)},  // 分时图，网格竖线
    {21, 0x000080, "\xCD\xBC\xD0\xCE\xB1\xDF\xBF\xF2\xCF\xDF", 0, 1, true, C(31)},  // 图形边框线
    {22, 0x000080, "\xCD\xBC\xD0\xCE\xD7\xF8\xB1\xEA\xBF\xCC\xB6\xC8\xCF\xDF", 0, 1, true, C(33)},  // 图形坐标刻度线
    {23, 0x0000A8, "\xC8\xD5\xCF\xDF\xBA\xE1\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", -1, 0, true, C(36)},  // 日线横坐标文本
    {24, 0x0000A8, "\xC8\xD5\xCF\xDF\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", -1, 0, true, C(34)},  // 日线纵坐标文本
    {25, 0x00CCCC, "\xB3\xC9\xBD\xBB\xC1\xBF\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", -1, 0, true, C(43)},  // 成交量纵坐标文本
    {26, 0x00CCCC, "\xC1\xBF\xB1\xC8\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", -1, 0, true, C(44)},  // 量比纵坐标文本
    {27, 0x00CCCC, "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", -1, 0, true, C(45)},  // 买卖力道纵坐标文本
    {28, 0x00CCCC, "\xA3\xC1\xA3\xC4\xA3\xCC\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", -1, 0, true, C(46)},  // ＡＤＬ纵坐标文本
    {29, 0x00CCCC, "\xB6\xE0\xBF\xD5\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", -1, 0, true, C(47)},  // 多空纵坐标文本
    {30, 0xFFFFFF, "\xB7\xD6\xCA\xB1\xCD\xBC, \xBC\xDB\xB8\xF1\xCF\xDF", -1, 0, true, C(53)},  // 分时图, 价格线
    {31, 0x000080, "\xB7\xD6\xCA\xB1\xCD\xBC, \xD6\xD0\xBC\xE4\xBA\xE1\xCF\xDF", 0, 2, true, C(55)},  // 分时图, 中间横线
    {32, 0x54FFFF, "\xBE\xF9\xCF\xDF", -1, 0, true, C(54)},  // 均线
    {33, 0xFFFF00, "\xB3\xC9\xBD\xBB\xC1\xBF\xB5\xF8", -1, 0, true, C(57)},  // 成交量跌
    {34, 0x54FFFF, "\xB3\xC9\xBD\xBB\xC1\xBF\xD5\xC7", -1, 0, true, C(58)},  // 成交量涨
    {35, 0xFFFFFF, "\xC1\xBF\xB1\xC8\xD6\xB8\xB1\xEA", -1, 0, true, C(56)},  // 量比指标
    {36, 0xFFFFFF, "\xA3\xC1\xA3\xC4\xA3\xCC\xD6\xB8\xB1\xEA\xCF\xDF", 0, 0, true, C(59)},  // ＡＤＬ指标线
    {37, 0xFFFFFF, "\xB6\xE0\xBF\xD5\xD6\xB8\xB1\xEA\xCF\xDF", 0, 0, true, C(60)},  // 多空指标线
    {38, 0xFFFFFF, "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD6\xAE\xC2\xF2\xC1\xBF", -1, 0, true, C(61)},  // 买卖力道之买量
    {39, 0x54FFFF, "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD6\xAE\xC2\xF4\xC1\xBF", -1, 0, true, C(62)},  // 买卖力道之卖量
    {40, 0x0000A8, "\xC8\xD5\xCF\xDF\xB6\xA5\xB2\xBF\xBA\xE1\xCF\xDF", -1, 0, true, C(70)},  // 日线顶部横线
    {41, 0x3C3CFF, "\xC9\xCF\xD5\xC7\xCF\xDF(\xD1\xF4\xCF\xDF)", -1, 0, true, C(64)},  // 上涨线(阳线)
    {42, 0xE6FF00, "\xCF\xC2\xB5\xF8\xCF\xDF(\xD2\xF5\xCF\xDF)", -1, 0, true, C(65)},  // 下跌线(阴线)
    {43, 0x000000, "\xC9\xCF\xD5\xC7\xCC\xEE\xB3\xE4(\xD1\xF4\xCF\xDF)", -1, 0, true, C(66)},  // 上涨填充(阳线)
    {44, 0xE6FF00, "\xCF\xC2\xB5\xF8\xCC\xEE\xB3\xE4(\xD2\xF5\xCF\xDF)", -1, 0, true, C(67)},  // 下跌填充(阴线)
    {46, 0xC0C000, "\xCD\xBC\xD0\xCE\xB1\xEA\xCC\xE2", -1, 0, false, C(35)},  // 图形标题
    {47, 0x00C000, "\xCD\xBC\xD0\xCE\xB1\xB3\xBE\xB0", -1, 0, false, C(32)},  // 图形背景
    {48, 0x000000, "Tab\xB1\xB3\xBE\xB0", -1, 0, true, C(77)},  // Tab背景
    {49, 0xE5E5E5, "Tab\xCE\xC4\xB1\xBE", -1, 0, true, C(78)},  // Tab文本
    {50, 0x000000, "Tab\xBB\xF7\xBB\xEE\xB1\xB3\xBE\xB0", -1, 0, true, C(79)},  // Tab击活背景
    {51, 0x3C3CFF, "Tab\xBB\xF7\xBB\xEE\xCE\xC4\xB1\xBE", -1, 0, true, C(80)},  // Tab击活文本
    {52, 0x000080, "Tab\xB1\xDF\xBF\xF2", 0, 1, true, C(81)},  // Tab边框
    {53, 0x000080, "Tab\xD7\xF3\xD3\xD2\xB9\xF6\xB6\xAF\xCC\xF5", -1, 0, true, C(82)},  // Tab左右滚动条
    {54, 0x6A240A, "\xD2\xC6\xB6\xAF\xB1\xEA\xBC\xC7\xB1\xB3\xBE\xB0", -1, 0, false, C(17)},  // 移动标记背景
    {55, 0x808080, "\xD2\xC6\xB6\xAF\xB9\xE2\xB1\xEA\xCF\xDF", 0, 1, true, C(41)},  // 移动光标线
    {56, 0xC0C0C0, "\xB2\xCE\xCA\xFD\xD0\xDE\xB8\xC4\xB1\xB3\xBE\xB0", -1, 0, true, C(86)},  // 参数修改背景
    {57, SYS | COLOR_3DFACE, "\xB6\xD4\xBB\xB0\xBF\xF2\xB1\xB3\xBE\xB0", -1, 0, false, C(87)},  // 对话框背景
    {58, SYS | COLOR_BTNTEXT, "\xB6\xD4\xBB\xB0\xBF\xF2\xC7\xB0\xBE\xB0", -1, 0, false, C(88)},  // 对话框前景
    {59, SYS | COLOR_3DFACE, "\xB6\xD4\xBB\xB0\xBF\xF2\xBE\xB2\xCC\xAC\xCE\xC4\xB1\xBE\xB1\xB3\xBE\xB0", -1, 0, false, C(89)},  // 对话框静态文本背景
    {60, SYS | COLOR_BTNTEXT, "\xB6\xD4\xBB\xB0\xBF\xF2\xBE\xB2\xCC\xAC\xCE\xC4\xB1\xBE\xC7\xB0\xBE\xB0", -1, 0, false, C(90)},  // 对话框静态文本前景
    {61, 0xFFFFFF, "\xB1\xE0\xBC\xAD\xBF\xF2\xB1\xB3\xBE\xB0", -1, 0, false, C(91)},  // 编辑框背景
    {62, SYS | COLOR_BTNTEXT, "\xB1\xE0\xBC\xAD\xBF\xF2\xC7\xB0\xBE\xB0", -1, 0, false, C(92)},  // 编辑框前景
    {63, 0xFFFFFF, "\xC1\xD0\xB1\xED\xBF\xF2\xB1\xB3\xBE\xB0", -1, 0, false, C(93)},  // 列表框背景
    {64, SYS | COLOR_BTNTEXT, "\xC1\xD0\xB1\xED\xBF\xF2\xC7\xB0\xBE\xB0", -1, 0, false, C(94)},  // 列表框前景
    {65, 0x000000, "\xB9\xF6\xB6\xAF\xCC\xF5\xB1\xB3\xBE\xB0", -1, 0, true, C(95)},  // 滚动条背景
    {66, 0x000080, "\xB9\xF6\xB6\xAF\xCC\xF5\xC7\xB0\xBE\xB0", -1, 0, true, C(96)},  // 滚动条前景
    {67, 0xFFFFFF, "\xB0\xB4\xC5\xA5\xB1\xB3\xBE\xB0", -1, 0, false, C(97)},  // 按钮背景
    {68, SYS | COLOR_BTNTEXT, "\xB0\xB4\xC5\xA5\xC7\xB0\xBE\xB0", -1, 0, false, C(98)},  // 按钮前景
    {69, 0xFFFFFF, "\xC1\xD0\xB1\xED\xCA\xF7\xB1\xB3\xBE\xB0", -1, 0, false, C(99)},  // 列表树背景
    {70, SYS | COLOR_BTNTEXT, "\xC1\xD0\xB1\xED\xCA\xF7\xC7\xB0\xBE\xB0", -1, 0, false, C(100)},  // 列表树前景
    {71, 0xFFFFFF, "\xC1\xD0\xB1\xED\xBF\xD8\xBC\xFE\xB1\xB3\xBE\xB0", -1, 0, false, C(101)},  // 列表控件背景
    {72, SYS | COLOR_BTNTEXT, "\xC1\xD0\xB1\xED\xBF\xD8\xBC\xFE\xC7\xB0\xBE\xB0", -1, 0, false, C(102)},  // 列表控件前景
    {73, 0xFF0000, "Tab\xB2\xCB\xB5\xA5\xB1\xB3\xBE\xB0", -1, 0, true, C(103)},  // Tab菜单背景
    {74, 0xFFFFFF, "Tab\xB2\xCB\xB5\xA5\xC7\xB0\xBE\xB0", -1, 0, true, C(104)},  // Tab菜单前景
    {75, 0x000000, "\xD7\xB4\xCC\xAC\xCC\xF5\xCE\xC4\xB1\xBE", -1, 0, true, C(7)},  // 状态条文本
    {76, 0x0080FF, "\xBD\xF8 \xB6\xC8 \xCC\xF5", -1, 0, true, C(8)},  // 进 度 条
    {77, 0xFF54FF, "\xC5\xDC\xC2\xED\xB5\xC6\xCE\xC4\xB1\xBE", -1, 0, false, C(9)},  // 跑马灯文本
    {78, 0x000080, "\xB1\xA8\xB1\xED\xBA\xE1\xCF\xDF", 0, 1, true, C(75)},  // 报表横线
    {79, 0x000080, "\xB1\xA8\xB1\xED\xCA\xFA\xCF\xDF", 0, 1, true, C(76)},  // 报表竖线
    {80, 0x202020, "\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC", -1, 0, true, C(83)},  // 成本分布
    {81, 0x0000FF, "\xBB\xF0\xD1\xE6\xC9\xBD", -1, 0, true, C(84)},  // 火焰山
    {82, 0xFF0000, "\xBB\xEE\xD4\xBE\xB6\xC8", -1, 0, true, C(85)},  // 活跃度
    {83, 0x000000, "\xD7\xCA\xD1\xB6\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB", -1, 0, true, C(105)},  // 资讯背景颜色
    {84, 0x00FFFF, "\xD7\xCA\xD1\xB6\xC7\xB0\xBE\xB0\xD1\xD5\xC9\xAB", -1, 0, true, C(106)},  // 资讯前景颜色
    {85, 0x008000, "\xD7\xCA\xD1\xB6\xB1\xEA\xCC\xE2\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB", -1, 0, false, C(107)},  // 资讯标题背景颜色
    {86, 0x00FF00, "\xD7\xCA\xD1\xB6\xB1\xEA\xCC\xE2\xC7\xB0\xBE\xB0\xD1\xD5\xC9\xAB", -1, 0, false, C(108)},  // 资讯标题前景颜色
    {87, 0x0000A8, "\xC8\xD5\xCF\xDF\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xBA\xE1\xCF\xDF", 2, 0, true, C(73)},  // 日线图，网格横线
    {88, 0x0000A8, "\xC8\xD5\xCF\xDF\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xCA\xFA\xCF\xDF", 2, 0, true, C(74)},  // 日线图，网格竖线
    {89, 0x000000, "\xBC\xD3\xC1\xC1\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB", 2, 0, true, C(109)},  // 加亮背景颜色
    {90, 0x00FFFF, "\xBC\xD3\xC1\xC1\xC7\xB0\xBE\xB0\xD1\xD5\xC9\xAB", 2, 0, true, C(110)},  // 加亮前景颜色
    {91, 0xC0C0C0, "\xD6\xF7\xB1\xEA\xCC\xE2\xCF\xDF\xCC\xF5", 2, 1, true, T(1)},  // 主标题线条
    {92, 0xC8D0D4, "\xD6\xF7\xB1\xEA\xCC\xE2\xCE\xC4\xB1\xBE\xCC\xEE\xB3\xE4", -1, 0, true, T(3)},  // 主标题文本填充
    {93, 0x0000FF, "\xD6\xF7\xB1\xEA\xCC\xE2\xCC\xF5\xD6\xF7\xCE\xC4\xB1\xBE", -1, 0, true, T(2)},  // 主标题条主文本
    {94, 0xFF0000, "\xD6\xF7\xB1\xEA\xCC\xE2\xCC\xF5\xB8\xB1\xCE\xC4\xB1\xBE", -1, 0, true, T(4)},  // 主标题条副文本
    {95, 0x000000, "\xB1\xA8\xB1\xED\xBD\xB5\xD0\xF2\xBC\xD3\xC1\xC1", -1, 0, true, C(111)},  // 报表降序加亮
    {96, 0x000000, "\xB1\xA8\xB1\xED\xC9\xFD\xD0\xF2\xBC\xD3\xC1\xC1", -1, 0, true, C(112)},  // 报表升序加亮
    // The default indicator line colours 97-119 come here.
    {120, SYS | COLOR_3DFACE, "\xD7\xB4\xCC\xAC\xCC\xF5\xB1\xB3\xBE\xB0", -1, 0, true, C(6)},  // 状态条背景
    {121, SYS | COLOR_INFOBK, "tip\xCC\xE1\xCA\xBE\xB1\xEA\xCC\xE2\xB1\xB3\xBE\xB0", -1, 0, true, P(1)},  // tip提示标题背景
    {122, SYS | COLOR_INFOTEXT, "tip\xCC\xE1\xCA\xBE\xB1\xEA\xCC\xE2\xC7\xB0\xBE\xB0", -1, 0, true, P(2)},  // tip提示标题前景
    {123, SYS | COLOR_INFOBK, "tip\xCC\xE1\xCA\xBE\xCE\xC4\xB1\xBE\xB1\xB3\xBE\xB0", -1, 0, true, P(3)},  // tip提示文本背景
    {124, SYS | COLOR_INFOTEXT, "tip\xCC\xE1\xCA\xBE\xCE\xC4\xB1\xBE\xC7\xB0\xBE\xB0", -1, 0, true, P(4)},  // tip提示文本前景
    {125, 0xE5E5E5, "\xB1\xA8\xB1\xED\xB1\xED\xCD\xB7\xCE\xC4\xB1\xBE", -1, 0, true, C(113)},  // 报表表头文本
    {126, 0xE5E5E5, "\xB1\xA8\xB1\xED\xB9\xCC\xB6\xA8\xCE\xC4\xB1\xBE", -1, 0, true, C(114)},  // 报表固定文本
    {127, 0xE5E5E5, "\xB1\xA8\xB1\xED\xB6\xAF\xCC\xAC\xCE\xC4\xB1\xBE", -1, 0, true, C(115)},  // 报表动态文本
    {128, 0x00FFFF, "\xB1\xA8\xB1\xED\xB1\xEA\xCC\xE2\xCC\xF5\xCE\xC4\xB1\xBE", -1, 0, true, C(116)},  // 报表标题条文本
    {129, 0x0000C0, "\xB8\xDB\xB9\xC9\xC2\xF2\xC5\xCC\xB1\xEA\xCC\xE2\xB1\xB3\xBE\xB0", -1, 0, true, C(117)},  // 港股买盘标题背景
    {130, 0xFF8080, "\xB8\xDB\xB9\xC9\xC2\xF4\xC5\xCC\xB1\xEA\xCC\xE2\xB1\xB3\xBE\xB0", -1, 0, true, C(118)},  // 港股卖盘标题背景
    {131, 0xE18080, "\xB8\xDB\xB9\xC9\xCF\xE0\xB9\xD8\xD6\xA4\xC8\xAF\xB1\xEA\xCC\xE2\xB1\xB3\xBE\xB0", -1, 0, true, C(119)},  // 港股相关证券标题背景
    {132, 0xE10000, "\xB8\xDB\xB9\xC9\xCF\xE0\xB9\xD8\xD6\xA4\xC8\xAF\xB1\xEA\xCC\xE2\xC7\xB0\xBE\xB0", -1, 0, true, C(120)},  // 港股相关证券标题前景
    {133, 0x0000FF, "\xBF\xC9\xB7\xAD\xD2\xB3\xBC\xFD\xCD\xB7\xC9\xAB", -1, 0, true, C(121)},  // 可翻页箭头色
    {134, 0x767676, "\xB2\xBB\xBF\xC9\xB7\xAD\xD2\xB3\xBC\xFD\xCD\xB7\xC9\xAB", -1, 0, true, C(122)},  // 不可翻页箭头色
    {135, 0x000080, "\xB2\xF0\xB7\xD6\xB1\xDF\xBF\xF2\xC9\xAB", 0, 1, true, C(123)},  // 拆分边框色
    {136, 0x000000, "\xBE\xAD\xBC\xCD\xC3\xFB\xC9\xAB\xD2\xBB", -1, 0, true, C(124)},  // 经纪名色一
    {137, 0xFF0000, "\xBE\xAD\xBC\xCD\xC3\xFB\xC9\xAB\xB6\xFE", -1, 0, true, C(125)},  // 经纪名色二
    {138, 0x0000FF, "\xBE\xAD\xBC\xCD\xC3\xFB\xC9\xAB\xC8\xFD", -1, 0, true, C(126)},  // 经纪名色三
    {139, 0x000000, "\xB1\xA8\xB1\xED\xB6\xAF\xCC\xAC\xCC\xE1\xCA\xBE\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB", -1, 0, true, C(127)},  // 报表动态提示背景颜色
    {140, 0x00FFFF, "\xB1\xA8\xB1\xED\xB6\xAF\xCC\xAC\xCC\xE1\xCA\xBE\xC7\xB0\xBE\xB0\xD1\xD5\xC9\xAB", -1, 0, true, C(128)},  // 报表动态提示前景颜色
};

// Entry i becomes the colour with id 97 + i, so the 23 values fill ids 97 to 119 exactly. A 24th
// value would take id 120, which a row of kColors already has. Repeated values are fine, because
// the id tells the entries apart and not the colour.
const DWORD kDefaultLineColors[DEFAULT_LINE_COLOR_COUNT] = {
    0xFFFFFF, 0x00EAEA, 0xAE00AE, 0xFFFF00, 0xFF0000, 0x00FF00, 0x808080, 0x008080,
    0x000080, 0x808000, 0x800000, 0x008000, 0xFF0000, 0xC07B7B, 0x666666, 0x0000FF,
    0x5BADFF, 0x32CD32, 0x71B33C, 0x00FFFF, 0x00FF00, 0x8B8368, 0xFFFFFF,
};
// The %d takes the 1-based line number, from 1 for id 97 to 23 for id 119.
const char kDefaultLineName[] = "\xC8\xB1\xCA\xA1\xD6\xB8\xB1\xEA\xCF\xDF%d";  // 缺省指标线%d

// Where a font record lives: one of the 34 font records (F1-F34) or a later one (G1-G7).
enum : short { REC_G = 100 };
// Turns the 1-based record number into an index of m_Fonts: F(1) is 0 and F(34) is 33.
constexpr short F(int n) { return short(n - 1); }
// Gives 101 to 107 for G(1) to G(7). These codes name separate members instead of array elements,
// so REC_G must stay above the last index of m_Fonts for FontRecord to tell them apart.
constexpr short G(int n) { return short(REC_G + n); }

// One row of the font table. The face, height and bold flag are turned into a CFont during
// loading, and RegisterFont then stores that font in the record named by the last field.
struct FontRow {
  // Several unlisted rows share -1 or 0, so those ids don't identify a font. Such fonts are
  // reached through their record instead, as GetPublicListFont does.
  short id;
  const char* name;
  const char* face;
  int height;
  // Passed to CreateFont as 2 when true and 0 when false, not as a Windows font weight such as
  // 700.
  bool bold;
  bool listed;
  short record;
};

// Listed rows enter m_FontList in this order, which is not strictly the order of the ids or of the
// record codes. No record code appears twice; a second row for the same record would make
// RegisterFont delete the font that the first one had just stored.
const FontRow kFonts[] = {
    {2000, "\xB2\xCB\xB5\xA5\xD2\xB3\xD5\xFD\xCE\xC4", "\xBF\xAC\xCC\xE5_GB2312", 14, true, false, F(1)},  // 菜单页正文 楷体_GB2312
    {2002, "\xB2\xCB\xB5\xA5\xD2\xB3\xB1\xEA\xCC\xE2", "\xBF\xAC\xCC\xE5_GB2312", 35, true, false, F(7)},  // 菜单页标题 楷体_GB2312
    {2001, "\xD6\xB8\xCA\xFD\xCC\xF5", "\xCB\xCE\xCC\xE5", 12, true, true, F(3)},  // 指数条 宋体
    {2003, "\xB9\xCC\xB6\xA8\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 16, true, true, F(9)},  // 固定文本 宋体
    {2004, "\xC3\xFB\xB3\xC6\xB1\xEA\xCC\xE2\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 16, true, true, F(12)},  // 名称标题文本 宋体
    {2005, "\xB1\xA8\xB1\xED\xD7\xD6\xB6\xCE\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 16, true, true, F(16)},  // 报表字段文本 宋体
    {2006, "\xB1\xA8\xB1\xED\xB9\xCC\xB6\xA8\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 16, true, true, F(17)},  // 报表固定文本 宋体
    {2007, "\xB1\xA8\xB1\xED\xB6\xAF\xCC\xAC\xCE\xC4\xB1\xBE", "System", 16, true, true, F(18)},  // 报表动态文本
    {2008, "Tab\xB1\xEA\xC7\xA9\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 12, false, true, F(19)},  // Tab标签文本 宋体
    {-1, "F10\xD7\xCA\xD1\xB6Tab\xB1\xEA\xC7\xA9\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 16, false, false, F(21)},  // F10资讯Tab标签文本 宋体
    {-1, "\xD2\xB3\xC3\xE6Tab\xB1\xEA\xC7\xA9\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 14, false, false, F(20)},  // 页面Tab标签文本 宋体
    {2009, "\xD7\xCA\xD1\xB6\xE4\xAF\xC0\xC0", "\xCB\xCE\xCC\xE5", 14, false, true, F(22)},  // 资讯浏览 宋体
    {2010, "\xBA\xE1\xCF\xF2\xD7\xF8\xB1\xEA", "Arial", 12, false, true, F(23)},  // 横向坐标
    {2011, "\xD7\xDD\xCF\xF2\xD7\xF8\xB1\xEA", "Arial", 12, false, true, F(24)},  // 纵向坐标
    {2012, "\xB7\xC5\xB4\xF3\xB1\xB6\xCA\xFD", "Arial", 12, false, false, F(25)},  // 放大倍数
    {2013, "\xCD\xBC\xD4\xAA\xB6\xA5\xB2\xBF\xB1\xEA\xCC\xE2", "Arial", 12, false, true, F(26)},  // 图元顶部标题
    {2014, "\xCD\xBC\xD4\xAA\xC4\xDA\xCE\xC4\xB1\xBE", "Arial", 12, false, true, F(27)},  // 图元内文本
    {2015, "\xB8\xA1\xB6\xAF\xD0\xA1\xB4\xB0\xBF\xDA\xCE\xC4\xB1\xBE", "Arial", 14, false, false, F(28)},  // 浮动小窗口文本
    {2016, "\xB4\xF2\xD3\xA1\xB1\xEA\xCC\xE2\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 14, false, true, F(29)},  // 打印标题文本 宋体
    {2017, "\xB4\xF2\xD3\xA1\xD2\xB3\xBD\xC5\xCE\xC4\xB1\xBE", "\xCB\xCE\xCC\xE5", 12, false, true, F(30)},  // 打印页脚文本 宋体
    {2018, "\xB1\xA8\xB1\xED\xB6\xAF\xCC\xAC\xCC\xE1\xCA\xBE\xCE\xC4\xB1\xBE", "Arial", 14, false, true, F(31)},  // 报表动态提示文本
    {2019, "\xB1\xA8\xBC\xDB\xB4\xFA\xC2\xEB\xD7\xD6\xCC\xE5", "system", 16, true, true, G(1)},  // 报价代码字体
    {2020, "\xB1\xEA\xCC\xE2\xB4\xFA\xC2\xEB\xD7\xD6\xCC\xE5", "system", 16, true, true, G(2)},  // 标题代码字体
    {0, "", "\xCB\xCE\xCC\xE5", 16, true, false, G(3)},  // 宋体
    {0, "", "\xCB\xCE\xCC\xE5", 14, false, false, G(4)},  // 宋体
    {2021, "TIP\xCC\xE1\xCA\xBE\xB1\xEA\xCC\xE2\xD7\xD6\xCC\xE5", "Arial", 12, true, true, F(32)},  // TIP提示标题字体
    {2022, "TIP\xCC\xE1\xCA\xBE\xCE\xC4\xB1\xBE\xD7\xD6\xCC\xE5", "Arial", 12, false, true, F(33)},  // TIP提示文本字体
    {2023, "\xD3\xD2\xB1\xDF\xD0\xA1\xCD\xBC\xB1\xED\xB8\xF1\xD7\xD6\xCC\xE5", "System", 14, true, true, G(5)},  // 右边小图表格字体
    {2024, "\xB1\xED\xB8\xF1\xB4\xF3\xD7\xD6\xB1\xA8\xBC\xDB\xD7\xD6\xCC\xE5", "Courier New", 19, true, false, F(34)},  // 表格大字报价字体
    {2025, "\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC\xD4\xC6\xCE\xC4\xB1\xBE", "System", 16, true, true, F(10)},  // 成本分布云文本
    {2026, "\xB8\xDB\xB9\xC9\xC1\xFA\xBB\xA2\xB0\xF1\xD7\xD6\xCC\xE5", "System", 16, true, true, G(6)},  // 港股龙虎榜字体
    {2027, "\xB8\xDB\xB9\xC9\xC2\xF2\xC2\xF4\xC5\xCC\xD7\xD6\xCC\xE5", "System", 16, true, true, G(7)},  // 港股买卖盘字体
    // The list font of the program's own list boxes; not offered on the font page.
    {-1, "\xC1\xD0\xB1\xED\xD7\xD6\xCC\xE5", "\xCB\xCE\xCC\xE5", 12, false, false, F(2)},  // 列表字体 宋体
};
// Must name the same record as the last row of kFonts, because GetPublicListFont uses it as a
// plain index, here 1. It has to be an F code: a G code would index past the 34 font records.
constexpr short kListFontRecord = F(2);

// One row of the option table. Kind comes before key here, while AddOption takes key first and
// kind later. Both are integers that convert silently, so a swapped pair in a call would still
// compile, and the key would be cut down to a byte.
struct OptionRow {
  short id;
  const char* name;
  // Decides how the key is to be read: the FLAG rows use a single bit as key, the VALUE rows a
  // plain number.
  BYTE kind;
  // Flag and value rows go into the same m_OptionMap, so keys must be unique across both kinds.
  // They are at present: the flag keys are powers of two, and none of the numbers from 26165 to
  // 26228 used below is one.
  DWORD key;
  // The default is text for both kinds, numbers included. Some choices hold a number, a comma and
  // a label in one string, so a reader that wants only the number has to stop at the comma.
  const char* value;
};

constexpr BYTE FLAG = OptionItem::KIND_FLAG;
constexpr BYTE VALUE = OptionItem::KIND_VALUE;

// The hot key that hides the program at once: Ctrl (high word 2) with F11 (0x7A).
const char kHideHotKey[] = "131194";

// The ids run from 4000 to 4051 without 4018, so an option's position in the list can't be worked
// out from its id. In the name of row 4028 the literal is split before the digit 5 because a hex
// escape takes in as many hex digits as follow: joined up, the 5 would become part of the escape
// before it.
const OptionRow kOptions[] = {
    {4000, "\xB7\xD6\xCA\xB1\xCD\xBC, \xBA\xE1\xD7\xF8\xB1\xEA", FLAG, 0x8, "1"},  // 分时图, 横坐标
    {4001, "\xB7\xD6\xCA\xB1\xCD\xBC, \xD7\xDD\xD7\xF8\xB1\xEA", FLAG, 0x10, "0"},  // 分时图, 纵坐标
    {4002, "\xC8\xD5\xCF\xDF\xCD\xBC, \xD7\xEE\xB4\xF3\xD7\xEE\xD0\xA1\xD6\xB5\xBC\xD3\xC1\xC1\xCF\xD4\xCA\xBE", FLAG, 0x1, "0"},  // 日线图, 最大最小值加亮显示
    {4003, "\xC8\xD5\xCF\xDF\xCD\xBC, \xBA\xE1\xD7\xF8\xB1\xEA", FLAG, 0x2, "1"},  // 日线图, 横坐标
    {4004, "\xC8\xD5\xCF\xDF\xCD\xBC, \xD7\xDD\xD7\xF8\xB1\xEA", FLAG, 0x4, "1"},  // 日线图, 纵坐标
    {4005, "\xC8\xD5\xCF\xDF\xCD\xBC, \xB4\xD3\xD3\xD2\xB1\xDF\xBF\xAA\xCA\xBC\xCB\xF5\xB7\xC5", FLAG, 0x20, "1"},  // 日线图, 从右边开始缩放
    {4006, "\xC8\xD5\xCF\xDF\xCD\xBC, \xD7\xDD\xCF\xF2\xB4\xD3\xB5\xD7\xB2\xBF\xBF\xAA\xCA\xBC\xCB\xF5\xB7\xC5", FLAG, 0x40, "1"},  // 日线图, 纵向从底部开始缩放
    {4007, "\xB7\xD6\xCA\xB1\xCD\xBC, \xD7\xDD\xD7\xF8\xB1\xEA\xD3\xD2\xB1\xDF\xCF\xD4\xCA\xBE", FLAG, 0x800, "0"},  // 分时图, 纵坐标右边显示
    {4008, "\xC8\xD5\xCF\xDF\xCD\xBC, \xC7\xFA\xCF\xDF\xC8\xCE\xD2\xE2\xCD\xCF\xB7\xC5", FLAG, 0x1000, ""},  // 日线图, 曲线任意拖放
    {4009, "\xC8\xD5\xCF\xDF\xCD\xBC, \xB2\xBB\xCD\xAC\xB9\xC9\xC6\xB1\xCD\xBC\xD0\xCE\xB5\xFE\xBC\xD3", FLAG, 0x2000, ""},  // 日线图, 不同股票图形叠加
    {4010, "\xC8\xD5\xCF\xDF\xCD\xBC, \xBF\xC9\xC9\xBE\xB3\xFD\xB8\xB1\xCD\xBC", FLAG, 0x4000, ""},  // 日线图, 可删除副图
    {4011, "\xC8\xD5\xCF\xDF\xCD\xBC, \xD7\xDD\xCF\xF2\xC4\xEA\xD4\xC2\xC8\xD5\xD0\xC7\xC6\xDA\xCF\xD4\xCA\xBE", FLAG, 0x8000, ""},  // 日线图, 纵向年月日星期显示
    {4012, "\xC8\xD5\xCF\xDF\xCD\xBC, \xB5\xB1\xC7\xB0\xB5\xE3\xD0\xE8\xD2\xAA\xCA\xFD\xBE\xDD\xCC\xE1\xCA\xBE", FLAG, 0x10000, ""},  // 日线图, 当前点需要数据提示
    {4013, "\xC8\xD5\xCF\xDF\xCD\xBC, \xCF\xD4\xCA\xBE\xB3\xFD\xC8\xA8\xCF\xEA\xCF\xB8\xCE\xC4\xB1\xBE", FLAG, 0x20000, ""},  // 日线图, 显示除权详细文本
    {4014, "\xC8\xD5\xCF\xDF\xCD\xBC, \xD7\xD4\xB6\xAF\xB3\xFD\xC8\xA8", FLAG, 0x40000, ""},  // 日线图, 自动除权
    {4015, "\xC8\xD5\xCF\xDF\xCD\xBC, \xCF\xF2\xBA\xF3\xB3\xFD\xC8\xA8", FLAG, 0x80000, ""},  // 日线图, 向后除权
    {4016, "\xC8\xD5\xCF\xDF\xCD\xBC, \xD7\xDD\xD7\xF8\xB1\xEA\xD3\xD2\xB1\xDF\xCF\xD4\xCA\xBE", FLAG, 0x100000, "0"},  // 日线图, 纵坐标右边显示
    {4017, "\xD0\xD0\xC7\xE9\xB1\xA8\xBC\xDB, \xD3\xD0\xD0\xD0\xC7\xE9\xB8\xFC\xD0\xC2\xCA\xB1\xB8\xDF\xC1\xC1\xCF\xD4\xCA\xBE", FLAG, 0x4000000, "1"},  // 行情报价, 有行情更新时高亮显示
    {4019, "\xD7\xD4\xB6\xAF\xBB\xBB\xD2\xB3\xCA\xB1\xBC\xE4", VALUE, 26165, "1"},  // 自动换页时间
    {4020, "\xD5\xC7\xCB\xD9\xB1\xC8\xBD\xCF\xCA\xB1\xBC\xE4", VALUE, 26166, ""},  // 涨速比较时间
    {4021, "\xB9\xAB\xB8\xE6\xD0\xC2\xCE\xC5\xB1\xA3\xB4\xE6", VALUE, 26167, ""},  // 公告新闻保存
    {4022, "\xC2\xF2\xC8\xEB\xBD\xBB\xD2\xD7\xB7\xD1\xC2\xCA", VALUE, 26168, ""},  // 买入交易费率
    {4023, "\xC2\xF4\xB3\xF6\xBD\xBB\xD2\xD7\xB7\xD1\xC2\xCA", VALUE, 26169, ""},  // 卖出交易费率
    {4024, "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD", VALUE, 26170, "10"},  // 多日线天数
    {4025, "\xD6\xF7\xC1\xA6\xB4\xF3\xB5\xA5\xC3\xC5\xCF\xDE", VALUE, 26177, "500"},  // 主力大单门限
    {4026, "\xB5\xC7\xC2\xBD\xBB\xF1\xC8\xA1\xD7\xEE\xBF\xEC\xD5\xBE\xB5\xE3", VALUE, 26178, "2"},  // 登陆获取最快站点
    {4027, "\xD4\xA4\xBE\xAF\xCA\xB1\xBC\xE4\xBC\xE4\xB8\xF4", VALUE, 26171, ""},  // 预警时间间隔
    {4028, "\xB6\xE0\xB7\xD6\xD6\xD3\xCF\xDF""5\xB7\xD6\xD6\xD3\xCA\xFD", VALUE, 26172, "120"},  // 多分钟线5分钟数
    {4029, "\xC8\xD5\xCF\xDF\xD7\xCA\xC1\xCF\xB4\xE6\xB4\xA2", VALUE, 26173, ""},  // 日线资料存储
    {4030, "\xB7\xD6\xB1\xCA\xB3\xC9\xBD\xBB\xB4\xE6\xB4\xA2", VALUE, 26174, ""},  // 分笔成交存储
    {4031, "\xC4\xAC\xC8\xCF\xD6\xF7\xCD\xBC", VALUE, 26186, "K\xCF\xDF"},  // 默认主图 K线
    {4032, "\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF", VALUE, 26187, "2*2"},  // 多图组合
    {4033, "\xB1\xA8\xBC\xDB\xB7\xD6\xCE\xF6\xB1\xED\xB8\xF1\xCF\xDF", VALUE, 26188, "4,\xCE\xDE\xB1\xED\xB8\xF1\xCF\xDF"},  // 报价分析表格线 4,无表格线
    {4034, "\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6\xB1\xED\xB8\xF1\xCF\xDF", VALUE, 26189, "4,\xCE\xDE\xB1\xED\xB8\xF1\xCF\xDF"},  // 报表分析表格线 4,无表格线
    {4035, "\xB2\xC6\xCE\xF1\xB7\xD6\xCE\xF6\xCF\xB5\xC1\xD0\xB1\xED\xB8\xF1\xCF\xDF", VALUE, 26190, "1,\xBA\xE1\xCF\xF2\xB1\xED\xB8\xF1\xCF\xDF"},  // 财务分析系列表格线 1,横向表格线
    {4036, "\xCE\xB4\xCD\xEA\xB3\xC9\xB5\xC4\xCA\xD5\xD2\xE6\xB2\xE2\xCA\xD4", VALUE, 26191, ""},  // 未完成的收益测试
    {4037, "\xB6\xE0\xB7\xD6\xCA\xB1\xD7\xE9\xBA\xCF", VALUE, 26192, "10"},  // 多分时组合
    {4038, "\xD6\xD0\xBC\xDB\xBC\xC6\xCB\xE3\xB7\xBD\xB7\xA8", VALUE, 26193, ""},  // 中价计算方法
    {4039, "\xBC\xC6\xCB\xE3\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9, \xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xCA\xB1\xC8\xA8\xCF\xA2\xD0\xA3\xD5\xFD", VALUE, 26207, ""},  // 计算条件选股, 交易系统时权息校正
    {4040, "\xC8\xA8\xCF\xA2\xD0\xA3\xD5\xFD\xCA\xB1\xB5\xF7\xD5\xFB\xB3\xC9\xBD\xBB\xC1\xBF\xB3\xC9\xBD\xBB\xB6\xEE", VALUE, 26208, ""},  // 权息校正时调整成交量成交额
    {4041, "\xD7\xD4\xB6\xAF\xB4\xD3\xB1\xBE\xB5\xD8\xC5\xCC\xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD", VALUE, 26209, "1"},  // 自动从本地盘读取数据
    {4042, "\xBF\xAA\xBB\xFA\xD7\xD4\xB6\xAF\xC6\xF4\xB6\xAF\xD4\xA4\xBE\xAF", VALUE, 26210, "1"},  // 开机自动启动预警
    {4043, "\xB9\xD8\xB1\xD5\xCF\xB5\xCD\xB3\xCA\xB1\xBA\xF2\xCF\xD4\xCA\xBE\xCC\xE1\xCA\xBE", VALUE, 26211, "1"},  // 关闭系统时候显示提示
    {4044, "\xCF\xB5\xCD\xB3\xB5\xC7\xC2\xBC\xC1\xAC\xBD\xD3\xBA\xF3\xD7\xD4\xB6\xAF\xB8\xFC\xD0\xC2:\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9/\xB3\xFD\xC8\xA8\xCA\xFD\xBE\xDD/\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD", VALUE, 26212, "1"},  // 系统登录连接后自动更新:系统板块/除权数据/财务数据
    {4045, "\xBF\xEC\xCB\xD9\xD2\xFE\xB2\xD8\xCA\xB1\xBA\xF2\xCF\xD4\xCA\xBE\xCC\xE1\xCA\xBE", VALUE, 26213, "1"},  // 快速隐藏时候显示提示
    {4046, "\xBF\xEC\xCB\xD9\xD2\xFE\xB2\xD8\xC8\xC8\xBC\xFC", VALUE, 26228, kHideHotKey},  // 快速隐藏热键
    {4047, "\xB4\xB0\xBF\xDA\xB7\xE7\xB8\xF1", VALUE, 26194, "1, \xB5\xA5\xB4\xB0\xBF\xDA\xB7\xE7\xB8\xF1"},  // 窗口风格 1, 单窗口风格
    {4048, "TIP\xCC\xE1\xCA\xBE\xCE\xC4\xB1\xBE\xCF\xD4\xCA\xBE\xD7\xEE\xB4\xF3\xD0\xD0\xCA\xFD", VALUE, 26175, "10"},  // TIP提示文本显示最大行数
    {4049, "TIP\xCC\xE1\xCA\xBE\xD7\xD4\xB6\xAF\xBC\xA4\xBB\xEE\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4", VALUE, 26176, "800"},  // TIP提示自动激活等待时间
    {4050, "\xD7\xB4\xCC\xAC\xC0\xB8\xCA\xB9\xD3\xC3Windows\xB1\xEA\xD7\xBC\xB7\xE7\xB8\xF1", VALUE, 26214, "0"},  // 状态栏使用Windows标准风格
    {4051, "\xB6\xE0\xB7\xD6\xCA\xB1\xD7\xE9\xCD\xBC\xD6\xD0\xA3\xAC\xB2\xBB\xCA\xB9\xD3\xC3\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF", VALUE, 26215, "1"},  // 多分时组图中，不使用多图组合
};

// Cursor slots 2-17 and their resources (slots 4, 6, 7 and 12 have none).
struct CursorRow {
  // Counted from 1, so slot 17 is stored in m_hCursors[16].
  int slot;
  UINT resource;
};
// Slots 13 and 14 deliberately need two rows although they load the same resource, since callers
// pick a cursor by slot. Slot 1 is missing because it takes the system arrow, set separately
// during loading.
const CursorRow kCursors[] = {
    {2, 28559}, {3, 28558}, {5, 28541}, {8, 28542}, {9, 28543}, {10, 28544},
    {11, 28545}, {13, 28546}, {14, 28546}, {15, 28547}, {16, 28548}, {17, 28562},
};

// The position is the sound's index in m_strSounds, so new names belong at the end, together with
// a larger PUBLIC_SOUND_COUNT. These are bare file names; no folder is added when they are copied.
const char* const kSounds[PUBLIC_SOUND_COUNT] = {
    "MenuComm.wav", "MenuPopup.wav", "OpenWin.wav", "CloseWin.wav", "ErrorOper.wav", "Alarm.wav", "DragEnd.wav",
};

// Serves twice during loading: as the default passed to the profile read, and again when that read
// gives an empty string.
const char kDefaultIndexCode[] = "1A0001";

}  // namespace

// Turns a record code from kColors into the address of the live record. Indexes below
// PUBLIC_COLOR_COUNT go straight to m_Colors, so C(16) gives m_Colors[15]; the T and P codes
// select named members, so T(3), which is 203, gives m_TitleTextFill. Codes outside the three
// ranges, such as 200 or 205, give null.
ColorItem* CPublicData::ColorRecord(short record) {
  if (record >= 0 && record < PUBLIC_COLOR_COUNT) return &m_Colors[record];
  // The order here is what gives T(1) to T(4) their meaning. Rows 92 and 93 of the table use T(3)
  // and T(2) in that order, so rearranging these pointers would swap the title fill with the title
  // text without any error.
  ColorItem* const titles[] = {&m_TitleLine, &m_TitleMainText, &m_TitleTextFill, &m_TitleSubText};
  ColorItem* const tips[] = {&m_TipTitleBack, &m_TipTitleFore, &m_TipTextBack, &m_TipTextFore};
  // The lower bound is exclusive because the numbering starts at 1: 201 becomes index 0 and 204
  // index 3, while the bare base 200 matches nothing.
  if (record > REC_T && record <= REC_T + 4) return titles[record - REC_T - 1];
  if (record > REC_P && record <= REC_P + 4) return tips[record - REC_P - 1];
  return nullptr;
}

// Gives list boxes their font without a lookup by id, which would not work here as that row has
// the shared id -1. The font still belongs to its record: callers must not delete it, nor keep the
// pointer across a reload, when RegisterFont may replace and delete it.
CFont* GetPublicListFont() {
  CPublicData* pData = GetPublicData();
  // Gives null when there is no public data object, so callers need a fallback font for that case.
  return pData ? pData->m_Fonts[kListFontRecord].font : nullptr;
}

// The font counterpart of ColorRecord, with two ranges instead of three: F(34), which is 33, gives
// m_Fonts[33], and G(5), which is 105, gives later[4], m_RightTableFont. Other codes give null.
FontItem* CPublicData::FontRecord(short record) {
  if (record >= 0 && record < PUBLIC_FONT_COUNT) return &m_Fonts[record];
  // Must stay in step with the G numbers in kFonts. When a font is added here, the upper bound of
  // 7 in the test below has to grow with it, or the new code resolves to null.
  FontItem* const later[] = {&m_QuoteCodeFont, &m_TitleCodeFont, &m_SpareFont1,    &m_SpareFont2,
                             &m_RightTableFont, &m_HKBrokerFont, &m_HKBidAskFont};
  if (record > REC_G && record <= REC_G + 7) return later[record - REC_G - 1];
  return nullptr;
}

// Fills a live colour record and, if it is listed, adds it to two arrays. m_ColorList receives the
// address of the record itself, so later changes to the record show through the list, while
// m_DefaultColors receives a separate copy that keeps the starting values. The record must
// therefore live as long as the list refers to it.
void CPublicData::RegisterColor(ColorItem& item, short id, COLORREF colour, LPCSTR name, bool listed, int penStyle,
                                int penWidth) {
  item.id = id;
  item.colour = colour;
  item.name = name;
  item.penStyle = penStyle;
  item.penWidth = penWidth;
  // The fields are set before this test, so an unlisted colour is complete in its record and is
  // merely absent from the lists.
  if (!listed) return;
  m_ColorList.Add(&item);
  // Copied only after the fields are set, so the default holds the new values. Adding to both
  // arrays together keeps them parallel: the same index gives a colour and its default.
  m_DefaultColors.Add(new ColorItem(item));
}

// Takes over the font passed in: the record keeps the pointer, and the next registration with
// another font deletes it. The font must therefore come from new and not be shared with a second
// record. As with colours, the live record goes into one list and an independent default into the
// other.
void CPublicData::RegisterFont(FontItem& item, short id, CFont* font, LPCSTR name, bool listed) {
  // The comparison matters when a record is registered again with the font it already holds;
  // deleting it then would leave the record pointing at a destroyed object. A null old font is
  // harmless to delete.
  if (item.font != font) delete item.font;
  item.id = id;
  item.font = font;
  item.name = name;
  if (!listed) return;
  m_FontList.Add(&item);
  // The default needs a GDI font of its own, rebuilt from the LOGFONT. Sharing the pointer would
  // leave the default dangling as soon as the live font was replaced and deleted.
  CFont* copy = nullptr;
  LOGFONTA logFont{};
  if (font && font->GetLogFont(&logFont)) {
    copy = new CFont;
    // A CFont without a GDI object behind it is of no use as a default, so a failed creation is
    // turned back into null.
    if (!copy->CreateFontIndirect(&logFont)) {
      delete copy;
      copy = nullptr;
    }
  }
  // Added even when copy is null, because m_FontList has already grown by one and the two arrays
  // must keep matching indexes. Code that restores a default font has to allow for a null font in
  // the entry.
  m_DefaultFonts.Add(new FontItem(id, copy, name));
}

// Creates a live option and a separate default copy. Listed options go into m_OptionList and, if
// mapped is set, can also be found by key through m_OptionMap; mapped has no effect on an unlisted
// option. The return value is the live item, which matters for an unlisted one because this method
// stores no other pointer to it.
OptionItem* CPublicData::AddOption(short id, LPCSTR name, DWORD key, bool listed, BYTE kind, LPCSTR value,
                                   bool mapped) {
  OptionItem* item = new OptionItem(id, name, key, kind, value);
  if (listed) {
    m_OptionList.Add(item);
    if (mapped) RegisterOptionKey(m_OptionMap, key, item);
  }
  // Unlike the colour and font defaults, this one is added for unlisted options too. The indexes
  // of m_DefaultOptions and m_OptionList match only as long as every option added is listed, as is
  // the case for the rows of kOptions.
  m_DefaultOptions.Add(new OptionItem(*item));
  return item;
}

// Fills the whole catalogue in a fixed order: old contents released, then colours, fonts and
// options registered, then cursors, sounds and flags set, and last the tooltip pointers and the
// broadcast, which depend on the registered entries. It returns 1 on its only way out, so the
// result does not report a cursor or font that failed to load.
int CPublicData::LoadOptionCatalogue() {
  // Has to come first, because the registrations below append to the lists; without it a second
  // load would add the rows again behind the old ones.
  FreeCatalogue();
  MergeBlockDefinitions();

  for (const ColorRow& row : kColors) {
    // With the SYS bit set, the rest of the value is an index for GetSysColor: SYS | COLOR_3DFACE
    // is 0x8000000F, and clearing the bit leaves 15. The colour is read once here, so a later
    // change of the system colours does not reach the record until the catalogue is loaded again.
    const COLORREF colour = (row.colour & SYS) ? GetSysColor(int(row.colour & ~SYS)) : COLORREF(row.colour);
    // The result of ColorRecord is dereferenced without a test, so a record code in the table must
    // fall within one of the ranges that method knows.
    RegisterColor(*ColorRecord(row.record), row.id, colour, row.name, row.listed, row.penStyle, row.penWidth);
    // The indicator line colours are put in right after row 96 so that the list stays in id order,
    // 96, then 97 to 119, then 120. Removing or renumbering row 96 would drop all of them.
    if (row.id != 96) continue;
    for (int i = 0; i < DEFAULT_LINE_COLOR_COUNT; ++i) {
      // These colours have no fixed record, so they are allocated here. The same object ends up in
      // both m_ColorList and m_DefaultLineColors, while m_DefaultColors gets its own copy; freeing
      // through both of the first two would delete it twice.
      ColorItem* line = new ColorItem;
      CString name;
      name.Format(kDefaultLineName, i + 1);
      // For i = 0 this registers id 97 with line number 1 and white; for i = 22 it registers id
      // 119 with line number 23, again white.
      RegisterColor(*line, short(97 + i), kDefaultLineColors[i], name, true, 0, 1);
      m_DefaultLineColors.Add(line);
    }
  }

  // A new font is created for each row, even where face, height and weight are equal, because
  // every record owns and deletes its font separately.
  for (const FontRow& row : kFonts)
    RegisterFont(*FontRecord(row.record), row.id, CreateFont(row.face, row.height, row.bold ? 2 : 0), row.name,
                 row.listed);

  // Registers the rows as listed and mapped, so these options can be reached both by list position
  // and by key. The arguments put key ahead of kind, the reverse of the row layout.
  for (const OptionRow& row : kOptions) AddOption(row.id, row.name, row.key, true, row.kind, row.value, true);

  m_strDefaultIndexCode = ReadAppProfileByStringIds(IDS_PROFILE_SYSTEM, IDS_PROFILE_DEF_BIG_CODE, kDefaultIndexCode);
  // Covers a profile read that comes back empty in spite of the default given to it, so that the
  // index code always has a value afterwards.
  if (m_strDefaultIndexCode.IsEmpty()) m_strDefaultIndexCode = kDefaultIndexCode;

  // A null instance selects the system's own arrow, which needs no resource of the program.
  m_hCursors[0] = LoadCursor(nullptr, IDC_ARROW);
  HINSTANCE resources = AfxGetResourceHandle();
  // Slots 4, 6, 7 and 12 are not touched by this loop, and a resource that can't be loaded leaves
  // a null handle in its slot. Cursors from LoadCursor are shared by the system and must not be
  // passed to DestroyCursor.
  for (const CursorRow& row : kCursors) m_hCursors[row.slot - 1] = LoadCursor(resources, MAKEINTRESOURCE(row.resource));

  for (int i = 0; i < PUBLIC_SOUND_COUNT; ++i) m_strSounds[i] = kSounds[i];

  m_byLimit = 20;
  m_byMinuteFigureCap = 3;

  // The bits are added with OR, so flags already set in the global word survive and a repeated
  // load changes nothing more. This must precede the copies below, or the object's own flags would
  // miss the built-in bits. The default texts in kOptions play no part here: changing a row from 0
  // to 1 does not change this word.
  g_DefaultOptionFlags[0] |= DEFAULT_OPTION_FLAGS;
  m_dwOptionFlags[0] = g_DefaultOptionFlags[0];
  // The second word is copied as it stands; no built-in bits are added to it.
  m_dwOptionFlags[1] = g_DefaultOptionFlags[1];

  // Ids 139, 140 and 2018 are rows of the colour and font tables, so these lookups have to follow
  // both loops. After a reload they are looked up afresh, which keeps them from pointing at
  // entries of the earlier catalogue.
  m_pDynTipBack = FindFieldEntry(139);
  m_pDynTipFore = FindFieldEntry(140);
  m_pDynTipFont = FindListEntry(2018);

  // Passes on the tip fonts, text font (2022) before title font (2021), and the addresses of the
  // tip colours in the same text-then-title order. The colours come from rows 121 to 124 and must
  // be filled by now. Both font lookups are dereferenced directly, so rows 2021 and 2022 can't be
  // dropped from kFonts without changing this call.
  BroadcastColorChange(FindListEntry(2022)->font, FindListEntry(2021)->font, &m_TipTextBack.colour,
                       &m_TipTextFore.colour, &m_TipTitleBack.colour, &m_TipTitleFore.colour);
  return 1;
}
