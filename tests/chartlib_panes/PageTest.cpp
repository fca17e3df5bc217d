// A page built from the pane objects, driven headless: the mouse reaches the bar between
// two figures through the page, the drag resizes both figures and their value mapping
// follows, and a figure is shown maximised and restored.
#include "chartlib/panes/CutBase.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "PanesTestUtil.h"

using namespace panestest;

namespace {

TEST(PageTest, DraggingTheBarResizesTheFiguresAndTheirMapping) {
  RecordingView view;
  CCutBase page(CRect(0, 0, 300, 250), 0, nullptr);
  auto* top = new CKPMinuteFigure(CRect(0, 0, 300, 100));
  auto* bottom = new CKPMinuteFigure(CRect(0, 106, 300, 250));
  auto* bar = new CDrawPaneSplitter(CRect(0, 101, 300, 105), &view, &page);
  page.AddFigureObject(top);
  page.AddFigureObject(bottom);
  page.AddOwnObject(bar);
  bar->AddFirstLinkEx(top->GetId());
  bar->AddSecondLinkEx(bottom->GetId());
  page.AttachToView(&view, 1);
  for (CKPMinuteFigure* f : {top, bottom}) {
    CRect rc;
    f->GetRect(&rc);
    f->SetRect(&rc, &view);
    f->SetValueRange(20, 10);
  }
  EXPECT_EQ(100, top->ValueToPoint(0, 10).y);

  HWND hwnd = view.GetSafeHwnd();
  ::PostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 62));
  ::PostMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 62));
  EXPECT_EQ(1, page.OnLButtonDown(MK_LBUTTON, 150, 103, 0));  // routed to the bar
  CRect rc;
  top->GetRect(&rc);
  EXPECT_EQ(CRect(0, 0, 300, 59), rc);
  bottom->GetRect(&rc);
  EXPECT_EQ(CRect(0, 65, 300, 250), rc);
  EXPECT_EQ(59, top->ValueToPoint(0, 10).y);
  EXPECT_EQ(65, bottom->ValueToPoint(0, 20).y);
  EXPECT_EQ(0, page.OnLButtonDown(MK_LBUTTON, 150, 20, 0));  // figures take no presses

  page.ToggleMaximise(bottom);
  EXPECT_EQ(1, page.LayoutMaximised(CRect(0, 0, 300, 250), &view));
  bottom->GetRect(&rc);
  EXPECT_EQ(CRect(0, 0, 300, 250), rc);
  EXPECT_EQ(0, top->IsVisible());
  EXPECT_EQ(0, page.OnLButtonDown(MK_LBUTTON, 150, 63, 0));  // the bar is hidden
  page.ToggleMaximise(nullptr);
  EXPECT_EQ(1, top->IsVisible());
  EXPECT_EQ(1, bar->IsVisible());
  Drain();
}

}  // namespace
