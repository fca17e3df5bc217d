// The tool bar answers the standard tool-bar queries for a command's button and image, as the
// owner-drawn menus ask them.
#include "TkTestUtil.h"
#include "ToolBarTestSupport.h"

namespace {

// The picture of one image of a list, or of an icon, on a white 16 x 15 canvas.
std::vector<COLORREF> Pixels(HIMAGELIST hList, int nImage, HICON hIcon) {
  TestCanvas canvas(16, 15);
  if (hList)
    ImageList_Draw(hList, nImage, canvas.dc.m_hDC, 0, 0, ILD_TRANSPARENT);
  else
    ::DrawIconEx(canvas.dc.m_hDC, 0, 0, hIcon, 16, 15, 0, nullptr, DI_NORMAL);
  std::vector<COLORREF> out;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) out.push_back(canvas.Pixel(x, y));
  return out;
}

}  // namespace

TEST_F(ToolBarTest, AnswersButtonInfoAndImagesOfItsCommands) {
  CTkToolControlBar* pBar = HostedBar({ID_TB_OPEN, 0, ID_TB_FIND, ID_TB_PLAIN}, 300);
  struct Case {
    UINT nID;
    LRESULT index;  // -1: no button
    bool bImage;
  } cases[] = {
      {ID_TB_OPEN, 0, true},      // a button with an image
      {ID_TB_FIND, 2, true},      // past a separator: the index counts it
      {ID_TB_PLAIN, 3, false},    // a button whose command has no image
      {ID_TB_SAVE, -1, false},    // an image in the profile but no button on this bar
      {0, 1, false},              // the separator, found by its empty command, shows no image
  };
  for (const Case& c : cases) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE | TBIF_COMMAND;
    info.idCommand = -7;
    info.iImage = -7;
    EXPECT_EQ(c.index, pBar->SendMessage(TB_GETBUTTONINFO, c.nID, reinterpret_cast<LPARAM>(&info))) << c.nID;
    if (c.index < 0) {
      EXPECT_EQ(-7, info.idCommand) << c.nID;
      continue;
    }
    EXPECT_EQ(int(c.nID), info.idCommand) << c.nID;
    if (!c.bImage) {
      EXPECT_EQ(I_IMAGENONE, info.iImage) << c.nID;
      continue;
    }
    auto hList = reinterpret_cast<HIMAGELIST>(pBar->SendMessage(TB_GETIMAGELIST));
    ASSERT_NE(nullptr, hList) << c.nID;
    EXPECT_EQ(hList, reinterpret_cast<HIMAGELIST>(pBar->SendMessage(TB_GETIMAGELIST))) << "the handle stays";
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(hList, &cx, &cy));
    EXPECT_EQ(CSize(16, 15), CSize(cx, cy));
    ASSERT_GE(info.iImage, 0) << c.nID;
    HICON hIcon = TkCmdManager()->GetCommandIconHandle(kProfile, c.nID);
    ASSERT_NE(nullptr, hIcon);
    EXPECT_EQ(Pixels(nullptr, 0, hIcon), Pixels(hList, info.iImage, nullptr)) << c.nID;
  }
}

TEST_F(ToolBarTest, ButtonInfoByIndexAndRefusedQueries) {
  CTkToolControlBar* pBar = HostedBar({ID_TB_OPEN, ID_TB_CUT}, 300);
  TBBUTTONINFO info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_BYINDEX | TBIF_COMMAND;
  EXPECT_EQ(1, pBar->SendMessage(TB_GETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(int(ID_TB_CUT), info.idCommand);
  EXPECT_EQ(-1, pBar->SendMessage(TB_GETBUTTONINFO, 9, reinterpret_cast<LPARAM>(&info)));
  info.dwMask = TBIF_COMMAND;
  info.cbSize = 4;  // a record too small for its fields
  EXPECT_EQ(-1, pBar->SendMessage(TB_GETBUTTONINFO, ID_TB_OPEN, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(-1, pBar->SendMessage(TB_GETBUTTONINFO, ID_TB_OPEN, 0));
  // Without a button that shows an image there is no list.
  CTkToolControlBar* pPlain = HostedBar({ID_TB_PLAIN}, 100);
  EXPECT_EQ(0, pPlain->SendMessage(TB_GETIMAGELIST));
}
