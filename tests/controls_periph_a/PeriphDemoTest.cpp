// The periphery controls together in one dialog: the text box, the link, the progress bar, the
// animated picture, the outlook bar and the customisable tool bar, used as a program would, and
// the dialog closed while the picture plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "CtlTestUtil.h"
#include "PixelAt.h"
#include "TestGif.h"
#include "controls/bars/CustomToolBarCtrl.h"
#include "controls/buttons/LinkStatic.h"
#include "controls/lists/RulCoolOutBarCtrl.h"
#include "controls/periphery/Text.h"
#include "controls/periphery/TextProgress.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "res/periphids.h"

namespace {

class CPeriphDemoDlg : public CDialog {
 public:
  CPeriphDemoDlg() : CDialog(IDD_PERIPH_DEMO) {}
  CText m_text;
  CLinkStatic m_link;
  CTextProgress m_progress;
  CAnimPicture m_picture;
  CRulCoolOutBarCtrl m_bar;
  CCustomToolBarCtrl m_tools;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_text.SubclassDlgItem(IDC_DEMO_TEXT, this);
    m_link.SubclassDlgItem(IDC_DEMO_LINK, this);
    m_progress.SubclassDlgItem(IDC_DEMO_PROGRESS, this);
    m_picture.SubclassDlgItem(IDC_DEMO_PICTURE, this);
    m_progress.SetRange(0, 100);
    m_bar.Create(WS_VISIBLE, CRect(4, 30, 124, 230), this, 2000, CRulCoolOutBarCtrl::fAnimation);
    for (const char* name : {"Pages", "Tools", "News"}) m_bar.AddFolder(name, 0);
    m_bar.m_nAnimationTickCount = 0;
    m_tools.m_commands = {ID_TEST_OPEN, ID_TEST_SAVE, ID_TEST_LONG};
    m_tools.CreateBar(WS_CHILD | WS_VISIBLE | CCS_TOP | TBSTYLE_TOOLTIPS | CCS_ADJUSTABLE, CRect(0, 0, 0, 0), this,
                      2001);
    m_tools.LoadToolBar(IDB_TEST_STRIP, 16, 16, 24, 22);
    return TRUE;
  }
};

COLORREF Pixel(CWnd& w, int x, int y) { return PixelAt(w.m_hWnd, x, y); }

TEST(PeriphDemoTest, TheControlsWorkTogetherInOneDialogAndCloseWhilePlaying) {
  auto* dialog = new CPeriphDemoDlg;
  ASSERT_TRUE(dialog->Create(IDD_PERIPH_DEMO, nullptr));
  dialog->ShowWindow(SW_SHOW);
  PumpUntilIdle();

  // The progress bar half filled; the tool bar has its three buttons.
  dialog->m_progress.SetPos(50);
  CRect progress;
  dialog->m_progress.GetClientRect(&progress);
  EXPECT_EQ(Pixel(dialog->m_progress, 2, progress.Height() / 2), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(dialog->m_progress, progress.right - 2, progress.Height() / 2), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(dialog->m_tools.GetButtonCount(), 3);

  // A click on the last header opens that folder, sliding.
  CRect header;
  dialog->m_bar.GetFolderRect(2, header);
  CPoint at = header.CenterPoint();
  dialog->m_bar.ClientToScreen(&at);
  InjectMouse(at.x, at.y, WM_MOUSEMOVE);
  InjectMouse(at.x, at.y, WM_LBUTTONDOWN);
  InjectMouse(at.x, at.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(dialog->m_bar.GetSelFolder(), 2);

  // The picture plays a two-frame GIF.
  std::vector<testgif::GifFrame> frames = {{0, 0, 4, 4, 1, 5, 2}, {4, 0, 4, 4, 2, 5, 1}};
  ASSERT_TRUE(testgif::LoadBytes(dialog->m_picture, testgif::MakeGif(8, 4, frames)));
  dialog->m_picture.Draw();
  bool sawRed = false, sawGreen = false;
  for (int i = 0; i < 60 && !(sawRed && sawGreen); ++i) {
    dialog->m_picture.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    sawRed |= Pixel(dialog->m_picture, 1, 1) == RGB(255, 0, 0);
    sawGreen |= Pixel(dialog->m_picture, 5, 1) == RGB(0, 160, 0);
    PumpUntilIdle(10);
    usleep(5000);
  }
  EXPECT_TRUE(sawRed && sawGreen);
  QSaveWindowImage(dialog->m_hWnd, OutputPath("controls-periph-demo.png").c_str());

  // Closing the dialog ends the picture's worker at once.
  auto start = std::chrono::steady_clock::now();
  dialog->DestroyWindow();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(dialog->m_picture.m_hThread, nullptr);
  delete dialog;
  ResetAll();
}

}  // namespace
