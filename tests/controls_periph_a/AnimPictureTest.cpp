// The animated picture: the GIF block walk (good files, unknown blocks, truncation), frames
// with their delays and disposals as pixels, other pictures drawn once at their pixel size,
// and playing, painting, unloading and destroying while the worker runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "PixelAt.h"
#include "TestGif.h"
#include "controls/periphery/AnimPicture.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

using namespace testgif;

COLORREF SurfacePixel(CAnimPicture& picture, int x, int y) { return GetPixel(picture.m_shared->hMemDC, x, y); }

COLORREF ScreenPixel(HWND hwnd, int x, int y) { return PixelAt(hwnd, x, y); }

// Two 4x4 frames side by side on an 8x4 screen.
std::vector<GifFrame> TwoFrames(int firstDisposal = 1) {
  return {{0, 0, 4, 4, 1, 10, firstDisposal}, {4, 0, 4, 4, 2, 10, 1}};
}

class AnimPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent();
    ASSERT_TRUE(picture.SubclassWindow(MakeChild("Static", "", WS_VISIBLE, 10, 10, 50, 50, parent, 9)));
  }
  void TearDown() override {
    picture.Unload();
    ResetAll();
  }
  HWND parent = nullptr;
  CAnimPicture picture;
};

TEST_F(AnimPictureTest, GifWalkAcceptsGoodFilesAndRefusesBadOnes) {
  Bytes good = MakeGif(8, 4, TwoFrames(), true);
  Bytes unknown = good;
  unknown[13 + 12] = 0x42;  // the first block after the colour table
  Bytes badExtension = good;
  badExtension[13 + 12 + 1] = 0x42;
  Bytes noTrailer(good.begin(), good.end() - 1);
  Bytes cutInData(good.begin(), good.end() - 6);
  Bytes cutInTable(good.begin(), good.begin() + 20);
  struct Case {
    const char* name;
    const Bytes& bytes;
    BOOL loads;
    size_t frames;
  } cases[] = {
      {"two frames", good, TRUE, 2},
      {"unknown block byte", unknown, FALSE, 0},
      {"unknown extension", badExtension, FALSE, 0},
      {"no trailer", noTrailer, FALSE, 0},
      {"cut in the image data", cutInData, FALSE, 0},
      {"cut in the colour table", cutInTable, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadBytes(picture, c.bytes), c.loads);
    EXPECT_EQ(picture.m_shared->frames.size(), c.frames);
    if (c.loads) {
      EXPECT_EQ(picture.m_nWidth, 8);
      EXPECT_EQ(picture.m_nHeight, 4);
      const CAnimPicture::Frame& second = picture.m_shared->frames[1];
      EXPECT_EQ(second.nLeft, 4);
      EXPECT_EQ(second.nWidth, 4);
      EXPECT_EQ(second.nDelay, 10u);
      CRect rc;
      picture.GetWindowRect(&rc);
      EXPECT_EQ(rc.Size(), CSize(8, 4));  // the control takes the picture's size
    } else {
      EXPECT_EQ(picture.m_shared->hMemDC, nullptr);
    }
  }
}

TEST(AnimPictureWait, ShortDelaysPlayAtATenthOfASecond) {
  struct Case {
    UINT delay;
    DWORD ms;
  } cases[] = {{0, 100}, {1, 100}, {4, 100}, {5, 50}, {10, 100}, {250, 2500}};
  for (const Case& c : cases) EXPECT_EQ(CAnimPicture::FrameWait(c.delay), c.ms) << c.delay;
}

TEST_F(AnimPictureTest, DisposalsAsPixels) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Case {
    int disposal;
    COLORREF before;  // under the first frame, before it is drawn
    COLORREF after;   // there once it is disposed of
  } cases[] = {
      {1, RGB(0, 0, 255), RGB(255, 0, 0)},  // left in place
      {2, RGB(0, 0, 255), face},            // the background colour
      {3, RGB(0, 0, 255), RGB(0, 0, 255)},  // what was there before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disposal);
    ASSERT_TRUE(LoadBytes(picture, MakeGif(8, 4, TwoFrames(c.disposal))));
    CAnimPicture::Shared& s = *picture.m_shared;
    HBRUSH blue = CreateSolidBrush(c.before);
    RECT all{0, 0, 8, 4};
    FillRect(s.hMemDC, &all, blue);
    DeleteObject(blue);
    CAnimPicture::DrawFrame(s, 0);
    EXPECT_EQ(SurfacePixel(picture, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(SurfacePixel(picture, 5, 1), c.before);  // outside the frame: untouched
    CAnimPicture::DisposeFrame(s, 0);
    EXPECT_EQ(SurfacePixel(picture, 1, 1), c.after);
    EXPECT_EQ(s.hBackupDC, nullptr);
    CAnimPicture::DrawFrame(s, 1);
    EXPECT_EQ(SurfacePixel(picture, 5, 1), RGB(0, 160, 0));
  }
}

TEST_F(AnimPictureTest, OtherPicturesAreDrawnOnceAtTheirPixelSize) {
  // A 30x20 image, half red and half blue, saved as PNG and as BMP.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT left{0, 0, 15, 20}, right{15, 0, 30, 20};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &left, red);
  FillRect(dc, &right, blue);
  SelectObject(dc, old);
  DeleteObject(red), DeleteObject(blue), DeleteDC(dc);
  std::string png = OutputPath("anim-picture-source.png"), bmp = OutputPath("anim-picture-source.bmp");
  ASSERT_TRUE(QSaveBitmapPng(bitmap, png.c_str()));
  ASSERT_TRUE(QSaveBitmapFile(bitmap, bmp.c_str(), FALSE));
  DeleteObject(bitmap);

  for (const std::string& file : {png, bmp}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(picture.LoadFromFile(file.c_str()));
    EXPECT_EQ(picture.m_nWidth, 30);
    EXPECT_EQ(picture.m_nHeight, 20);
    EXPECT_TRUE(picture.Draw());
    EXPECT_EQ(picture.m_hThread, nullptr);
    picture.UpdateWindow();
    EXPECT_EQ(ScreenPixel(picture.m_hWnd, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(picture.m_hWnd, 27, 17), RGB(0, 0, 255));
  }
  EXPECT_FALSE(picture.LoadFromFile(OutputPath("no-such-picture.png").c_str()));
  picture.Unload();
  EXPECT_FALSE(picture.Draw());
}

TEST_F(AnimPictureTest, PlaysPaintsUnloadsAndStopsOnDestroy) {
  // Short frames (50 ms) so that the worker draws often while the window paints.
  std::vector<GifFrame> frames = TwoFrames(2);
  for (GifFrame& f : frames) f.delay = 5;
  Bytes gif = MakeGif(8, 4, frames);
  ASSERT_TRUE(LoadBytes(picture, gif));
  EXPECT_FALSE(picture.Draw());
  ASSERT_NE(picture.m_hThread, nullptr);
  bool sawRed = false, sawGreen = false;
  for (int i = 0; i < 60 && !(sawRed && sawGreen); ++i) {
    picture.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    sawRed |= ScreenPixel(picture.m_hWnd, 1, 1) == RGB(255, 0, 0);
    sawGreen |= ScreenPixel(picture.m_hWnd, 5, 1) == RGB(0, 160, 0);
    PumpUntilIdle(10);
    usleep(5000);
  }
  EXPECT_TRUE(sawRed);
  EXPECT_TRUE(sawGreen);
  QSaveWindowImage(picture.m_hWnd, OutputPath("anim-picture-playing.png").c_str());

  // Unloading while playing, then playing again and destroying the window.
  picture.Unload();
  EXPECT_EQ(picture.m_hThread, nullptr);
  ASSERT_TRUE(LoadBytes(picture, gif));
  picture.Draw();
  usleep(20000);
  auto start = std::chrono::steady_clock::now();
  picture.DestroyWindow();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(picture.m_hThread, nullptr);
}

}  // namespace
