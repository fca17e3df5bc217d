// Which C++ object stands for a handle: permanent objects (attached, subclassed, created),
// temporary ones (FromHandle) that go when the thread is idle.
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 9) return 99;
  if (message == WM_USER + 10) return 100;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

const char* PlainClass() {
  static const char* name = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "AfxTestPlain";
    RegisterClass(&wc);
    return "AfxTestPlain";
  }();
  return name;
}

class CSubclassed : public CWnd {
 public:
  int presubclassed = 0;
  void PreSubclassWindow() override { ++presubclassed; }

 protected:
  afx_msg LRESULT OnUser9(WPARAM, LPARAM) { return Default() + 1; }  // the previous procedure, plus one
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSubclassed, CWnd)
  ON_MESSAGE(WM_USER + 9, OnUser9)
END_MESSAGE_MAP()

TEST(AfxHandleMap, TemporaryObjectsLastUntilTheThreadIsIdle) {
  HWND hwnd = CreateWindowEx(0, PlainClass(), "plain", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  CWnd* temp = CWnd::FromHandle(hwnd);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hWnd, hwnd);
  EXPECT_EQ(CWnd::FromHandle(hwnd), temp);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  EXPECT_TRUE(CWnd::HandleMap().IsTemporary(temp));

  // While locked, temporaries stay; unlocking to zero deletes them, the window stays.
  AfxLockTempMaps();
  AfxLockTempMaps();
  EXPECT_FALSE(AfxUnlockTempMaps(TRUE));
  EXPECT_TRUE(CWnd::HandleMap().IsTemporary(temp));
  EXPECT_TRUE(AfxUnlockTempMaps(TRUE));
  EXPECT_FALSE(CWnd::HandleMap().IsTemporary(temp));
  EXPECT_TRUE(IsWindow(hwnd));

  // An attached object is the permanent one until it lets go.
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(hwnd));
  CWnd other;
  EXPECT_FALSE(other.Attach(hwnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &wnd);
  EXPECT_EQ(CWnd::FromHandle(hwnd), &wnd);
  EXPECT_EQ(wnd.Detach(), hwnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  DestroyWindow(hwnd);
  AfxUnlockTempMaps(TRUE);
}

TEST(AfxHandleMap, SubclassingRoutesThroughTheMapAndBack) {
  HWND parent = CreateWindowEx(0, PlainClass(), "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, PlainClass(), "child", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(5),
                              nullptr, nullptr);
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC));
  CWnd parentWnd;
  parentWnd.Attach(parent);
  CSubclassed sub;
  ASSERT_TRUE(sub.SubclassDlgItem(5, &parentWnd));
  EXPECT_EQ(sub.presubclassed, 1);
  EXPECT_EQ(sub.m_hWnd, child);
  EXPECT_EQ(SendMessage(child, WM_USER + 9, 0, 0), 100);   // mapped, then the old procedure
  EXPECT_EQ(SendMessage(child, WM_USER + 10, 0, 0), 100);  // not mapped: the old procedure
  EXPECT_EQ(sub.UnsubclassWindow(), child);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC)), original);
  EXPECT_EQ(SendMessage(child, WM_USER + 9, 0, 0), 99);
  EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
  parentWnd.Detach();
  DestroyWindow(parent);
}

TEST(AfxHandleMap, DrawingObjectsAndDeviceContexts) {
  // A drawing object owns its handle; FromHandle finds it; old selections come back as wrappers.
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 32, nullptr));
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  ASSERT_NE(oldBitmap, nullptr);
  EXPECT_NE(oldBitmap->m_hObject, bitmap.m_hObject);
  EXPECT_EQ(CBitmap::FromHandle(bitmap), &bitmap);
  EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);

  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CPen* oldPen = dc.SelectObject(&pen);
  ASSERT_NE(oldPen, nullptr);
  EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
  EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(GetStockObject(BLACK_PEN))), oldPen);  // one temporary per handle

  dc.FillSolidRect(0, 0, 8, 8, RGB(10, 20, 30));
  EXPECT_EQ(dc.GetBkColor(), RGB(10, 20, 30));  // FillSolidRect leaves the colour as the background
  dc.MoveTo(1, 1);
  dc.LineTo(5, 1);
  EXPECT_EQ(dc.GetPixel(4, 1), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(5, 1), RGB(10, 20, 30));  // the end point is not drawn
  dc.Draw3dRect(CRect(2, 2, 6, 6), RGB(255, 255, 255), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(10, 20, 30));

  // An image list made from a bitmap with a transparent colour draws only the other pixels.
  CImageList images;
  ASSERT_TRUE(images.Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1));
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(8, 4, 1, 32, nullptr));
  {
    CDC src;
    src.CreateCompatibleDC(nullptr);
    CBitmap* old = src.SelectObject(&strip);
    src.FillSolidRect(0, 0, 8, 4, RGB(255, 0, 255));
    src.FillSolidRect(5, 1, 2, 2, RGB(0, 128, 0));
    src.SelectObject(old);
  }
  EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(images.GetImageCount(), 2);
  EXPECT_EQ(CImageList::FromHandle(images), &images);
  dc.FillSolidRect(0, 0, 8, 8, RGB(1, 2, 3));
  EXPECT_TRUE(images.Draw(&dc, 1, CPoint(2, 2), ILD_TRANSPARENT));
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 128, 0));
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(1, 2, 3));

  dc.SelectObject(oldPen);
  dc.SelectObject(oldBitmap);
  HGDIOBJ penHandle = pen.m_hObject;
  EXPECT_TRUE(pen.DeleteObject());
  EXPECT_EQ(pen.m_hObject, nullptr);
  EXPECT_EQ(GetObjectType(penHandle), 0u);  // gone
  AfxUnlockTempMaps(TRUE);
}

}  // namespace
