// The view object's background and its info-path requests.
#include "chartlib/display/PublicData.h"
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

TEST(ViewDrawingTest, BackgroundIsTheDisplayColourAndNeverPrinted) {
  InfoView view;
  Canvas canvas(30, 20);
  // The colour "背景" as the display settings leave it (the program loads them at its start).
  if (!GetPublicData()->FindFieldEntry(4)) GetPublicData()->LoadOptionCatalogue();
  ColorItem* pBack = GetPublicData()->FindFieldEntry(4);
  ASSERT_NE(nullptr, pBack);
  const COLORREF before = pBack->colour;
  pBack->colour = RGB(0x30, 0x60, 0x30);
  // An empty rectangle stands for the client area.
  RECT empty{};
  view.DrawBackground(&canvas.cdc, &empty);
  EXPECT_EQ(0x306030u, canvas.At(0, 0));
  EXPECT_EQ(0x306030u, canvas.At(19, 9));
  EXPECT_EQ(0xFFFFFFu, canvas.At(20, 10));
  pBack->colour = RGB(0x10, 0x20, 0x30);
  RECT band = {0, 10, 30, 20};
  view.DrawBackground(&canvas.cdc, &band);
  EXPECT_EQ(0x102030u, canvas.At(5, 10));
  EXPECT_EQ(0x306030u, canvas.At(5, 5));  // outside the band untouched
  // A printing DC keeps what is there.
  canvas.cdc.m_bPrinting = TRUE;
  pBack->colour = RGB(0xFF, 0, 0);
  RECT all = {0, 0, 30, 20};
  view.DrawBackground(&canvas.cdc, &all);
  canvas.cdc.m_bPrinting = FALSE;
  EXPECT_EQ(0x102030u, canvas.At(5, 10));
  pBack->colour = before;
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
