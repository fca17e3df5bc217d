// The double-buffered device context: a screen target sees the drawing only when the buffer is
// destroyed, and only inside the buffered rectangle; a printing target is drawn into directly.
#include <gtest/gtest.h>

#include <memory>

#include "controls/periphery/BufferedDC.h"

namespace {

constexpr COLORREF kOld = RGB(10, 20, 30), kNew = RGB(200, 100, 50);

struct Target {
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  Target() {
    dc.CreateCompatibleDC(nullptr);
    CClientDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, 40, 40);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 40, 40, kOld);
  }
  ~Target() { dc.SelectObject(old); }
};

TEST(BufferedDCTest, DrawsThroughMemoryOnScreenAndStraightThroughWhenPrinting) {
  const struct {
    const char* name;
    bool printing;
    bool byRect;       // the rectangle form (else the clip box of the target)
    bool memory;       // drawing goes to an off-screen copy
    COLORREF outside;  // a pixel drawn outside the rectangle, after destruction
  } cases[] = {
      {"screen, rectangle", false, true, true, kOld},
      {"screen, clip box", false, false, true, kOld},
      {"printing, context", true, false, false, kNew},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    target.dc.m_bPrinting = c.printing;
    if (!c.byRect) target.dc.IntersectClipRect(10, 10, 30, 30);
    {
      std::unique_ptr<CBufferedDC> buffer;
      if (c.byRect) buffer = std::make_unique<CBufferedDC>(target.dc.m_hDC, RECT{10, 10, 30, 30});
      else buffer = std::make_unique<CBufferedDC>(&target.dc);
      EXPECT_EQ(buffer->IsMemoryDC() != FALSE, c.memory);
      EXPECT_EQ(buffer->IsPrinting() != FALSE, c.printing);
      EXPECT_EQ(CRect(buffer->GetRect()), CRect(10, 10, 30, 30));
      // The buffer starts from what the target shows, in the target's coordinates.
      EXPECT_EQ(buffer->GetPixel(12, 12), kOld);
      buffer->FillSolidRect(15, 15, 10, 10, kNew);
      if (!c.byRect) target.dc.SelectClipRgn(nullptr);
      buffer->SetPixel(35, 35, kNew);
      EXPECT_EQ(target.dc.GetPixel(20, 20), c.memory ? kOld : kNew);
    }
    EXPECT_EQ(target.dc.GetPixel(20, 20), kNew);
    EXPECT_EQ(target.dc.GetPixel(12, 12), kOld);
    EXPECT_EQ(target.dc.GetPixel(35, 35), c.outside);
  }
}

// Large buffers are kept between paints. A kept one must start as a new one does: a copy of
// the target, and black where the target has nothing to copy (here past its right and bottom
// edges), never the picture of the paint before.
TEST(BufferedDCTest, AKeptBufferStartsLikeANewOne) {
  constexpr int kSize = 300;
  CClientDC screen(nullptr);
  CDC target;
  target.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, kSize, kSize);
  CBitmap* old = target.SelectObject(&bitmap);
  target.FillSolidRect(0, 0, kSize, kSize, kOld);
  const RECT rc = {kSize / 2, kSize / 2, kSize / 2 + 200, kSize / 2 + 200};  // half beyond the target
  for (int paint = 0; paint < 3; ++paint) {
    SCOPED_TRACE(paint);
    CBufferedDC buffer(target.m_hDC, rc);
    ASSERT_TRUE(buffer.IsMemoryDC());
    // What the paint before copied back.
    EXPECT_EQ(buffer.GetPixel(kSize / 2 + 10, kSize / 2 + 10), paint == 0 ? kOld : kNew);
    EXPECT_EQ(buffer.GetPixel(kSize + 10, kSize + 10), RGB(0, 0, 0));
    EXPECT_EQ(buffer.GetPixel(kSize / 2 + 199, kSize / 2 + 199), RGB(0, 0, 0));
    buffer.FillSolidRect(&rc, kNew);
  }
  EXPECT_EQ(target.GetPixel(kSize - 1, kSize - 1), kNew);
  target.SelectObject(old);
}

}  // namespace
