// Scale labels, title lines and a whole figure painted through the painter.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PainterTestUtil.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/NumericValue.h"

using namespace paintertest;

namespace {

// Paints through a CFigurePainter onto an off-screen canvas and compares the recorded texts, their
// places and colours, and single pixels with expected values. Page gathers figures in groups and
// gives their painters both lists; Lay sets style and margins before the layout; a test then sets
// the ranges and draws between BeginDraw and EndDraw. RecordingDC appends what is drawn, so texts
// of an earlier painting stay until a test clears them. TitleFixture swaps a formula map of its
// own into the shared public data and puts the old one back afterwards.
const char kRise[] = "\xC9\xCF\xD5\xC7";   // 上涨
const char kFall[] = "\xCF\xC2\xB5\xF8";   // 下跌
const char kUnitThousand[] = "x\xC7\xA7";  // x千
const char kOverflow[] = "\xD4\xBD\xBD\xE7";  // 越界

// A page of figure groups: the first group holds the main chart.
struct Page {
  // The catalogue has to be loaded before figures are added and painted, because the colours the
  // tests compare are looked up in it by name.
  Page() { LoadCatalogue(); }
  Figure* Add(const CRect& rc, int group) {
    auto* f = new Figure(rc);
    figures_.emplace_back(f);
    page.AddChild(f);
    list.Add(f);
    // Fills the list up to the wanted index. Add(rc, 1) on a new page therefore creates groups 0
    // and 1 and leaves group 0 empty, which keeps the figure out of the main chart.
    while ((int)groups_.size() <= group) {
      groups_.emplace_back(new CFigureGroup(CRect(0, 0, 0, 0), nullptr, &page));
      groupList.Add(groups_.back().get());
    }
    groups_[group]->AddMember(f->GetId(), FALSE);
    PainterOf(f)->SetFigureList(&list, &groupList);
    return f;
  }
  CKPBase page;
  CPtrArray list, groupList;

 private:
  // The page and the lists hold plain pointers; these vectors own the objects. Being declared
  // last, they are destroyed first, while the page and the lists still exist.
  std::vector<std::unique_ptr<Figure>> figures_;
  std::vector<std::unique_ptr<CFigureGroup>> groups_;
};

// The width of a text in one of the painter's fonts.
int Width(Canvas& c, CFigurePainter& p, int fontKind, const char* text) {
  // A null font leaves the DC's current font in place for the measurement. Otherwise the old font
  // is selected again, so that measuring does not change what is painted later.
  CFont* font = p.GetFont(fontKind);
  CFont* old = font ? c.cdc.SelectObject(font) : nullptr;
  const int w = c.cdc.GetTextExtent(text).cx;
  if (old) c.cdc.SelectObject(old);
  return w;
}

// The painter's layout over a rectangle with a style and margins.
void Lay(Figure* f, const CRect& rc, DWORD style, int left, int top, int right, int bottom) {
  CFigurePainter* p = PainterOf(f);
  p->SetStyle(style);
  p->SetMargins(left, top, right, bottom);
  f->LayOutPainter(rc);
}

TEST(PainterScales, UnitLabelsOfNarrowScales) {
  EXPECT_STREQ(kUnitThousand, CFigurePainter::GetUnitLabel(1000));
  EXPECT_STREQ("x10\xD2\xDA", CFigurePainter::GetUnitLabel(1e9));
  EXPECT_STREQ(kOverflow, CFigurePainter::GetUnitLabel(1e10));

  Page page;
  Figure* f = page.Add(CRect(0, 0, 400, 200), 1);  // not the main chart: plain values
  CFigurePainter& p = *PainterOf(f);
  Canvas c(400, 200);
  // The width of the widest label in the scale's font, and the room that leaves it short by
  // two and a half, or nine and a half characters.
  const int w = Width(c, p, 6, "123456789.00");
  // The text has 12 characters, so this is an average width. Being 2.5 characters short leaves
  // room for 9.5, enough for the nine of "123456.79" once the values are divided by 1000; being
  // 9.5 short leaves only 2.5.
  const double perChar = w / 12.0;
  struct Case {
    double shortBy;
    DWORD extra;
    const char* unit;
    const char* top;
  } cases[] = {
      {2.5, 0, kUnitThousand, "123456.79"},
      {9.5, 0, kOverflow, "0.01"},
      {2.5, PAINTER_LAST_VALUE_LABEL, nullptr, "123456.79"},  // the last place shows a value
  };
  for (const Case& k : cases) {
    c.cdc.texts.clear();
    const int room = w - (int)(k.shortBy * perChar);
    Lay(f, CRect(0, 0, 400, 200), 0x50010 | k.extra, room, 0, 50, 0);
    p.GetAxisInfo(0)->size = room;
    p.SetValueRange(0, 123456789.0, -1, -1, 1, 2, -1);
    p.BeginDraw(&c.cdc);
    p.DrawLeftScale();
    CString label;
    // At y 0 the label reads the top of the range in the unit the scale has chosen: 123456789 /
    // 1000 rounds to 123456.79, and 123456789 / 1e10 rounds to 0.01.
    p.GetValueLabelAt(&label, 0, CPoint(100, 0));
    p.EndDraw(&c.cdc);
    EXPECT_EQ(k.unit != nullptr, c.cdc.Find(k.unit ? k.unit : "") != nullptr) << k.shortBy;
    // Compares pointers, which works because the table holds these same arrays. A row without a
    // unit lands on kUnitThousand and so checks that the thousands label is absent.
    EXPECT_EQ(nullptr, c.cdc.Find(k.unit == kUnitThousand ? kOverflow : kUnitThousand));
    EXPECT_STREQ(k.top, label) << k.shortBy;
  }
}

TEST(PainterScales, ReferenceLevelsStandAloneOnTheRight) {
  Page page;
  Figure* f = page.Add(CRect(0, 0, 300, 100), 1);
  Lay(f, CRect(0, 0, 300, 100), 0x50050, 66, 0, 50, 0);
  CFigurePainter& p = *PainterOf(f);
  p.SetValueRange(0, 100, -1, -1, 1, 0, -1);
  p.AddScaleLevel(20, FALSE);
  p.AddScaleLevel(80, FALSE);
  Canvas c(300, 100);
  p.BeginDraw(&c.cdc);
  p.DrawRightScale();
  p.EndDraw(&c.cdc);
  // Exactly two texts: once levels are added, the regular divisions of the right scale get no
  // labels. They come in the order in which the levels were added.
  ASSERT_EQ(2u, c.cdc.texts.size());
  EXPECT_EQ("20", c.cdc.texts[0].text);
  EXPECT_EQ("80", c.cdc.texts[1].text);
  // A dotted line across the plot at each level.
  const uint32_t grid = NamedPx("\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xBA\xE1\xCF\xDF");
  // The plot is 100 pixels high for values 0 to 100 and y grows downwards, so level 20 lies at y
  // 80 and level 80 at y 20.
  EXPECT_EQ(grid, c.At(67, 80));
  EXPECT_EQ(grid, c.At(67, 20));
  // The pixel next to a dot stays white, which tells the dotted line from a solid one.
  EXPECT_EQ(0xFFFFFFu, c.At(68, 80));
}

TEST(PainterScales, MainChartDifferencesAndPercentages) {
  Page page;
  Figure* f = page.Add(CRect(0, 0, 300, 100), 0);
  Lay(f, CRect(0, 0, 300, 100), 0x50050 | PAINTER_FIRST_VALUE_LABEL | PAINTER_LAST_VALUE_LABEL, 66, 0, 50, 0);
  CFigurePainter& p = *PainterOf(f);
  // The fourth argument is the base of both scales: 9.5 - 10.0 gives "-0.50" on the left, and -0.5
  // / 10.0 gives "-5.00%" on the right.
  p.SetValueRange(9.5, 10.5, -1, 10.0, 1, 2, -1);
  // One row more than the figure's height, so that y 100, the bottom of the range, is still on the
  // canvas.
  Canvas c(300, 101);
  p.BeginDraw(&c.cdc);
  p.DrawLeftScale();
  p.DrawRightScale();
  p.EndDraw(&c.cdc);
  // Finds a text by its wording and rough height: for level 0 its y may lie from -15 to 3, for
  // level 100 from 85 to 103. The result points into the recorded texts and is valid only until
  // that list changes.
  auto at = [&](const std::string& text, int y) -> const DrawnText* {
    for (const DrawnText& t : c.cdc.texts)
      if (t.text == text && std::abs(t.y + 6 - y) < 10) return &t;
    return nullptr;
  };
  const DrawnText* fallLeft = at("-0.50", 100);
  ASSERT_NE(nullptr, fallLeft);
  EXPECT_EQ(NamedColour(kFall), fallLeft->colour);
  const DrawnText* riseLeft = at("0.50", 0);
  ASSERT_NE(nullptr, riseLeft);
  EXPECT_EQ(NamedColour(kRise), riseLeft->colour);
  const DrawnText* riseRight = at("5.00%", 0);
  const DrawnText* fallRight = at("-5.00%", 100);
  ASSERT_NE(nullptr, riseRight);
  ASSERT_NE(nullptr, fallRight);
  // The plot ends at 300 - 50 = 250, so a larger x means the right margin.
  EXPECT_GT(riseRight->x, 250);
  EXPECT_EQ(NamedColour(kRise), riseRight->colour);
  EXPECT_EQ(NamedColour(kFall), fallRight->colour);
  // The plain-values bit turns the main chart's labels into values.
  c.cdc.texts.clear();
  // The flag takes effect at the next painting without a new layout: the bottom label then reads
  // 9.50 itself and no longer its distance of -0.50 from 10.0.
  p.SetFlags(PAINTER_PLAIN_VALUES, 0);
  p.BeginDraw(&c.cdc);
  p.DrawLeftScale();
  p.EndDraw(&c.cdc);
  EXPECT_NE(nullptr, c.cdc.Find("9.50"));
  EXPECT_EQ(nullptr, c.cdc.Find("-0.50"));
}

TEST(PainterScales, BottomLabelsTooCloseAreDroppedWithTheirTicks) {
  Page page;
  Figure* f = page.Add(CRect(0, 0, 200, 60), 1);
  Lay(f, CRect(0, 0, 200, 60), PAINTER_BOTTOM_SCALE | PAINTER_BOTTOM_MARGIN, 0, 0, 0, 23);
  CFigurePainter& p = *PainterOf(f);
  p.SetHorizontalRange(0, 1000000, -1, -1, 1, 0, -1);
  Canvas c(200, 60);
  p.BeginDraw(&c.cdc);
  p.DrawBottomScale();
  p.EndDraw(&c.cdc);
  ASSERT_GE(c.cdc.texts.size(), 2u);
  // Ten divisions over 200 pixels put the ticks 20 pixels apart, too little for six digits, so
  // some of the eleven possible labels must be missing.
  ASSERT_LT(c.cdc.texts.size(), 11u);
  const int bottom = p.GetDrawRect().bottom;
  // Far enough to the left that the first label always finds room.
  int lastRight = -1000;
  for (int i = 0; i <= 10; ++i) {
    const int x = 20 * i;
    CString text;
    text.Format("%d", 100000 * i);
    const DrawnText* drawn = nullptr;
    for (const DrawnText& t : c.cdc.texts)
      if (t.text == (LPCSTR)text) drawn = &t;
    // Only the inner ticks are compared with their labels; x 200 for i = 10 would already lie
    // outside the canvas, whose last column is 199.
    if (i > 0 && i < 10) {
      EXPECT_EQ(drawn != nullptr, c.At(x, bottom + 3) != 0xFFFFFF) << i;
    }
    const int w = Width(c, p, 4, text);
    // Centred on its tick, kept within the figure at its edges; dropped exactly when it would
    // come closer than a blank's width to the last label drawn.
    const int left = std::clamp(x - (w + 1) / 2, 0, 200 - w);
    // With widths of, say, 6 for "0" and 36 for the next labels and a blank of 3, the first label
    // ends at 6. The second would start at 20 - 18 = 2 and is dropped; the third starts at 40 - 18
    // = 22 and is drawn.
    EXPECT_EQ(left >= lastRight + std::max(2, Width(c, p, 4, " ")), drawn != nullptr) << i;
    if (drawn) {
      EXPECT_EQ(left, drawn->x) << i;
      // Moves on for drawn labels only; a dropped one takes no room from its successor.
      lastRight = left + w;
    }
  }
}

// A figure without side margins, as a pane of a grid of charts: its first and last labels
// stand inside it instead of reaching over its edges into the panes beside it; with side
// margins they stay centred on their ticks.
TEST(PainterScales, BottomLabelsAtTheEdgesStayInsideTheFigure) {
  for (const bool margins : {false, true}) {
    Page page;
    Figure* f = page.Add(CRect(100, 0, 300, 60), 1);
    const int side = margins ? 40 : 0;
    Lay(f, CRect(100, 0, 300, 60), PAINTER_BOTTOM_SCALE | PAINTER_BOTTOM_MARGIN | PAINTER_LEFT_MARGIN | PAINTER_RIGHT_MARGIN,
        side, 0, side, 23);
    CFigurePainter& p = *PainterOf(f);
    // Two divisions give three labels, 60 pixels apart with the margins and 100 without, so that
    // none is dropped for lack of room and the first and last can be checked.
    p.SetBottomDivisions(2);
    p.SetHorizontalRange(0, 20000, -1, -1, 1, 0, -1);
    Canvas c(400, 60);
    p.BeginDraw(&c.cdc);
    p.DrawBottomScale();
    p.EndDraw(&c.cdc);
    ASSERT_EQ(3u, c.cdc.texts.size()) << margins;
    const DrawnText &first = c.cdc.texts.front(), &last = c.cdc.texts.back();
    EXPECT_EQ("0", first.text);
    EXPECT_EQ("20000", last.text);
    const CRect frame = p.GetFrameRect();
    const PlotRegion& plot = p.GetPlot();
    const int wFirst = Width(c, p, 4, "0"), wLast = Width(c, p, 4, "20000");
    if (margins) {
      EXPECT_EQ(plot.left - (wFirst + 1) / 2, first.x);
      EXPECT_EQ(plot.left + plot.width - (wLast + 1) / 2, last.x);
    } else {
      // Centred on x 100, a "0" 6 pixels wide would start at 97, in the neighbouring pane; it is
      // moved to 100. In the same way the last label ends at 300.
      EXPECT_EQ(frame.left, first.x);
      EXPECT_EQ(frame.right, last.x + wLast);
    }
  }
}

// ---- Title lines ----

struct TitleFixture : ::testing::Test {
  void SetUp() override {
    LoadCatalogue();
    // The map belongs to public data shared by the whole process, so the old pointer is kept for
    // TearDown.
    saved = GetPublicData()->m_pFormulaMaps[0];
    map = new CExpressionMap;
    auto* formula = new CExpression;
    formula->name = "MA";
    formula->type = FormulaTech;
    formula->position = -1;  // compiled
    // The parameter names matter: the line "MAN1" is titled "MA5:" because the N1 in its name is
    // replaced by the parameter's value.
    formula->AddParam("N1", new CNumericValue(5));
    formula->AddParam("N2", new CNumericValue(10));
    map->SetAt("MA", FormulaTech, new CExpValue(formula));
    GetPublicData()->m_pFormulaMaps[0] = map;
    const char* names[3] = {"MAN1", "X", "DIF"};
    const double values[3] = {10.0, 3.0, -1.5};
    const COLORREF colours[3] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    for (int i = 0; i < 3; ++i) {
      auto* line = new FormulaLineData;
      line->name = names[i];
      line->Resize(4, 0);
      // Only index 2 gets a value, so tests that expect numbers in the title ask for bar 2.
      line->values[2].value = values[i];
      line->pen = ColorItem(colours[i], 0, 1);
      // The line "X" lacks the 0x200000 bit, and the title tests expect it to be left out although
      // it has a value.
      line->style = i == 1 ? 0 : 0x200000;
      lines.Add(line);
    }
    link.name = "MA";
    link.flags = FormulaTech;
    link.colour = ColorItem(RGB(90, 90, 90), 0, 1);
  }
  void TearDown() override {
    // The shared pointer is restored before the map is deleted, so that it never points to freed
    // memory. The list stores untyped pointers, hence the cast that lets each line's destructor
    // run.
    GetPublicData()->m_pFormulaMaps[0] = saved;
    delete map;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) delete static_cast<FormulaLineData*>(lines[i]);
  }
  CExpressionMap* saved = nullptr;
  CExpressionMap* map = nullptr;
  CPtrArray lines;
  FormulaLink link;
};

TEST_F(TitleFixture, LinesWithParametersValuesAndTriangles) {
  Page page;
  Figure* f = page.Add(CRect(0, 0, 500, 120), 0);
  Lay(f, CRect(0, 0, 500, 120), 0x70010, 66, 20, 50, 0);
  CFigurePainter& p = *PainterOf(f);
  Canvas c(500, 120);
  p.BeginDraw(&c.cdc);
  // The fourth argument is the bar whose values are shown. The seventh, 1, asks for triangles,
  // which take 12 pixels between label and value; with 0 the value follows its label directly.
  const int end = p.DrawIndicatorTitle(f, &link, &lines, 2, 0, 3, 1, 0, 0, 0);
  p.EndDraw(&c.cdc);
  for (const char* t : {"MA", "MA5:", "10.000", "DIF:", "-1.500"}) EXPECT_NE(nullptr, c.cdc.Find(t)) << t;
  EXPECT_EQ(nullptr, c.cdc.Find("X:"));
  const DrawnText* dif = c.cdc.Find("DIF:");
  const DrawnText* value = c.cdc.Find("-1.500");
  ASSERT_TRUE(dif && value);
  EXPECT_EQ(Px(RGB(0, 0, 200)) & 0xFFFFFF, Px(dif->colour));
  const int difEnd = dif->x + Width(c, p, 11, "DIF:");
  EXPECT_EQ(difEnd + 12, value->x);
  // The down triangle between them, in the line's colour.
  EXPECT_EQ(Px(RGB(0, 0, 200)), c.At(difEnd + 4, 10 - 3));
  // The returned end is the right edge of the last text, with no gap added.
  EXPECT_EQ(value->x + Width(c, p, 11, "-1.500"), end);
  c.Snapshot("techchart_title");

  // A negative bar shows the labels alone; a narrow pane stops at its limit.
  c.cdc.texts.clear();
  // The plot now runs from 66 to 190 - 50 = 140, which leaves 74 pixels for the title.
  Lay(f, CRect(0, 0, 190, 120), 0x70010, 66, 20, 50, 0);
  p.BeginDraw(&c.cdc);
  const int narrowEnd = p.DrawIndicatorTitle(f, &link, &lines, -1, 0, 3, 1, 0, 0, 0);
  p.EndDraw(&c.cdc);
  EXPECT_NE(nullptr, c.cdc.Find("MA5:"));
  EXPECT_EQ(nullptr, c.cdc.Find("10.000"));
  EXPECT_EQ(nullptr, c.cdc.Find("DIF:"));
  // The title has to end at least 9 pixels before the plot's right edge, here at x 131 or earlier.
  EXPECT_LE(narrowEnd + 10, p.GetDrawRect().right + 1);
}

TEST_F(TitleFixture, OverlaidFiguresContinueAndWrongPeriodsSaySo) {
  Page page;
  Figure* first = page.Add(CRect(0, 0, 500, 120), 0);
  Figure* second = page.Add(CRect(0, 0, 500, 120), 0);
  for (Figure* f : {first, second}) Lay(f, CRect(0, 0, 500, 120), 0x70010, 66, 20, 50, 0);
  Canvas c(500, 120);
  CFigurePainter& p1 = *PainterOf(first);
  p1.BeginDraw(&c.cdc);
  // The end is stored by hand because the painter is called directly here. The second figure, in
  // the same group and place, starts its title one pixel behind it.
  first->SetTitleEnd(p1.DrawIndicatorTitle(first, &link, &lines, 2, 0, 3, 0, 0, 0, 0));
  p1.EndDraw(&c.cdc);
  FormulaLink other;
  other.name = "VOL";
  CFigurePainter& p2 = *PainterOf(second);
  p2.BeginDraw(&c.cdc);
  const int end = p2.DrawIndicatorTitle(second, &other, nullptr, 2, 0, 3, 0, 0, 0, 0);
  p2.EndDraw(&c.cdc);
  const DrawnText* vol = c.cdc.Find("VOL");
  ASSERT_NE(nullptr, vol);
  EXPECT_EQ(first->GetTitleEnd() + 1, vol->x);
  EXPECT_EQ(vol->x + Width(c, p2, 11, "VOL"), end);

  // Nothing to show: no caption, no lines.
  FormulaLink empty;
  // Called outside BeginDraw and EndDraw, when the painter holds no DC.
  EXPECT_EQ(0, p2.DrawIndicatorTitle(second, &empty, nullptr, 0, 0, 0, 0, 0, 0, 0));

  c.cdc.texts.clear();
  // This bit replaces the name and all line titles by one message centred in the plot. The change
  // stays within this test, as gtest builds a new fixture for each.
  link.flags |= 0x2000;
  p1.BeginDraw(&c.cdc);
  p1.DrawIndicatorTitle(first, &link, &lines, 2, 0, 3, 0, 0, 0, 0);
  p1.EndDraw(&c.cdc);
  const DrawnText* message = c.cdc.Find("MA \xD6\xB8\xB1\xEA\xB2\xBB\xC4\xDC\xD3\xC3\xD3\xDA\xB5\xB1\xC7\xB0\xD6\xDC\xC6\xDA\xA3\xA1");
  ASSERT_NE(nullptr, message);
  const CRect plot = p1.GetDrawRect();
  const int width = Width(c, p1, 11, message->text.c_str());
  // Both halves are rounded down, so the centres may differ by a pixel.
  EXPECT_NEAR(plot.left + plot.Width() / 2, message->x + width / 2, 1);
  EXPECT_EQ(nullptr, c.cdc.Find("MA5:"));
}

// The built-in indicators' titles read "name  LINE:value  LINE:value": each line's label ends in
// a colon with its value right behind, and 8 pixels part the name and each line from the next.
TEST(PainterTitles, IndicatorTitlesPartTheirNameAndLines) {
  LoadCatalogue();
  struct Case {
    const char* formula;
    std::vector<std::pair<const char*, double>> lines;
    std::vector<std::string> texts;
  } cases[] = {
      {"MA", {{"MA1", 57.673}, {"MA2", 59.358}}, {"MA", "MA1:", "57.673", "MA2:", "59.358"}},
      {"VOL", {{"VOLUME", 26315}, {"MAVOL1", 69453.2}}, {"VOL", "VOLUME:", "26315.000", "MAVOL1:", "69453.200"}},
      {"MACD",
       {{"DIF", -3.626}, {"DEA", -3.573}, {"MACD", -0.106}},
       {"MACD", "DIF:", "-3.626", "DEA:", "-3.573", "MACD:", "-0.106"}},
  };
  for (const Case& k : cases) {
    Page page;
    Figure* f = page.Add(CRect(0, 0, 700, 120), 0);
    Lay(f, CRect(0, 0, 700, 120), 0x70010, 66, 20, 50, 0);
    CFigurePainter& p = *PainterOf(f);
    std::vector<std::unique_ptr<FormulaLineData>> owned;
    CPtrArray lines;
    for (const auto& [name, value] : k.lines) {
      // The list keeps plain pointers to the lines. They stay valid when the vector grows, since
      // only the unique_ptrs move and not the lines themselves.
      owned.push_back(std::make_unique<FormulaLineData>());
      FormulaLineData& line = *owned.back();
      line.name = name;
      line.Resize(4, 0);
      line.values[2].value = value;
      line.style = 0x200000;
      lines.Add(&line);
    }
    FormulaLink link;
    link.name = k.formula;
    link.flags = FormulaTech;
    Canvas c(700, 120);
    p.BeginDraw(&c.cdc);
    const int end = p.DrawIndicatorTitle(f, &link, &lines, 2, 0, 3, 0, 0, 0, 0);
    p.EndDraw(&c.cdc);
    ASSERT_EQ(k.texts.size(), c.cdc.texts.size()) << k.formula;
    // Titles start one pixel inside the plot, whose left edge is the margin of 66.
    int x = 67;
    for (size_t i = 0; i < k.texts.size(); ++i) {
      const DrawnText& t = c.cdc.texts[i];
      EXPECT_EQ(k.texts[i], t.text) << k.formula;
      // The name and each value are followed by the gap, a label by its value at once.
      EXPECT_EQ(x, t.x) << k.formula << " " << t.text;
      x = t.x + Width(c, p, 11, t.text.c_str()) + (i % 2 == 0 ? 8 : 0);
    }
    // The last text is a value at an even index, so the loop has added a gap of 8 behind it that
    // the returned end does not include.
    EXPECT_EQ(x - 8, end) << k.formula;
  }
}

TEST(PainterTitles, ItemsWithValuesTrianglesAndHighlight) {
  Page page;
  Figure* f = page.Add(CRect(0, 0, 400, 80), 0);
  Lay(f, CRect(0, 0, 400, 80), 0x70010, 66, 20, 50, 0);
  CFigurePainter& p = *PainterOf(f);
  TitleTextItem a, b;
  a.m_strText = "Open";
  a.m_dValue = 12.5;
  a.m_nDigits = 1;
  a.m_crColor = RGB(200, 0, 0);
  // These bits bring the value, the triangle and the highlight. The second item keeps its default
  // flags and shows its caption alone, although it has a value too.
  a.m_cFlag = 1 | 2;
  b.m_strText = "Zero";
  b.m_dValue = 0.0;
  Canvas c(400, 80);
  p.BeginDraw(&c.cdc);
  const int end = p.DrawTitleItems(&a, &b, nullptr);
  p.EndDraw(&c.cdc);
  ASSERT_EQ(3u, c.cdc.texts.size());
  EXPECT_EQ("Open", c.cdc.texts[0].text);
  EXPECT_EQ("12.5", c.cdc.texts[1].text);
  EXPECT_EQ("Zero", c.cdc.texts[2].text);
  EXPECT_EQ(67, c.cdc.texts[0].x);
  // Behind the caption come 4 pixels of spacing and the 12 of the triangle; the 4 also follow the
  // last caption and count towards the returned end.
  EXPECT_EQ(67 + Width(c, p, 11, "Open") + 4 + 12, c.cdc.texts[1].x);
  EXPECT_EQ(c.cdc.texts[2].x + Width(c, p, 11, "Zero") + 4, end);
  // The highlight fill over the title strip behind the caption, none behind the other.
  EXPECT_EQ(NamedPx("\xBC\xD3\xC1\xC1\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB"), c.At(68, 2));
  EXPECT_EQ(0xFFFFFFu, c.At(c.cdc.texts[2].x + 1, 2));
}

// ---- A whole figure ----

TEST_F(TitleFixture, FigurePaintsFrameGridScalesAndTitle) {
  Page page;
  Figure* f = page.Add(CRect(0, 0, 480, 240), 0);
  Lay(f, CRect(0, 0, 480, 240), 0x50010 | PAINTER_TOP_MARGIN | PAINTER_BOTTOM_MARGIN | PAINTER_BOTTOM_SCALE |
                                     PAINTER_RIGHT_SCALE | PAINTER_FILL_BACKGROUND,
      66, 20, 50, 23);
  CFigurePainter& p = *PainterOf(f);
  p.SetValueRange(9.0, 11.0, -1, 10.0, 1, 2, -1);
  p.SetHorizontalRange(0, 100, -1, -1, 1, 0, -1);
  Canvas c(480, 240);
  p.BeginDraw(&c.cdc);
  // No scale is drawn by a call of its own here: the labels checked below come out of the grid and
  // frame calls, as the style bits ask.
  p.DrawGrid();
  p.DrawFrame(0);
  p.DrawIndicatorTitle(f, &link, &lines, 2, 0, 3, 1, 0, 0, 0);
  p.EndDraw(&c.cdc);
  c.Snapshot("techchart_figure");
  const CRect plot = p.GetDrawRect();
  // The margins taken off the figure: 480 - 50 = 430 and 240 - 23 = 217.
  EXPECT_EQ(CRect(66, 20, 430, 217), plot);
  const uint32_t back = NamedPx("\xCD\xBC\xD0\xCE\xB1\xB3\xBE\xB0");
  EXPECT_EQ(back, c.At(200, 100));
  EXPECT_EQ(NamedPx("\xCD\xBC\xD0\xCE\xB1\xDF\xBF\xF2\xCF\xDF"), c.At(430, 100));  // the right axis line
  // With the base 10.0, the level 10.8 reads "0.80" on the left and 0.8 / 10.0 = "8.00%" on the
  // right; "50" is the middle of the horizontal range.
  for (const char* t : {"MA5:", "-1.500", "0.80", "-0.80", "8.00%", "50"}) EXPECT_NE(nullptr, c.cdc.Find(t)) << t;
  // EndDraw must leave the painter without a DC, so that none is kept beyond the painting.
  EXPECT_EQ(nullptr, p.GetDC());
}

}  // namespace

namespace {

TEST(PainterFigure, EveryFigureDrawsThroughItsPainter) {
  LoadCatalogue();
  // Stands alone, with no page, group or figure list, and must still draw.
  Figure f(CRect(0, 0, 400, 200));
  CFigurePainter& p = *PainterOf(f);
  p.SetStyle(0x50010 | PAINTER_TOP_MARGIN);
  p.SetMargins(66, 20, 50, 0);
  f.LayOutPainter(CRect(0, 0, 400, 200));
  // The figure's own call is given the higher value first, whereas the painter's SetValueRange
  // takes the lower one first.
  f.SetValueRange(20, 10);
  f.SetTitleText("KDJ");
  Canvas c(400, 200);
  f.Draw(&c.cdc, 0);
  c.Snapshot("techchart_minute_figure");
  for (const char* t : {"KDJ", "18", "12"}) EXPECT_NE(nullptr, c.cdc.Find(t)) << t;
  EXPECT_EQ(NamedPx("\xCD\xBC\xD0\xCE\xB1\xDF\xBF\xF2\xCF\xDF"), c.At(350, 100));  // the right axis line
  EXPECT_EQ(67, c.cdc.Find("KDJ")->x);
  // Draw stores the title's end by itself, unlike a direct call of the painter.
  EXPECT_GT(f.GetTitleEnd(), 67);
}

}  // namespace

namespace {

TEST(PainterScales, CentredScalesColourByPlace) {
  Page page;
  Figure* f = page.Add(CRect(0, 0, 300, 100), 1);
  Lay(f, CRect(0, 0, 300, 100), 0x50050 | PAINTER_CENTRED | PAINTER_FIRST_VALUE_LABEL | PAINTER_LAST_VALUE_LABEL, 66,
      0, 50, 0);
  CFigurePainter& p = *PainterOf(f);
  // The centre 50 is the base of the percentages: (100 - 50) / 50 gives 100.00% and (0 - 50) / 50
  // gives -100.00%. Labels above it take the rise colour, those below it the fall colour, and the
  // centre a third one.
  p.SetValueRange(0, 100, -1, 50, 1, 0, -1);
  Canvas c(300, 100);
  p.BeginDraw(&c.cdc);
  p.DrawLeftCentredScale();
  p.DrawRightCentredScale();
  p.EndDraw(&c.cdc);
  struct Case {
    const char* text;
    const char* colour;
  } cases[] = {{"100", kRise}, {"50", "\xC6\xBD\xC5\xCC"}, {"0", kFall}, {"100.00%", kRise}, {"0.00%", "\xC6\xBD\xC5\xCC"},
               {"-100.00%", kFall}};
  for (const Case& k : cases) {
    // Find compares whole texts, so "100" does not match "100.00%", nor "0" the "50".
    const DrawnText* t = c.cdc.Find(k.text);
    ASSERT_NE(nullptr, t) << k.text;
    EXPECT_EQ(NamedColour(k.colour), t->colour) << k.text;
  }
  EXPECT_GT(c.cdc.Find("100.00%")->x, 250);
}

}  // namespace
