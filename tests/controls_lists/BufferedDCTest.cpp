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

}  // namespace
