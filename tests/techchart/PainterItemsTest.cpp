// Formula drawing items, one item at a time and through a line whose values carry them.
#include <cmath>
#include <cstring>

#include "PainterTestUtil.h"
#include "formula/values/SeriesValue.h"

using namespace paintertest;

namespace {

constexpr uint32_t kBlank = 0xFFFFFF;

// A plot from (50, 20) to (250, 180) on a 300 x 200 canvas, values 0..160.
struct Items {
  Items() {
    LoadCatalogue();
    p.SetStyle(0x10000 | 0x20000 | 0x40000 | 0x80000);
    p.SetMargins(50, 20, 50, 20);
    figure.LayOutPainter(CRect(0, 0, 300, 200));
    p.SetValueRange(0, 160, -1, -1, 1, 0, -1);
    std::memset(&extra, 0, sizeof extra);
    p.BeginDraw(&canvas.cdc);
  }
  ~Items() { p.EndDraw(&canvas.cdc); }
  void Draw(BYTE kind, BYTE f1, BYTE f2, BYTE f3, CPoint& P, CPoint& Q, int w = 8) {
    extra.attributes[0] = kind;
    extra.attributes[1] = f1;
    extra.attributes[2] = f2;
    extra.attributes[3] = f3;
    int index = 0;
    const float x = 100;
    BYTE entry[8] = {};
    std::memcpy(entry, &x, sizeof x);
    CPoint R(P), S(Q);
    p.DrawFormulaItem(0, 0, &line, P, Q, value, extra, index, w, entry, R, S, 0);
  }
  Figure figure{CRect(0, 0, 300, 200)};
  CFigurePainter& p = *PainterOf(figure);
  Canvas canvas{300, 200};
  ColorItem line{RGB(0, 0, 255), 0, 1};
  SeriesValue value{80.0};
  SeriesValueExtra extra;
};

TEST(PainterItems, IconsByNumber) {
  TestPictures pictures([](int i) { return uint32_t(i) << 8; });  // picture i in green i
  struct Case {
    int field;
    int image;
  } cases[] = {{1, 133}, {16, 118}, {40, 118}, {0, 106}, {-2, 108}};
  for (const Case& c : cases) {
    Items t;
    CPoint P(100, 100), Q(100, 100);
    t.Draw(1, (BYTE)(signed char)c.field, 0, 0, P, Q);
    EXPECT_EQ(95, Q.x);
    EXPECT_EQ(uint32_t(c.image) << 8, t.canvas.At(96, 101)) << c.field;
  }
}

TEST(PainterItems, BarWidthsOfKindFive) {
  {
    Items t;
    CPoint P(100, 60), Q(100, 120);
    t.Draw(5, 10, 0, 0, P, Q, 8);  // s' 50: pw 8 made 9, off 0: 95.5 .. 104.5
    EXPECT_NE(kBlank, t.canvas.At(95, 90));
    EXPECT_NE(kBlank, t.canvas.At(104, 90));
    EXPECT_EQ(kBlank, t.canvas.At(94, 90));
    EXPECT_EQ(kBlank, t.canvas.At(105, 90));
  }
  {
    Items t;
    CPoint P(100, 60), Q(100, 120);
    t.Draw(5, 255, 0, 0, P, Q, 7);  // the bar width: 97 .. 103
    EXPECT_NE(kBlank, t.canvas.At(97, 90));
    EXPECT_NE(kBlank, t.canvas.At(103, 90));
    EXPECT_EQ(kBlank, t.canvas.At(96, 90));
    EXPECT_EQ(kBlank, t.canvas.At(104, 90));
  }
}

TEST(PainterItems, MarksRaysCandlesAndAreas) {
  {
    Items t;  // a buy or sell mark needs field 1 = 1
    CPoint P(100, 100), Q(140, 80);
    t.Draw(7, 0, 0, 1, P, Q);
    EXPECT_EQ(300 * 200, t.canvas.Count(kBlank));
  }
  {
    Items t;  // slope 0 to the left: Q stays
    CPoint P(100, 100), Q(140, 80);
    t.extra.number = 0;
    t.Draw(8, 0, 0, 1, P, Q);
    EXPECT_EQ(CPoint(140, 80), Q);
    t.extra.number = 0.5;
    CPoint P2(100, 100), Q2(140, 80);
    t.Draw(8, 0, 0, 1, P2, Q2);
    EXPECT_EQ(CPoint(60, 80), Q2);  // mirrored left, y by the slope
  }
  {
    Items t;  // a candle needs three values
    SeriesValue two[2] = {SeriesValue(70.0), SeriesValue(90.0)};
    t.extra.count = 2;
    t.extra.values = two;
    CPoint P(0, 0), Q(0, 0);
    t.Draw(11, 0, 0, 0, P, Q);
    t.extra.values = nullptr;
    EXPECT_EQ(300 * 200, t.canvas.Count(kBlank));
  }
  {
    Items t;  // an area to the bottom without values: the line's colour
    CPoint P(80, 100), Q(120, 100);
    t.Draw(18, 1, 0, 2, P, Q);
    EXPECT_EQ(0x0000FFu, t.canvas.At(100, 150));
  }
}

TEST(PainterItems, SegmentExtensionsStayFinite) {
  struct Case {
    CPoint P, Q;
    BYTE mode;
  } cases[] = {
      {{100, 60}, {100, 120}, 3},  // vertical
      {{100, 60}, {100, 120}, 1},
      {{80, 100}, {120, 100}, 3},  // horizontal
      {{80, 190}, {120, 190}, 2},  // horizontal below the plot
      {{80, 100}, {120, 60}, 2},   // rising: leaves through the top
  };
  for (const Case& c : cases) {
    Items t;
    CPoint P = c.P, Q = c.Q;
    t.Draw(2, 0, 0, c.mode, P, Q);
    for (CPoint e : {P, Q}) {
      EXPECT_GE(e.x, -1000) << int(c.mode);
      EXPECT_LE(e.x, 1000) << int(c.mode);
    }
    if (c.P.x == c.Q.x && c.mode == 3) {
      EXPECT_EQ(20, P.y);
      EXPECT_EQ(180, Q.y);
    }
  }
  Items t;
  CPoint P(80, 100), Q(120, 60);
  t.Draw(2, 0, 0, 2, P, Q);
  EXPECT_EQ(20, Q.y);  // on the top edge where the line meets it
  EXPECT_EQ(160, Q.x);
}

TEST(PainterItems, TextBlocksStayInsideThePlot) {
  Items t;
  CString text = "one\\ntwo\\nthree";
  t.extra.text = &text;
  CPoint P(100, 21), Q(100, 21);
  t.Draw(3, 0, 0, 0, P, Q);
  t.extra.text = nullptr;
  ASSERT_EQ(3u, t.canvas.cdc.texts.size());
  CFont* font = t.p.GetFont(12);
  CFont* old = font ? t.canvas.cdc.SelectObject(font) : nullptr;
  const int cy = t.canvas.cdc.GetTextExtent(text).cy;
  if (old) t.canvas.cdc.SelectObject(old);
  // The first line's centre is moved down to the plot top + 3 lines.
  EXPECT_EQ((int)(20 + 3 * cy - cy / 2.0), t.canvas.cdc.texts[0].y);
  EXPECT_EQ("two", t.canvas.cdc.texts[1].text);
}

TEST(PainterItems, LinesWhoseValuesCarryItems) {
  Items t;
  std::vector<SeriesValue> values = {SeriesValue(40.0), SeriesValue(60.0)};
  SeriesValueExtra sticks[2];
  std::memset(sticks, 0, sizeof sticks);
  std::vector<BYTE> positions;
  for (int i = 0; i < 2; ++i) {
    sticks[i].attributes[0] = 5;
    sticks[i].attributes[1] = 255;
    sticks[i].number = 0;
    values[(size_t)i].extra = &sticks[i];
    const float x = 100.0f + 50.0f * (float)i;
    BYTE entry[8] = {};
    std::memcpy(entry, &x, sizeof x);
    positions.insert(positions.end(), entry, entry + 8);
  }
  ColorItem none;
  t.p.DrawFormulaLine(0x100, positions.data(), 0, 2, values.data(), 0, 2, 7, &t.line, &none, &none, &none, &none, 0,
                      nullptr);
  for (SeriesValue& v : values) v.extra = nullptr;
  EXPECT_EQ(0x0000FFu, t.canvas.At(100, 170));  // the first bar from its value 40 down to 0
  EXPECT_EQ(0x0000FFu, t.canvas.At(150, 150));
  EXPECT_EQ(kBlank, t.canvas.At(125, 170));
}

}  // namespace

namespace {

TEST(PainterItems, OrderBarsWithTheirShares) {
  Items t;
  // Six values with their colours; the small orders' pair sums to 0.
  const double six[6] = {0, 0, 30, 10, 60, 20};
  SeriesValueExtra colours[6];
  std::memset(colours, 0, sizeof colours);
  std::vector<SeriesValue> values(6);
  for (int k = 0; k < 6; ++k) {
    colours[k].number = RGB(40 * k, 0, 200);
    values[(size_t)k].value = six[k];
  }
  for (int k = 0; k < 6; ++k) values[(size_t)k].extra = &colours[k];
  SeriesValueExtra item;
  std::memset(&item, 0, sizeof item);
  item.attributes[0] = 19;
  item.count = 6;
  item.values = values.data();
  SeriesValue last(1.0);
  last.extra = &item;
  const float x = 100;
  BYTE entry[8] = {};
  std::memcpy(entry, &x, sizeof x);
  t.p.DrawFormulaLine(0x100, entry, 0, 1, &last, 0, 1, 8, &t.line, &t.line, &t.line, &t.line, &t.line, 0, nullptr);
  last.extra = nullptr;
  for (SeriesValue& v : values) v.extra = nullptr;
  EXPECT_NE(nullptr, t.canvas.cdc.Find("75%"));
  EXPECT_NE(nullptr, t.canvas.cdc.Find("25%"));
  EXPECT_EQ(nullptr, t.canvas.cdc.Find("0%"));  // no share of the pair summing to 0
  EXPECT_NE(nullptr, t.canvas.cdc.Find("\xC8\xAB 60 75%"));  // the legend
  // The bars a sixth of the plot apart: the first pair at plot left + 200 / 6.
  EXPECT_EQ(Px(RGB(80, 0, 200)), t.canvas.At(50 + 33 + 12 + 33 - 12 + 2, 170));  // bar 2 of the big orders
}

}  // namespace

namespace {

class Icon : public CFigureIconItem {
 public:
  Icon(double h, SeriesValueExtra* v, int icon) : m_icon(icon) {
    point.value = h;
    point.extra = v;
  }
  ~Icon() override { point.extra = nullptr; }  // the test owns the extension
  int GetIconIndex() const override { return m_icon; }

 private:
  int m_icon;
};

TEST(PainterItems, IconsAtTheirValuePoints) {
  TestPictures pictures([](int i) { return uint32_t(i) << 8; });
  Items t;
  t.p.SetHorizontalRange(0, 100, -1, -1, -1, -1, -1);
  SeriesValueExtra vertical;
  std::memset(&vertical, 0, sizeof vertical);
  vertical.number = 80;
  Icon middle(50, &vertical, 7), missing(2147483647.0, &vertical, 9), bare(10, nullptr, 11);
  const CFigureIconItem* items[] = {&bare, &middle, &missing};
  t.p.DrawIconsAt(items, 0, 3, &t.line);
  // (50, 80) of (0..100, 0..160): x 58 + 92, y 172 - 72; the icon centred there.
  EXPECT_EQ(7u << 8, t.canvas.At(143, 93));
  EXPECT_EQ(7u << 8, t.canvas.At(157, 107));
  EXPECT_EQ(300 * 200 - 16 * 16, t.canvas.Count(kBlank));
}

}  // namespace
