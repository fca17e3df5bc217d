// Pictures of the maintenance windows as the headless screen draws them: each shows its
// controls' texts where its template puts them.
#include <gtest/gtest.h>

#include <string>

#include "DatastoreTestUtil.h"
#include "MaintTestUtil.h"
#include "core/securities/StockKey.h"
#include "datastore/dialogs/DataOutput.h"
#include "datastore/dialogs/DlgDataMaintain.h"
#include "datastore/dialogs/DlgFinanceExRight.h"
#include "core/tables/KLineRecord.h"
#include "datastore/res/DataMaintainIds.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/gdi/ImageApi.h"
#include "platform/win/Paint.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

namespace {

// Whether the saved picture of a dialog has the window's size and dark (text) pixels inside
// the given control, in window coordinates.
void ExpectTextIn(HWND dialog, int id, const std::string& file) {
  const std::string path = TestHome() + "/" + file;
  // The ASSERT macros return from this helper only, so after a failed save or load the calling
  // test still goes on to its next window.
  ASSERT_TRUE(QSaveWindowImage(dialog, path.c_str())) << file;
  HBITMAP picture = QLoadImageFile(path.c_str());
  ASSERT_NE(picture, nullptr) << file;
  BITMAP info{};
  GetObject(picture, sizeof info, &info);
  RECT window, control;
  GetWindowRect(dialog, &window);
  GetWindowRect(GetDlgItem(dialog, id), &control);
  EXPECT_EQ(info.bmWidth, window.right - window.left) << file;
  EXPECT_EQ(info.bmHeight, window.bottom - window.top) << file;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  int dark = 0;
  // Both rectangles are in screen coordinates. The loop walks the control there and subtracts the
  // window's corner for each pixel, because pixel 0,0 of the picture is the window's top left
  // corner.
  for (int y = control.top; y < control.bottom; ++y)
    for (int x = control.left; x < control.right; ++x) {
      const COLORREF c = GetPixel(dc, x - window.left, y - window.top);
      if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
    }
  // The bitmap has to leave the device context before it is deleted, since GDI does not delete a
  // bitmap that is still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  EXPECT_GT(dark, 10) << file << ": no text drawn in control " << id;
}

// A chart with no security and no records, so that the maintenance window can open without a real
// one. The key is a member because GetHolderKey returns a reference, which has to outlive the
// call.
class NoChart : public CMaintainChart {
 public:
  StockKey key{};
  BOOL HasHolder() const override { return FALSE; }
  const StockKey& GetHolderKey() const override { return key; }
  // The comma expression sets the count to 0 and then yields the null pointer.
  const KLineRecord* GetDisplayed(int& n) const override { return n = 0, nullptr; }
  const KLineRecord* GetValid(int& n) const override { return n = 0, nullptr; }
  int GetPeriod() const override { return 6; }
  int GetCursorIndex() const override { return 0; }
  void TakeRecords(const KLineRecord*, int) override {}
  void SetSecurity(StockRecord*) override {}
  void SetRangeMarkers(int, int) override {}
};

TEST(DialogPicture, TheWindowsShowTheirControls) {
  MainFrameFixture main;
  NoChart chart;
  CDlgDataMaintain* maintain = nullptr;
  // The result of new is dropped: the test reaches the window through maintain, which the
  // constructor has to fill, as the next line checks.
  new CDlgDataMaintain(&chart, nullptr, &maintain);
  ASSERT_NE(maintain, nullptr);
  PumpUntilIdle();
  ExpectTextIn(maintain->m_hWnd, IDC_MAINTAIN_UPLOAD, "maintain.png");
  maintain->DestroyWindow();

  StockKey key{};
  key.Set(0x1101, "600000");
  CDlgFinanceExRight* exRight = nullptr;
  exRight = new CDlgFinanceExRight(nullptr, 0, &key, &exRight);
  ASSERT_TRUE(exRight->CreateModeless());
  PumpUntilIdle();
  ExpectTextIn(exRight->m_hWnd, IDC_EXRIGHT_IMPORT, "exright.png");
  exRight->DestroyWindow();
  EXPECT_EQ(exRight, nullptr);

  ScriptedOwner owner({[&](HWND d) {
    // The picture is taken inside the step, while DoModal is running and the window exists. The
    // cancel is posted, so it is handled after the step has returned.
    ExpectTextIn(d, IDC_OUTPUT_BROWSE, "output.png");
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  }});
  CDataOutput output(CWnd::FromHandle(owner.hwnd()), 7);
  EXPECT_EQ(output.DoModal(), IDCANCEL);
  PumpUntilIdle();
}

}  // namespace
