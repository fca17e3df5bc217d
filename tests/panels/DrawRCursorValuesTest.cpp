// The cursor value table: its captions by the page's flags, the width of its values and the
// text it relays to a host window instead of drawing.
#include "PanelsTestUtil.h"

#include "charts/panels/tables/DrawRCursorValues.h"

using namespace panelstest;

namespace cursor_values_test {

std::string Join(const CStringArray& a) {
  std::string s;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) s += std::string(i ? "," : "") + static_cast<LPCSTR>(a[i]);
  return s;
}

TEST(CursorValuesTest, CaptionsFollowTheFlags) {
  paintertest::LoadCatalogue();
  PanelView view;
  // 日期 时间 开盘 市值 最新 指数 最高 涨跌 最低 收盘 均价 成交 跳动量 手数 总持 金额 换手 振幅 数值
  const std::string D = "\xC8\xD5\xC6\xDA", T = "\xCA\xB1\xBC\xE4", O = "\xBF\xAA\xC5\xCC", L = "\xD7\xEE\xD0\xC2",
                    I = "\xD6\xB8\xCA\xFD", H = "\xD7\xEE\xB8\xDF", C = "\xD5\xC7\xB5\xF8", Lo = "\xD7\xEE\xB5\xCD",
                    Cl = "\xCA\xD5\xC5\xCC", A = "\xBE\xF9\xBC\xDB", V = "\xB3\xC9\xBD\xBB",
                    J = "\xCC\xF8\xB6\xAF\xC1\xBF", Hs = "\xCA\xD6\xCA\xFD", P = "\xD7\xDC\xB3\xD6",
                    M = "\xBD\xF0\xB6\xEE", Tu = "\xBB\xBB\xCA\xD6", Am = "\xD5\xF1\xB7\xF9", N = "\xCA\xFD\xD6\xB5";
  struct Case {
    int flags;
    std::string captions;
  } cases[] = {
      {1, D + "," + I + "," + C + "," + V},
      {2, D + "," + T + "," + L + "," + C + "," + A + "," + Hs},
      {0x102, D + "," + T + "," + L + "," + C + "," + A + "," + Hs + "," + P},
      {0x40, D + "," + T + "," + L + "," + C + "    ," + J},
      {4, D + "," + O + "," + H + "," + Lo + "," + Cl + "," + V + "," + M + "," + C + "," + Tu + "," + Am + "," + N},
      {0x44, D + "," + O + "," + H + "," + Lo + "," + Cl + "," + C + "," + Am + "," + N},
  };
  for (const Case& c : cases) {
    CDrawRCursorValues t{CRect()};
    t.SetOwner(&view);
    EXPECT_FALSE(t.IsVisible());
    t.InitLayout(&view, c.flags);
    EXPECT_EQ(c.captions, Join(t.GetCaptions())) << std::hex << c.flags;
    EXPECT_EQ(2 * t.GetCaptions().GetSize(), t.GetUsedRowCount());
    // The high's value line: no mark for the bars alone, a mark with net values or rates.
    if (c.flags == 4) {
      EXPECT_EQ(0x0A00, t.GetRow(5)->flags);
    }
  }
  CDrawRCursorValues t{CRect()};
  t.InitLayout(&view, 0x14);
  EXPECT_EQ(0x2A00, t.GetRow(5)->flags);
}

TEST(CursorValuesTest, WidthAndDrawing) {
  paintertest::LoadCatalogue();
  PanelView view;
  CDrawRCursorValues t(CRect(10, 10, 10, 10));
  t.SetOwner(&view);
  t.InitLayout(&view, 1);
  CStringArray values;
  values.Add("0305");
  values.Add("+3051.20");
  values.Add("");
  values.Add(" 12345");
  values.Add("extra");  // more values than captions: counted for the width only
  t.SetValueTexts(values, &view, nullptr);
  CString cell;
  t.GetCellText(3, &cell);
  EXPECT_EQ(CString("+3051.20"), cell);
  CRect rc;
  t.GetRect(&rc);
  EXPECT_EQ(10, rc.left);
  EXPECT_GT(rc.Height(), 40);
  // Hidden it draws nothing; shown, its captions and values.
  paintertest::Canvas canvas(300, 400);
  canvas.Clear(0);
  t.Draw(&canvas.cdc, 0);
  EXPECT_EQ(300 * 400, CountPixels(canvas, CRect(0, 0, 300, 400), 0));
  t.Show(1, &view);
  t.Draw(&canvas.cdc, 0);
  canvas.Snapshot("panels-cursor-values");
  EXPECT_LT(CountPixels(canvas, rc, 0), rc.Width() * rc.Height());
}

}  // namespace cursor_values_test
