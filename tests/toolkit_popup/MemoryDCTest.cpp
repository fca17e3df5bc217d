// The off-screen context: what the bitmap starts with, what goes back to the target, and the
// logical coordinates of the area.
#include <gtest/gtest.h>

#include "TkTestUtil.h"
#include "toolkit/menus/commands/TkMemoryDC.h"

TEST(TkMemoryDC, StartsAndCopiesBackAsAsked) {
  const struct {
    const char* name;
    DWORD flags;
    bool copyBack;
    COLORREF outside;  // a target pixel in the area that the drawing leaves alone
    COLORREF drawn;    // the target pixel that was drawn on
  } cases[] = {
      {"background", CTkMemoryDC::useBitmap | CTkMemoryDC::fillBackground, true, RGB(0, 255, 0), RGB(255, 0, 0)},
      {"copy of the target", CTkMemoryDC::useBitmap | CTkMemoryDC::copyTarget, true, RGB(0, 0, 255), RGB(255, 0, 0)},
      {"dropped", CTkMemoryDC::useBitmap | CTkMemoryDC::copyTarget, false, RGB(0, 0, 255), RGB(0, 0, 255)},
      {"DIB section", CTkMemoryDC::useBitmap | CTkMemoryDC::dibSection | CTkMemoryDC::copyTarget, true, RGB(0, 0, 255),
       RGB(255, 0, 0)},
      {"straight into the target", 0, false, RGB(0, 0, 255), RGB(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestCanvas canvas(40, 40, RGB(0, 0, 255));
    canvas.dc.SetBkColor(RGB(0, 255, 0));
    const CRect area(10, 10, 30, 30);
    {
      CTkMemoryDC mem(&canvas.dc, &area, c.flags);
      EXPECT_EQ(mem.IsActive(), (c.flags & CTkMemoryDC::useBitmap) != 0);
      EXPECT_EQ(mem.GetBits() != nullptr, (c.flags & CTkMemoryDC::dibSection) != 0);
      // The area keeps the target's coordinates.
      mem.FillSolidRect(20, 20, 5, 5, RGB(255, 0, 0));
      EXPECT_EQ(canvas.Pixel(22, 22), (c.flags & CTkMemoryDC::useBitmap) ? RGB(0, 0, 255) : RGB(255, 0, 0));
      mem.Release(c.copyBack);
    }
    EXPECT_EQ(canvas.Pixel(12, 12), c.outside);
    EXPECT_EQ(canvas.Pixel(22, 22), c.drawn);
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(0, 0, 255));  // outside the area
  }
}
