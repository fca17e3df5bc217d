// The view object's background and its info-path requests.
#include "chartlib/views/ViewObject.h"
#include "core/info/InfoProvider.h"
#include "core/connections/RequestHeader.h"
#include "core/info/InfoRequest.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"

using namespace panestest;

namespace {

// A view showing one security, whose client area is fixed.
class InfoView : public RecordingView {
 public:
  StockRecord stock = Stock(0x1101, "600000", "X");
  StockRecord* GetCurrentStock() override { return &stock; }
  BOOL GetClientArea(LPRECT pRect) override {
    ::SetRect(pRect, 0, 0, 20, 10);
    return TRUE;
  }
};

TEST(ViewDrawingTest, BackgroundIsSolidOrAGradientAndNeverPrinted) {
  InfoView view;
  Canvas canvas(30, 20);
  SetChartBackgroundColour(RGB(0x30, 0x60, 0x30));
  SetChartBackgroundGradient(RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF));
  // An empty rectangle stands for the client area.
  SetSolidChartBackground(TRUE);
  RECT empty{};
  view.DrawBackground(&canvas.cdc, &empty);
  EXPECT_EQ(0x306030u, canvas.At(0, 0));
  EXPECT_EQ(0x306030u, canvas.At(19, 9));
  EXPECT_EQ(0xFFFFFFu, canvas.At(20, 10));
  // The gradient runs from the top colour down to the bottom one.
  SetSolidChartBackground(FALSE);
  RECT band = {0, 10, 30, 20};
  view.DrawBackground(&canvas.cdc, &band);
  EXPECT_EQ(0x000000u, canvas.At(5, 10));
  EXPECT_GT(canvas.At(5, 19) & 0xFF, 0xD0u);
  EXPECT_EQ(0x306030u, canvas.At(5, 5));  // outside the band untouched
  SetSolidChartBackground(TRUE);
  // A printing DC keeps what is there.
  canvas.cdc.m_bPrinting = TRUE;
  RECT all = {0, 0, 30, 20};
  view.DrawBackground(&canvas.cdc, &all);
  canvas.cdc.m_bPrinting = FALSE;
  EXPECT_EQ(0x000000u, canvas.At(5, 10));
}

TEST(ViewDrawingTest, InfoPathRequestsByPageType) {
  Installation::Write("Setting/infopath.ini",
                      Gbk("[A]\r\n上证盘后资讯路径=http://X/$Code/%s.TXT;item/%s;txt\r\n"
                          "上证F10资讯路径=http://F/$Code.htm;f/%s;txt\r\n"));
  SetInfoProviderConfig("A", FALSE);
  InfoView view;
  CPtrArray requests;
  CWordArray lengths;
  struct Case {
    int type;
    int appended;
  } cases[] = {{105, 1}, {80, 1}, {96, 0} /* no key in the file */, {101, 0}, {36, 0}};
  for (const Case& c : cases) {
    const INT_PTR before = requests.GetSize();
    EXPECT_EQ(c.appended, view.RequestInfoPath(c.type, &requests, &lengths, 7)) << c.type;
    EXPECT_EQ(before + c.appended, requests.GetSize()) << c.type;
  }
  ASSERT_EQ(2, requests.GetSize());
  ASSERT_EQ(2, lengths.GetSize());
  const auto* first = static_cast<const InfoRequest*>(requests[0]);
  EXPECT_EQ(sizeof(InfoRequest), lengths[0]);
  EXPECT_EQ(INFO_REQ_LIST, first->m_header.m_wType);
  EXPECT_EQ(7, first->m_header.m_cSequence);
  EXPECT_TRUE(first->m_header.m_Key == view.stock.m_Key);
  EXPECT_STREQ("http://x/600000/600000.txt", first->m_szAddress);
  for (INT_PTR i = 0; i < requests.GetSize(); ++i) delete[] static_cast<BYTE*>(requests[i]);
  EXPECT_EQ(0, view.RequestInfoPath(105, nullptr, nullptr, 0));
}

}  // namespace
