// The screen capture on the headless screen, driven by synthetic mouse and keys: drawing and
// clearing the area, the info box's place, the composed picture and the clipboard, the .bmp file
// read back against the screen, and the saves that cannot happen.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommonTestUtil.h"
#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"
#include "tools/common/CatchScreenDlg.h"
#include "tools/common/res/CommonIds.h"

namespace {

// A capture dialog whose save dialog answers with a path given by the test; none cancels.
class ScriptedCapture : public CCatchScreenDlg {
 public:
  using CCatchScreenDlg::CCatchScreenDlg;
  std::string savePath;
  // Counts every request, including cancelled ones, so a test can tell a cancelled save from one
  // that was never offered.
  int asked = 0;

 protected:
  BOOL AskSavePath(CString& strPath) override {
    ++asked;
    if (savePath.empty()) return FALSE;
    strPath = savePath.c_str();
    return TRUE;
  }
};

// A window of four coloured quarters, so that the screen has something to capture.
HWND MakeQuarters() {
  // The static initialiser registers the class once per process, since registering the same name a
  // second time would fail.
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpszClassName = "CaptureQuarters";
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wp, lp);
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      const COLORREF colours[4] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200), RGB(250, 250, 20)};
      for (int q = 0; q < 4; ++q) {
        // The remainder of q gives the column and the quotient the row: q = 3 covers 100,100 to
        // 200,200.
        RECT r = {(q % 2) * 100, (q / 2) * 100, (q % 2) * 100 + 100, (q / 2) * 100 + 100};
        HBRUSH brush = CreateSolidBrush(colours[q]);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
      }
      EndPaint(hwnd, &ps);
      return 0;
    };
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  // The window covers 400,300 to 600,500 on the screen; the file test relies on these numbers.
  HWND hwnd = CreateWindow("CaptureQuarters", "", WS_POPUP | WS_VISIBLE, 400, 300, 200, 200, nullptr, nullptr,
                           nullptr, nullptr);
  // The window is painted at once and the queue emptied, so the colours are on the screen before
  // anyone captures it.
  UpdateWindow(hwnd);
  PumpUntilIdle();
  return hwnd;
}

void Drag(int x0, int y0, int x1, int y1) {
  InjectMouse(x0, y0, WM_MOUSEMOVE);
  InjectMouse(x0, y0, WM_LBUTTONDOWN);
  // A stop halfway makes the area grow in two moves, as a real drag would, instead of jumping to
  // its end.
  InjectMouse((x0 + x1) / 2, (y0 + y1) / 2, WM_MOUSEMOVE);
  InjectMouse(x1, y1, WM_MOUSEMOVE);
  InjectMouse(x1, y1, WM_LBUTTONUP);
}

// The cast is valid only for windows that belong to a ScriptedCapture, and only while that dialog
// is open, since the permanent map knows no others.
ScriptedCapture* Dialog(HWND hwnd) { return static_cast<ScriptedCapture*>(CWnd::FromHandlePermanent(hwnd)); }

TEST(Capture, DrawingStartsOnePixelInAndEscClearsThenCloses) {
  CRect drawn, upLeft;
  BOOL selectedAfterEsc = TRUE;
  std::string tipIdle, tipSelected;
  // Each function is one step against the open dialog. Rectangles and texts are copied out because
  // the following steps change them.
  ScriptedOwner owner({[&](HWND dialog) {
                         tipIdle = std::string(ItemText(dialog, IDC_CAPTURE_TIP));
                         Drag(200, 200, 400, 350);
                       },
                       [&](HWND dialog) {
                         drawn = Dialog(dialog)->m_tracker.m_rect;
                         tipSelected = std::string(ItemText(dialog, IDC_CAPTURE_TIP));
                         InjectKeyPress(VK_ESCAPE);
                       },
                       [&](HWND dialog) {
                         selectedAfterEsc = Dialog(dialog)->m_bSelected;
                         // The start at 500,400 moves one pixel on to 501,401 and becomes the
                         // lower right corner; the end at 300,250 becomes the upper left.
                         Drag(500, 400, 300, 250);  // up and to the left
                       },
                       [&](HWND dialog) {
                         upLeft = Dialog(dialog)->m_tracker.m_rect;
                         InjectMouse(700, 700, WM_RBUTTONDOWN);
                         InjectMouse(700, 700, WM_RBUTTONUP);
                       },
                       [&](HWND dialog) {
                         EXPECT_FALSE(Dialog(dialog)->m_bSelected) << "a right click clears the area";
                         // With no area left, Esc closes the dialog, which gives the IDCANCEL
                         // checked below.
                         InjectKeyPress(VK_ESCAPE);
                       }});
  ScriptedCapture dialog(CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(5u, owner.stepsRun()) << "the first Esc kept the dialog";
  EXPECT_EQ(CRect(201, 201, 400, 350), drawn);
  EXPECT_FALSE(selectedAfterEsc);
  EXPECT_EQ(CRect(300, 250, 501, 401), upLeft) << "kept normalised";
  EXPECT_NE(std::string::npos, tipIdle.find(Gbk("按下鼠标左键不放选择截取")));
  EXPECT_NE(std::string::npos, tipSelected.find(Gbk("截取范围内双击鼠标左键保存")));
}

// The box is w wide and six lines high, 6 * 12 = 72, and stands 3 pixels up and to the right of
// the cursor. At x = 1230 it would reach 1293, beyond 1280, so it flips to the left. At y = 72 its
// top would be -3, so it goes below. The last case flips both ways.
TEST(Capture, InfoBoxStaysOnTheScreen) {
  const int w = 60, l = 12, screen = 1280;
  const struct {
    CPoint cursor;
    CRect box;
  } cases[] = {
      {{500, 500}, {503, 500 - 72 - 3, 563, 497}},
      {{1230, 500}, {1230 - 63, 425, 1227, 497}},  // right edge: left of the cursor
      {{500, 72}, {503, 75, 563, 72 + 72 + 3}},    // top edge: below it
      {{1250, 10}, {1187, 13, 1247, 85}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.box, CCatchScreenDlg::InfoBoxRect(c.cursor, w, l, screen)) << c.cursor.x << "," << c.cursor.y;
}

TEST(Capture, ComposedPictureHasItsBandsAndGoesOnTheClipboard) {
  CCatchScreenDlg dialog(nullptr);
  // An area without width or with its corners swapped gives no picture; it is not normalised
  // first.
  EXPECT_EQ(nullptr, dialog.MakeCaptureBitmap(CRect(100, 100, 100, 200), TRUE)) << "no width";
  EXPECT_EQ(nullptr, dialog.MakeCaptureBitmap(CRect(300, 300, 100, 100), TRUE)) << "inverted";
  dialog.m_strTitle = "twenty bytes of text";
  HBITMAP picture = dialog.MakeCaptureBitmap(CRect(10, 20, 310, 120), TRUE);
  // The pointer check has to come first, as the size is read from this bitmap. The test does not
  // delete it, because once on the clipboard it belongs there.
  ASSERT_NE(nullptr, picture);
  BITMAP bm{};
  GetObject(picture, sizeof bm, &bm);
  EXPECT_EQ(300, bm.bmWidth);
  EXPECT_EQ(25 + 100 + 25, bm.bmHeight);
  ASSERT_TRUE(dialog.m_bOnClipboard);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(HANDLE(picture), GetClipboardData(CF_BITMAP));
  CloseClipboard();
  // A title longer than the width takes another band.
  dialog.m_strTitle = CString('x', 700);
  HBITMAP tall = dialog.MakeCaptureBitmap(CRect(0, 0, 300, 100), TRUE);
  GetObject(tall, sizeof bm, &bm);
  // The 700 characters need three bands of 25 above the picture, while the one below stays single.
  EXPECT_EQ(75 + 100 + 25, bm.bmHeight);
}

// A picture of screen size takes the memory of the last one freed: none of that picture may
// show through its bands or its copy of the screen.
TEST(Capture, ComposedPictureShowsNothingOfAFreedOne) {
  CCatchScreenDlg dialog(nullptr);
  constexpr int w = 600, h = 500;
  const COLORREF marker = RGB(1, 254, 3);
  // Emptying the clipboard releases a picture left there by an earlier test, so that the marked
  // bitmap below is the last one freed.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  HDC dc = CreateCompatibleDC(nullptr);
  // It has the size of the composed picture, two bands of 25 included, so that its memory fits the
  // next request.
  HBITMAP earlier = CreateCompatibleBitmap(dc, w, h + 50);
  HGDIOBJ was = SelectObject(dc, earlier);
  const RECT all = {0, 0, w, h + 50};
  HBRUSH brush = CreateSolidBrush(marker);
  FillRect(dc, &all, brush);
  // A bitmap has to be taken out of its device context before it can be deleted.
  SelectObject(dc, was);
  DeleteObject(brush);
  DeleteDC(dc);
  DeleteObject(earlier);

  HBITMAP picture = dialog.MakeCaptureBitmap(CRect(0, 0, w, h), TRUE);
  ASSERT_NE(nullptr, picture);
  BITMAPINFO info{};
  // The negative height asks for rows from the top down, so row y starts at y * w. At 32 bits a
  // pixel the rows need no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -(h + 50), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(size_t(w) * (h + 50));
  ASSERT_EQ(h + 50, GetDIBits(nullptr, picture, 0, h + 50, pixels.data(), &info, DIB_RGB_COLORS));
  HDC screen = GetDC(nullptr);
  int marked = 0, bandNotWhite = 0, notScreen = 0;
  for (int y = 0; y < h + 50; ++y) {
    for (int x = 0; x < w; ++x) {
      // The top byte carries no colour. The pixel holds red in its high byte and blue in its low
      // one, the reverse of a COLORREF, so the marker is put together again for the comparison.
      const uint32_t p = pixels[size_t(y) * w + x] & 0xFFFFFF;
      marked += p == ((GetRValue(marker) << 16) | (GetGValue(marker) << 8) | GetBValue(marker));
      // The bands are rows 0 to 24 and 525 to 549. Between them only a grid of points is compared
      // with the screen, since a GetPixel for each of 300000 points would be slow; the marker is
      // still looked for everywhere.
      if (y < 25 || y >= 25 + h)
        bandNotWhite += p != 0xFFFFFF;
      else if (x % 37 == 0 && y % 29 == 0)
        notScreen += GetPixel(screen, x, y - 25) != RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
    }
  }
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(0, marked);
  EXPECT_EQ(0, bandNotWhite) << "bands without text are white";
  EXPECT_EQ(0, notScreen);
}

TEST(Capture, BitmapFileReadsBackAsTheScreen) {
  HWND quarters = MakeQuarters();
  CCatchScreenDlg dialog(nullptr);
  // FALSE leaves out the bands, so the picture is exactly 300 by 300. It also stays with the
  // caller, who deletes it at the end.
  HBITMAP shot = dialog.MakeCaptureBitmap(CRect(350, 250, 650, 550), FALSE);
  ASSERT_NE(nullptr, shot);
  // The mapped path is for the stream that reads the file back; the saving function gets the same
  // place in its system form.
  const std::string path = QMapPath(GetPathOfType(PATH_SETTING) + "capture-test.bmp", true);
  ASSERT_TRUE(CCatchScreenDlg::SaveBitmapFile(shot, QToSystemPath(path).c_str()));
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Header fields are little-endian and unaligned, so they are put together byte by byte. The cast
  // to BYTE stops bytes above 127 from being extended with their sign.
  auto u32 = [&](size_t at) { return uint32_t(BYTE(file[at])) | uint32_t(BYTE(file[at + 1])) << 8 | uint32_t(BYTE(file[at + 2])) << 16 | uint32_t(BYTE(file[at + 3])) << 24; };
  ASSERT_GE(file.size(), 54u);
  EXPECT_EQ("BM", file.substr(0, 2));
  EXPECT_EQ(54u, u32(10)) << "24 bits, no colour table";
  EXPECT_EQ(24, BYTE(file[28]));
  EXPECT_EQ(300u, u32(18));
  EXPECT_EQ(300u, u32(22));
  // Rows are padded to four bytes: 24 * 300 = 7200 bits make 225 words, or 900 bytes, so this
  // width happens to need no padding.
  const size_t row = (24 * 300 + 31) / 32 * 4;
  EXPECT_EQ(54 + row * 300, file.size());
  EXPECT_EQ(file.size(), size_t(u32(2)));
  HDC screen = GetDC(nullptr);
  // The first and last points lie outside the coloured window, the other three in three different
  // quarters.
  for (const CPoint p : {CPoint(360, 260), CPoint(460, 310), CPoint(420, 450), CPoint(520, 480), CPoint(640, 540)}) {
    const int x = p.x - 350, y = p.y - 250;
    // Rows are stored from the bottom up and pixels as blue, green, red. The point 460,310 is x =
    // 110, y = 60, so it lies at 54 + 900 * 239 + 330 = 215484.
    const size_t at = 54 + row * size_t(299 - y) + size_t(x) * 3;
    const COLORREF fromFile = RGB(BYTE(file[at + 2]), BYTE(file[at + 1]), BYTE(file[at]));
    EXPECT_EQ(GetPixel(screen, p.x, p.y), fromFile) << p.x << "," << p.y;
  }
  ReleaseDC(nullptr, screen);
  DeleteObject(shot);
  DestroyWindow(quarters);
}

TEST(Capture, OkSavesOrKeepsThePictureOnTheClipboard) {
  const std::string saved = QToSystemPath(QMapPath(GetPathOfType(PATH_SETTING) + "capture-ok.bmp", true));
  const struct {
    const char* name;
    std::string path;
    size_t boxes;
  } cases[] = {{"cancelled", "", 0}, {"saved", saved, 1}, {"no folder", "Z:\\no\\such\\folder\\x.bmp", 1}};
  for (const auto& c : cases) {
    ModalAnswer boxes;
    // A picture left by the previous case would otherwise pass for the one this case has to put
    // there.
    if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    ScriptedOwner owner({[&](HWND) { Drag(100, 200, 300, 300); },
                         [&](HWND dialog) {
                           Press(dialog, IDC_CAPTURE_SAVE);
                         }});
    ScriptedCapture dialog(CWnd::FromHandle(owner.hwnd()));
    dialog.savePath = c.path;
    // The dialog closes with IDOK in all three cases, even if the saving was cancelled or failed.
    EXPECT_EQ(IDOK, dialog.DoModal()) << c.name;
    EXPECT_EQ(1, dialog.asked) << c.name;
    ASSERT_EQ(c.boxes, boxes.Texts().size()) << c.name;
    ASSERT_TRUE(OpenClipboard(nullptr));
    HBITMAP onClipboard = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP bm{};
    // With an empty clipboard bm stays zero, and the width check below reports that instead of a
    // null handle being used. The size is read before the clipboard is closed.
    if (onClipboard) GetObject(onClipboard, sizeof bm, &bm);
    CloseClipboard();
    EXPECT_EQ(199, bm.bmWidth) << c.name << ": the area starts a pixel in";
    if (c.boxes) {
      const std::string expected = Gbk(c.path == saved ? "保存完毕！" : "不能保存文件");
      // Only the beginning is compared, so the box may add more after the message.
      EXPECT_EQ(expected, boxes.Texts()[0].substr(0, expected.size())) << c.name;
    }
  }
  std::ifstream in(QMapPath(saved.c_str()), std::ios::binary);
  EXPECT_TRUE(in.good());
}

TEST(Capture, OkWithoutAnAreaDoesNothing) {
  bool stillOpen = false;
  ScriptedOwner owner({[&](HWND) {
                         // The area starts one pixel in, at 201,201, and the drag ends on that
                         // same point, so the rectangle is empty although a drag took place.
                         InjectMouse(200, 200, WM_LBUTTONDOWN);
                         InjectMouse(201, 201, WM_MOUSEMOVE);
                         InjectMouse(201, 201, WM_LBUTTONUP);
                       },
                       [&](HWND dialog) { Press(dialog, IDC_CAPTURE_SAVE); },
                       [&](HWND dialog) {
                         stillOpen = true;
                         EXPECT_TRUE(Dialog(dialog)->m_tracker.m_rect.IsRectEmpty());
                         // Esc may first only clear an area that was begun, so the script holds a
                         // second one to close the dialog.
                         InjectKeyPress(VK_ESCAPE);
                       },
                       [&](HWND) { InjectKeyPress(VK_ESCAPE); }});
  ScriptedCapture dialog(CWnd::FromHandle(owner.hwnd()));
  // With a path at hand a wrongly offered save would go through, and the count of requests would
  // show it.
  dialog.savePath = "never.bmp";
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(0, dialog.asked) << "no picture, no save dialog";
}

}  // namespace
