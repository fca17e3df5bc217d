// What the strip bitmap holds for the three kinds of item: a text item, a security with its
// quote cells and an announcement, side by side on the strip's background.
#include "TickerTestUtil.h"

#include "tests/core/Installation.h"

using namespace tickertest;

namespace {
const testing::Environment* const g_pixelsHome = testing::AddGlobalTestEnvironment(new Installation);

// Counts the pixels of a rectangle of the strip that differ from the colour.
int CountOther(CDC& dc, const CRect& rect, COLORREF colour) {
  int n = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) n += dc.GetPixel(x, y) != colour;
  return n;
}
}  // namespace

TEST_F(TickerTest, StripBitmapOfTheThreeKindsOfItem) {
  CQevDynNews* p = MakeTicker(617, 26);
  DynNewsSettings& s = GetDynNewsSettings();
  s.m_crStrip = RGB(0, 0, 64);
  s.m_crText = RGB(255, 255, 0);
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600001");
  std::strcpy(stock.m_szName, "STOCK");
  InfoItemRecord record{};
  std::strcpy(record.m_entry.m_szTitle, "NEWS");
  p->DeleteItems();
  auto* pText = new DynNewsItem;
  pText->m_strText = "TEXT ITEM";
  pText->m_nImage = DYNNEWS_IMAGE_TEXT;
  auto* pStock = new DynNewsItem;
  pStock->m_strText = "STOCK";
  pStock->m_pData = &stock;
  pStock->m_nImage = DYNNEWS_IMAGE_STOCK;
  GetDynNewsFields() = {10047, 10049, 10050};
  pStock->m_fields = {{10049, "+10.50"}, {10050, "-0.20"}};
  auto* pNews = new DynNewsItem;
  pNews->m_strText = "NEWS";
  pNews->m_nKind = DYNNEWS_KIND_ANNOUNCEMENT;
  pNews->m_pData = &record;
  pNews->m_nImage = DYNNEWS_IMAGE_ANNOUNCEMENT;
  p->m_items = {pText, pStock, pNews};
  p->LayoutStrip(nullptr);
  ASSERT_NE(nullptr, p->m_pStrip);

  CClientDC screen(p);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap* pOld = dc.SelectObject(p->m_pStrip);
  const int top = pText->m_rect.top, bottom = pText->m_rect.bottom;
  // The gaps and the tail are the background.
  EXPECT_EQ(0, CountOther(dc, CRect(pText->m_rect.right, 0, pStock->m_rect.left, 26), s.m_crStrip));
  EXPECT_EQ(0, CountOther(dc, CRect(pNews->m_rect.right, 0, p->m_nLength, 26), s.m_crStrip));
  // The text item: its picture, then its text in the text colour.
  EXPECT_GT(CountOther(dc, CRect(pText->m_rect.left, top, pText->m_rect.left + 16, bottom), s.m_crStrip), 0);
  int yellow = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = pText->m_rect.left + 17; x < pText->m_rect.right; ++x) yellow += dc.GetPixel(x, y) == s.m_crText;
  EXPECT_GT(yellow, 10);
  // The security: picture, then one cell per field, its name and two coloured values.
  const CRect& r = pStock->m_rect;
  const int cell = (r.Width() - 17) / 3;
  EXPECT_GT(CountOther(dc, CRect(r.left, top, r.left + 16, bottom), s.m_crStrip), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_GT(CountOther(dc, CRect(r.left + 17 + i * cell, top, r.left + 17 + (i + 1) * cell, bottom), s.m_crStrip), 0) << i;
  // The announcement: its own picture (red), then its title in the text colour.
  int red = 0, title = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = pNews->m_rect.left; x < pNews->m_rect.left + 16; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      red += GetRValue(c) > 200 && GetGValue(c) < 64;
    }
    for (int x = pNews->m_rect.left + 17; x < pNews->m_rect.right; ++x) title += dc.GetPixel(x, y) == s.m_crText;
  }
  EXPECT_GT(red, 10);
  EXPECT_GT(title, 5);
  dc.SelectObject(pOld);
}
