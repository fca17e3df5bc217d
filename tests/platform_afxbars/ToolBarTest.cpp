// The tool bar in a frame: buttons from a tool bar resource, their styles, idle updates,
// its size docked along a side or up one, and a click that reaches the frame's command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "platform/platform.h"
#include "platform/afx/frames/DockBar.h"
#include "platform/afx/frames/DockState.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/frames/StatusBar.h"
#include "platform/afx/frames/ToolBar.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

constexpr UINT IDR_TOOLS = 400, IDR_SHORT = 401;
constexpr UINT ID_GO = 0x8001, ID_STOP = 0x8002, ID_MARK = 0x8003;

// A frame that handles ID_GO and ID_STOP and updates them as a test asks; ID_MARK has
// neither a handler nor an update.
class CToolsFrame : public CFrameWnd {
 public:
  std::map<UINT, std::function<void(CCmdUI*)>> updates;
  std::vector<UINT> commands;
  std::vector<int> dropDowns;  // iItem of each TBN_DROPDOWN

 protected:
  afx_msg void OnDropDown(NMHDR* pNMHDR, LRESULT* pResult) {
    dropDowns.push_back(reinterpret_cast<NMTOOLBAR*>(pNMHDR)->iItem);
    *pResult = TBDDRET_DEFAULT;
  }
  afx_msg void OnGo() { commands.push_back(ID_GO); }
  afx_msg void OnStop() { commands.push_back(ID_STOP); }
  afx_msg void OnUpdateTool(CCmdUI* pCmdUI) {
    if (auto it = updates.find(pCmdUI->m_nID); it != updates.end() && it->second) it->second(pCmdUI);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolsFrame, CFrameWnd)
  ON_COMMAND(ID_GO, OnGo)
  ON_COMMAND(ID_STOP, OnStop)
  ON_UPDATE_COMMAND_UI(ID_GO, OnUpdateTool)
  ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateTool)
  ON_NOTIFY(TBN_DROPDOWN, AFX_IDW_TOOLBAR, OnDropDown)
END_MESSAGE_MAP()

class ToolBar : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CToolsFrame;  // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 60, 680, 460)));
    hframe = frame->m_hWnd;
    frame->EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(bar.Create(frame));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TOOLS));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar);
    frame->RecalcLayout();
    PumpUntilIdle();
  }
  void TearDown() override {
    if (::IsWindow(hframe)) frame->DestroyWindow();
    PumpUntilIdle();
  }
  void IdleUpdate() { bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0); }

  CToolsFrame* frame = nullptr;
  HWND hframe = nullptr;
  CToolBar bar;
};

TEST_F(ToolBar, LoadsItsButtonsAndImagesFromTheResource) {
  EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_TOOLBAR);
  ASSERT_EQ(bar.GetCount(), 4);
  struct Case {
    UINT nID;
    UINT nStyle;
    int iImage;
  } cases[] = {
      {ID_GO, TBBS_BUTTON, 0},
      {ID_STOP, TBBS_BUTTON, 1},
      {0, TBBS_SEPARATOR, 8},  // a separator's "image" is its width
      {ID_MARK, TBBS_BUTTON, 2},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    UINT nID = 99, nStyle = 99;
    int iImage = -5;
    bar.GetButtonInfo(i, nID, nStyle, iImage);
    EXPECT_EQ(nID, cases[i].nID);
    EXPECT_EQ(nStyle, cases[i].nStyle);
    EXPECT_EQ(iImage, cases[i].iImage);
    if (cases[i].nID) {
      EXPECT_EQ(bar.CommandToIndex(cases[i].nID), i);
    }
  }
  // Buttons are the images' size and 7 pixels more each way.
  EXPECT_EQ(bar.SendMessage(TB_GETBUTTONSIZE), MAKELONG(23, 22));
  auto* images = reinterpret_cast<HIMAGELIST>(bar.SendMessage(TB_GETIMAGELIST));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 3);
  CRect first, second;
  bar.GetItemRect(0, &first);
  bar.GetItemRect(1, &second);
  EXPECT_EQ(first.Size(), CSize(23, 22));
  EXPECT_EQ(second.left, first.right);
}

TEST_F(ToolBar, RefusesMissingAndShortResources) {
  CToolBar other;
  ASSERT_TRUE(other.Create(frame, WS_CHILD | CBRS_TOP, 0xE8A0));
  EXPECT_FALSE(other.LoadToolBar(0x7A11));
  EXPECT_FALSE(other.LoadToolBar(IDR_SHORT));
  EXPECT_EQ(other.GetCount(), 0);
}

TEST_F(ToolBar, ButtonStylesRoundTripThroughTheControl) {
  struct Case {
    UINT nStyle;
    BYTE fsState;  // what the control holds
  } cases[] = {
      {TBBS_BUTTON, TBSTATE_ENABLED},
      {TBBS_DISABLED, 0},
      {TBBS_CHECKBOX | TBBS_CHECKED, TBSTATE_ENABLED | TBSTATE_CHECKED},
      {TBBS_CHECKBOX | TBBS_INDETERMINATE | TBBS_DISABLED, TBSTATE_INDETERMINATE},
      {TBBS_HIDDEN, TBSTATE_ENABLED | TBSTATE_HIDDEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nStyle);
    bar.SetButtonStyle(1, c.nStyle);
    EXPECT_EQ(bar.GetButtonStyle(1), c.nStyle);
    EXPECT_EQ(bar.SendMessage(TB_GETSTATE, ID_STOP), LRESULT(c.fsState));
    EXPECT_EQ(bar.GetItemID(1), ID_STOP);
  }
  bar.SetButtonInfo(1, 0x8009, TBBS_BUTTON, 2);
  EXPECT_EQ(bar.CommandToIndex(0x8009), 1);
  EXPECT_EQ(bar.CommandToIndex(ID_STOP), -1);
}

TEST_F(ToolBar, IdleUpdatesSetTheButtonsState) {
  struct Case {
    const char* name;
    std::function<void(CCmdUI*)> update;
    UINT nStyle;  // of ID_GO after the update
  } cases[] = {
      {"enabled", [](CCmdUI* p) { p->Enable(TRUE); }, TBBS_BUTTON},
      {"disabled", [](CCmdUI* p) { p->Enable(FALSE); }, TBBS_DISABLED},
      {"checked", [](CCmdUI* p) { p->SetCheck(1); }, TBBS_CHECKBOX | TBBS_CHECKED},
      {"indeterminate", [](CCmdUI* p) { p->SetCheck(2); }, TBBS_CHECKBOX | TBBS_INDETERMINATE},
      {"handled, no update", nullptr, TBBS_BUTTON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar.SetButtonStyle(0, TBBS_BUTTON);
    frame->updates[ID_GO] = c.update;
    IdleUpdate();
    EXPECT_EQ(bar.GetButtonStyle(0), c.nStyle);
  }
  // A button whose command nobody handles is disabled.
  EXPECT_EQ(bar.GetButtonStyle(3), UINT(TBBS_DISABLED));
  EXPECT_EQ(bar.GetButtonStyle(1), UINT(TBBS_BUTTON));
}

TEST_F(ToolBar, ItsSizeFollowsTheSideItIsDockedOn) {
  const CSize horz = bar.CalcFixedLayout(FALSE, TRUE);
  const CSize vert = bar.CalcFixedLayout(FALSE, FALSE);
  // Three buttons and a separator in a row, one button wide standing up (the separator lying
  // across, as high as it is wide in a row); around them the docked bar's 3-D borders (2 a
  // side) and its own (1 at the ends, 2 above and below).
  EXPECT_EQ(bar.GetBarStyle() & (CBRS_BORDER_ANY | CBRS_BORDER_3D), DWORD(CBRS_BORDER_ANY | CBRS_BORDER_3D));
  EXPECT_EQ(horz, CSize(3 * 23 + 8 + 4 + 2, 22 + 4 + 4));
  EXPECT_EQ(vert, CSize(23 + 4 + 4, 3 * 22 + 8 + 4 + 2));
  EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cx, 32767);

  CRect rect;
  bar.GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), horz);
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
  frame->RecalcLayout();
  PumpUntilIdle();
  EXPECT_EQ(bar.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT));
  bar.GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), vert);
}

TEST_F(ToolBar, ASeparatorInAColumnLiesAcrossIt) {
  ::SetWindowLong(bar.m_hWnd, GWL_STYLE, ::GetWindowLong(bar.m_hWnd, GWL_STYLE) | TBSTYLE_FLAT);
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
  frame->RecalcLayout();
  bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  PumpUntilIdle();
  CRect above, sep, below;
  bar.GetItemRect(1, &above);
  bar.GetItemRect(2, &sep);
  bar.GetItemRect(3, &below);
  EXPECT_EQ(sep, CRect(0, above.bottom, 23, above.bottom + 8));
  EXPECT_EQ(below.TopLeft(), CPoint(0, sep.bottom));

  // An etched line across the middle, 2 pixels in from each side; the rest is the face.
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                 dark = ::GetSysColor(COLOR_BTNSHADOW);
  const int mid = sep.top + 3;
  HDC dc = ::GetDC(bar.m_hWnd);
  struct Pixel {
    int x, y;
    COLORREF clr;
  } pixels[] = {
      {2, mid, dark},      {20, mid, dark},      {11, mid + 1, light}, {11, mid - 1, face},
      {11, mid + 2, face}, {1, mid, face},       {21, mid, face},      {11, sep.top, face},
      {11, sep.bottom - 1, face},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(::GetPixel(dc, p.x, p.y), p.clr) << p.x << "," << p.y;
  ::ReleaseDC(bar.m_hWnd, dc);
}

TEST_F(ToolBar, AClickOnAButtonReachesTheFrame) {
  IdleUpdate();
  for (int i : {0, 1, 3}) {
    CRect rect;
    bar.GetItemRect(i, &rect);
    bar.ClientToScreen(&rect);
    CPoint pt = rect.CenterPoint();
    InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
    InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
    InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
    PumpUntilIdle();
  }
  // The disabled button sends nothing.
  EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_GO, ID_STOP}));
}

TEST_F(ToolBar, BordersAndGripperAreDrawnAroundTheButtons) {
  CToolBar gripped;
  ASSERT_TRUE(gripped.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_GRIPPER, 0xE8A1));
  ASSERT_TRUE(gripped.LoadToolBar(IDR_TOOLS));
  gripped.EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&gripped, AFX_IDW_DOCKBAR_BOTTOM);  // alone in its dock bar
  frame->RecalcLayout();
  gripped.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  PumpUntilIdle();
  // The buttons' area starts inside the 3-D border (2), the bar's own border and the
  // gripper (2 + 3 + 2) at the left, and the border and 2 pixels at the top.
  CRect window, client;
  gripped.GetWindowRect(&window);
  gripped.GetClientRect(&client);
  gripped.ClientToScreen(&client);
  EXPECT_EQ(client.TopLeft() - window.TopLeft(), CSize(2 + 1 + 7, 2 + 2));
  EXPECT_EQ(window.Size(), gripped.CalcFixedLayout(FALSE, TRUE));
  CRect first;
  gripped.GetItemRect(0, &first);
  EXPECT_EQ(first.TopLeft(), CPoint(0, 0));

  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                 dark = ::GetSysColor(COLOR_BTNSHADOW);
  HDC dc = ::GetWindowDC(gripped.m_hWnd);
  struct Pixel {
    int x, y;
    COLORREF clr;
  } pixels[] = {
      {4, 10, light}, {5, 10, face}, {6, 10, dark},  // the gripper: raised, 3 wide
      {4, 4, light}, {4, window.Height() - 5, dark},  // from the top border to the bottom one
      {8, 10, face},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(::GetPixel(dc, p.x, p.y), p.clr) << p.x << "," << p.y;
  ::ReleaseDC(gripped.m_hWnd, dc);
}

TEST_F(ToolBar, ButtonTextsAreKeptThroughStyleChangesAndMakeTheButtonsTaller) {
  EXPECT_TRUE(bar.SetButtonText(0, "\xbf\xaa\xca\xbc"));  // 开始
  EXPECT_EQ(bar.GetButtonText(0), CString("\xbf\xaa\xca\xbc"));
  CString text;
  bar.GetButtonText(1, text);
  EXPECT_EQ(text, CString(""));
  EXPECT_FALSE(bar.SetButtonText(9, "x"));
  EXPECT_FALSE(bar.SetButtonText(-1, "x"));
  EXPECT_EQ(bar.GetButtonText(9), CString(""));

  CRect rect;
  bar.GetItemRect(1, &rect);
  EXPECT_GT(rect.Height(), 22) << "room for the text under the images";
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE).cy, rect.Height() + 4 + 4);
  // Styles and ids change without losing the text.
  bar.SetButtonStyle(0, TBBS_CHECKBOX | TBBS_CHECKED);
  bar.SetButtonInfo(0, 0x8009, TBBS_BUTTON, 1);
  EXPECT_EQ(bar.GetButtonText(0), CString("\xbf\xaa\xca\xbc"));
  // An empty text takes it away and the buttons shrink back.
  EXPECT_TRUE(bar.SetButtonText(0, ""));
  EXPECT_EQ(bar.GetButtonText(0), CString(""));
  bar.GetItemRect(1, &rect);
  EXPECT_EQ(rect.Height(), 22);
}

TEST_F(ToolBar, DropDownArrowsWidenTheirButtonAndNotifyTheFrame) {
  bar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_EQ(bar.GetToolBarCtrl().GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS, DWORD(TBSTYLE_EX_DRAWDDARROWS));
  const CSize before = bar.CalcFixedLayout(FALSE, TRUE);
  bar.SetButtonStyle(0, TBBS_DROPDOWN);
  EXPECT_EQ(bar.GetButtonStyle(0), UINT(TBBS_DROPDOWN));
  CRect go, stop;
  bar.GetItemRect(0, &go);
  bar.GetItemRect(1, &stop);
  const int arrow = go.Width() - 23;
  EXPECT_GT(arrow, 0);
  EXPECT_EQ(stop.left, go.right);
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), before + CSize(arrow, 0));
  frame->RecalcLayout();
  PumpUntilIdle();
  IdleUpdate();

  // The arrow drops the menu down (TBN_DROPDOWN to the frame); the face sends the command.
  struct Click {
    int x;  // from the button's left
    size_t dropDowns, commands;
  } clicks[] = {
      {go.Width() - arrow / 2, 1, 0},
      {5, 1, 1},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.x);
    bar.GetItemRect(0, &go);
    bar.ClientToScreen(&go);
    CPoint pt(go.left + c.x, go.CenterPoint().y);
    InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
    InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
    InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
    PumpUntilIdle();
    EXPECT_EQ(frame->dropDowns.size(), c.dropDowns);
    EXPECT_EQ(frame->commands.size(), c.commands);
  }
  EXPECT_EQ(frame->dropDowns, std::vector<int>{int(ID_GO)});
  EXPECT_EQ(frame->commands, std::vector<UINT>{ID_GO});
}

TEST_F(ToolBar, AFloatingBarWrapsItsButtonsToTheWidthItIsGiven) {
  frame->FloatControlBar(&bar, CPoint(300, 300));
  PumpUntilIdle();
  ASSERT_TRUE(bar.IsFloating());
  CRect inside(0, 0, 0, 0);
  bar.CalcInsideRect(inside, TRUE);
  const CSize extra(-inside.Width(), -inside.Height());
  // A floating bar first lies in one row.
  EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH), CSize(77, 22) + extra);

  // Buttons 23, 23, a separator 8, 23; rows no wider than the width left inside the borders.
  struct Case {
    int width;  // for the buttons
    CSize size;  // of the buttons' rows
  } cases[] = {
      {200, {77, 22}},
      {77, {77, 22}},      // just fits
      {76, {54, 44}},      // the last button goes down
      {50, {46, 44}},      // the separator leads the second row
      {30, {23, 74}},      // one to a row; the separator lies across a row of its own
      {10, {23, 74}},      // never less than one button a row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(bar.CalcDynamicLayout(c.width + extra.cx, LM_HORZ | LM_COMMIT), c.size + extra);
    // The width is remembered for the next layout.
    EXPECT_EQ(bar.m_nMRUWidth, UINT(c.size.cx + extra.cx));
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH), c.size + extra);
  }
  // Sized by height: the narrowest rows that fit.
  EXPECT_EQ(bar.CalcDynamicLayout(44 + extra.cy, LM_HORZ | LM_LENGTHY), CSize(46, 44) + extra);
  EXPECT_EQ(bar.CalcDynamicLayout(22 + extra.cy, LM_HORZ | LM_LENGTHY), CSize(77, 22) + extra);
  EXPECT_EQ(bar.CalcDynamicLayout(1000, LM_HORZ | LM_LENGTHY), CSize(23, 74) + extra);
  // Docked again, it lies in one row.
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  PumpUntilIdle();
  CRect rect;
  bar.GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), bar.CalcFixedLayout(FALSE, TRUE));
  EXPECT_EQ(rect.Height(), 22 + 4 + 4);
}

TEST_F(ToolBar, AFloatingBarIsSavedInItsFloatingDockBarsRecord) {
  frame->FloatControlBar(&bar, CPoint(300, 260));
  PumpUntilIdle();
  ASSERT_TRUE(bar.IsFloating());
  CDockState state;
  frame->GetDockState(state);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    state.Serialize(ar);
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));

  // The record as the saved form lays it out, each value a 32-bit little-endian word but the
  // slot count (16 bits): id, visible, floating, horizontal, position (x, y), MRU width, no
  // dock context, then the slots: a row break, the bar, a row break.
  CRect rect;
  bar.m_pDockBar->GetWindowRect(&rect);
  std::vector<BYTE> record;
  auto put32 = [&record](DWORD v) {
    for (int i = 0; i < 4; ++i) record.push_back(BYTE(v >> (8 * i)));
  };
  for (DWORD v : {DWORD(AFX_IDW_DOCKBAR_FLOAT), 1u, 1u, 1u, DWORD(rect.left), DWORD(rect.top), 32767u, 0u}) put32(v);
  record.push_back(3);
  record.push_back(0);
  for (DWORD v : {0u, DWORD(AFX_IDW_TOOLBAR), 0u}) put32(v);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), record.begin(), record.end()), bytes.end());
  // Version 2 and this screen's size lead the archive.
  ASSERT_GE(bytes.size(), 12u);
  const DWORD head[] = {2, DWORD(::GetSystemMetrics(SM_CXSCREEN)), DWORD(::GetSystemMetrics(SM_CYSCREEN))};
  EXPECT_EQ(memcmp(bytes.data(), head, sizeof head), 0);
}

// A bar with tips and fly-by prompts above a status bar: the tips come from the second part
// of a command's string, the prompts from its first, and leaving the bar brings the idle
// prompt back.
TEST(ToolBarPrompts, TipsAndFlybyPromptsComeFromTheCommandStrings) {
  auto* frame = new CToolsFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Prompts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 60, 680, 460)));
  HWND hframe = frame->m_hWnd;
  frame->EnableDocking(CBRS_ALIGN_ANY);
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame));
  ASSERT_TRUE(status.SetIndicators(nullptr, 1));
  CToolBar bar;
  ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
  ASSERT_TRUE(bar.LoadToolBar(IDR_TOOLS));
  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&bar);
  frame->RecalcLayout();
  PumpUntilIdle();

  EXPECT_NE(bar.SendMessage(TB_GETTOOLTIPS), 0);
  // The control asks its parent, the dock bar, which passes the question to the frame.
  NMTTDISPINFO info{};
  info.hdr.hwndFrom = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS));
  info.hdr.idFrom = ID_STOP;
  info.hdr.code = TTN_NEEDTEXT;
  bar.GetParent()->SendMessage(WM_NOTIFY, ID_STOP, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_STREQ(info.lpszText, "\xcd\xa3\xd6\xb9");  // 停止

  struct Step {
    int nButton;         // -1: off the bar
    const char* prompt;  // in the message pane afterwards
  } steps[] = {
      {0, "\xbf\xaa\xca\xbc\xbc\xc6\xcb\xe3"},  // 开始计算
      {1, "\xcd\xa3\xd6\xb9\xbc\xc6\xcb\xe3"},  // 停止计算
      {-1, "\xbe\xcd\xd0\xf7"},                   // 就绪
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.nButton);
    CPoint pt;
    if (step.nButton >= 0) {
      CRect rect;
      bar.GetItemRect(step.nButton, &rect);
      bar.ClientToScreen(&rect);
      pt = rect.CenterPoint();
    } else {
      CRect rect;
      frame->GetWindowRect(&rect);
      pt = rect.CenterPoint();
    }
    InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
    PumpUntilIdle();
    EXPECT_STREQ(status.GetPaneText(0), step.prompt);
  }
  frame->DestroyWindow();
  EXPECT_FALSE(::IsWindow(hframe));
  PumpUntilIdle();
}

}  // namespace
