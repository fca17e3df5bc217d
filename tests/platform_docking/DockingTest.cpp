// Docking in a frame: the dock bars' slot arrays as bars are docked, floated, docked back,
// hidden and shown; a bar dragged with the mouse; the docking state written and read back;
// and a picture of a frame with a docked and a floating bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/afx/frames/ControlBar.h"
#include "platform/afx/frames/DialogBar.h"
#include "platform/afx/frames/DockBar.h"
#include "platform/afx/frames/DockContext.h"
#include "platform/afx/frames/DockState.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/frames/MiniFrameWnd.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// A plain bar of a fixed size (cx along its edge, cy across), filled with one colour.
class CTestBar : public CControlBar {
 public:
  CSize m_size{100, 24};
  COLORREF m_color = RGB(0, 0, 160);

  BOOL Create(CWnd* pParent, UINT nID, DWORD dwStyle, LPCSTR title) {
    m_dwStyle = dwStyle & CBRS_ALL;
    return CWnd::Create(AfxControlBarClass(), title, WS_CHILD | WS_VISIBLE | (dwStyle & ~CBRS_ALL), CRect(0, 0, 0, 0),
                        pParent, nID);
  }
  CSize CalcFixedLayout(BOOL, BOOL bHorz) override {
    // The orientation of its dock bar decides, as for a tool bar.
    return bHorz ? m_size : CSize(m_size.cy, m_size.cx);
  }
  CSize CalcDynamicLayout(int, DWORD nMode) override {
    return CalcFixedLayout(FALSE, (nMode & (LM_HORZ | LM_HORZDOCK)) != 0 && !(nMode & LM_VERTDOCK));
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override { ++m_updates; }
  void DoPaint(CDC* pDC) override {
    CControlBar::DoPaint(pDC);
    CRect rect;
    GetClientRect(&rect);
    CalcInsideRect(rect, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
    pDC->FillSolidRect(&rect, m_color);
  }
  int m_updates = 0;
};

constexpr UINT kA = 0xE880, kB = 0xE881, kC = 0xE882, kD = 0xE883;

class Docking : public ::testing::Test {
 public:  // the steps of the tables reach into the fixture
  void SetUp() override {
    frame = new CFrameWnd;  // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 740, 580)));
    hframe = frame->m_hWnd;
    frame->EnableDocking(CBRS_ALIGN_ANY);
    names = {{kA, "A"}, {kB, "B"}, {kC, "C"}, {kD, "D"}};
    for (auto [id, bar] : {std::pair{kA, &a}, {kB, &b}, {kC, &c}, {kD, &d}}) {
      ASSERT_TRUE(bar->Create(frame, id, CBRS_TOP, names[id].c_str()));
      bar->EnableDocking(CBRS_ALIGN_ANY);
    }
    a.m_color = RGB(160, 0, 0);
    c.m_color = RGB(0, 128, 0);
    frame->DockControlBar(&a);
    frame->DockControlBar(&b);
    frame->DockControlBar(&c, AFX_IDW_DOCKBAR_BOTTOM);
    frame->DockControlBar(&d, AFX_IDW_DOCKBAR_BOTTOM);
    frame->RecalcLayout();
    PumpUntilIdle();
  }
  void TearDown() override {
    if (::IsWindow(hframe)) frame->DestroyWindow();  // the frame deletes itself
    PumpUntilIdle();
  }

  // A dock bar's slots: "-" a row break, a bar's name, "(A)" the placeholder of A.
  std::string Slots(CDockBar* pDock) {
    std::string s;
    for (INT_PTR i = 0; i < pDock->m_arrBars.GetSize(); i++) {
      void* p = pDock->m_arrBars[i];
      if (!s.empty()) s += ' ';
      if (p == nullptr)
        s += '-';
      else if (CControlBar::IsPlaceHolder(p))
        s += "(" + names[(UINT)(UINT_PTR)p] + ")";
      else
        s += names[(UINT) static_cast<CControlBar*>(p)->GetDlgCtrlID()];
    }
    return s;
  }
  std::string Top() { return Slots(frame->GetDockBar(AFX_IDW_DOCKBAR_TOP)); }
  std::string Left() { return Slots(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)); }
  std::string Bottom() { return Slots(frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM)); }
  // A rectangle in a dock bar's client coordinates, as screen coordinates.
  CRect ScreenRect(UINT nDockBar, CRect r) {
    frame->GetDockBar(nDockBar)->ClientToScreen(&r);
    return r;
  }
  int Height(UINT nDockBar) {
    CRect r;
    frame->GetDockBar(nDockBar)->GetWindowRect(&r);
    return r.Height();
  }
  std::vector<BYTE> Bytes(CDockState& state);

  CFrameWnd* frame = nullptr;
  HWND hframe = nullptr;
  CTestBar a, b, c, d;
  std::map<UINT, std::string> names;
};

TEST_F(Docking, SlotArraysFollowDockFloatRedockHideAndShow) {
  struct Step {
    const char* name;
    std::function<void(Docking&)> act;
    const char* top;
    const char* left;
    const char* bottom;
  };
  const std::vector<Step> steps = {
      {"each bar in a row of its own", [](Docking&) {}, "- A - B -", "-", "- C - D -"},
      {"docked at a rectangle in A's row, after A",
       [](Docking& t) {
         CRect r = t.ScreenRect(AFX_IDW_DOCKBAR_TOP, CRect(150, 0, 250, 24));
         t.frame->DockControlBar(&t.c, AFX_IDW_DOCKBAR_TOP, &r);
       },
       "- A C - B -", "-", "- D -"},
      {"above the first row: a new first row",
       [](Docking& t) {
         CRect r = t.ScreenRect(AFX_IDW_DOCKBAR_TOP, CRect(0, -20, 100, 4));
         t.frame->DockControlBar(&t.d, AFX_IDW_DOCKBAR_TOP, &r);
       },
       "- D - A C - B -", "-", "-"},
      {"floated: a placeholder keeps its place", [](Docking& t) { t.frame->FloatControlBar(&t.a, CPoint(300, 300)); },
       "- D - (A) C - B -", "-", "-"},
      {"docked back by the double-click toggle", [](Docking& t) { t.a.m_pDockContext->ToggleDocking(); },
       "- D - A C - B -", "-", "-"},
      {"hidden bars keep their slot", [](Docking& t) { t.frame->ShowControlBar(&t.b, FALSE, FALSE); },
       "- D - A C - B -", "-", "-"},
      {"shown again", [](Docking& t) { t.frame->ShowControlBar(&t.b, TRUE, FALSE); }, "- D - A C - B -", "-", "-"},
      {"docked on the left: its row goes",
       [](Docking& t) { t.frame->DockControlBar(&t.b, AFX_IDW_DOCKBAR_LEFT); }, "- D - A C -", "- B -", "-"},
      {"the only bar of the first row leaves",
       [](Docking& t) { t.frame->DockControlBar(&t.d, AFX_IDW_DOCKBAR_LEFT); }, "- A C -", "- B - D -", "-"},
  };
  for (const Step& s : steps) {
    s.act(*this);
    frame->RecalcLayout();
    PumpUntilIdle();
    EXPECT_EQ(Top(), s.top) << s.name;
    EXPECT_EQ(Left(), s.left) << s.name;
    EXPECT_EQ(Bottom(), s.bottom) << s.name;
  }
}

// A program's own floating frame class.
class CMyFloatingFrame : public CMiniDockFrameWnd {
  DECLARE_DYNCREATE(CMyFloatingFrame)
};
IMPLEMENT_DYNCREATE(CMyFloatingFrame, CMiniDockFrameWnd)

TEST_F(Docking, FloatingFramesHoldTheirBarAndGoWhenEmpty) {
  EXPECT_EQ(frame->m_pFloatingFrameClass, RUNTIME_CLASS(CMiniDockFrameWnd));
  frame->m_pFloatingFrameClass = RUNTIME_CLASS(CMyFloatingFrame);
  frame->FloatControlBar(&a, CPoint(300, 300));
  frame->RecalcLayout();
  PumpUntilIdle();
  ASSERT_TRUE(a.IsFloating());
  CDockBar* pFloat = a.m_pDockBar;
  EXPECT_EQ(pFloat->GetDlgCtrlID(), AFX_IDW_DOCKBAR_FLOAT);
  EXPECT_EQ(Slots(pFloat), "- A -");
  EXPECT_TRUE(a.m_dwStyle & CBRS_FLOATING);
  auto* pMini = dynamic_cast<CMyFloatingFrame*>(a.GetParentFrame());
  ASSERT_NE(pMini, nullptr);
  EXPECT_TRUE(pMini->IsWindowVisible());
  CRect rect;
  pMini->GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(300, 300));
  HWND hMini = pMini->m_hWnd;

  // Floating again while alone only moves the frame.
  frame->FloatControlBar(&a, CPoint(320, 310));
  EXPECT_EQ(a.GetParentFrame()->m_hWnd, hMini);

  // Hiding the only bar hides the frame; docking it back destroys the frame.
  frame->ShowControlBar(&a, FALSE, FALSE);
  EXPECT_FALSE(::IsWindowVisible(hMini));
  frame->ShowControlBar(&a, TRUE, FALSE);
  EXPECT_TRUE(::IsWindowVisible(hMini));
  frame->DockControlBar(&a, AFX_IDW_DOCKBAR_BOTTOM);
  PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(hMini));
  EXPECT_FALSE(a.IsFloating());
  EXPECT_FALSE(a.m_dwStyle & CBRS_FLOATING);
  EXPECT_EQ(a.m_dwStyle & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_BOTTOM);
  // The top dock bar kept the placeholder of A when it floated; docking elsewhere leaves it.
  EXPECT_EQ(Top(), "- (A) - B -");
}

TEST_F(Docking, TheLayoutGivesEachRowItsHeightAndSkipsHiddenBars) {
  // Two rows of 24-pixel bars overlap by their 2-pixel borders; the edge adds 2.
  EXPECT_EQ(Height(AFX_IDW_DOCKBAR_TOP), 44);
  frame->ShowControlBar(&b, FALSE, FALSE);
  EXPECT_EQ(Height(AFX_IDW_DOCKBAR_TOP), 22);
  // A delayed show waits for the next layout.
  frame->ShowControlBar(&b, TRUE, TRUE);
  EXPECT_TRUE(b.IsVisible());
  EXPECT_FALSE(b.IsWindowVisible());
  EXPECT_EQ(b.m_nStateFlags & CControlBar::delayShow, (UINT)CControlBar::delayShow);
  frame->RecalcLayout();
  EXPECT_TRUE(b.IsWindowVisible());
  EXPECT_EQ(b.m_nStateFlags, 0u);
  EXPECT_EQ(Height(AFX_IDW_DOCKBAR_TOP), 44);
  // The bars sit at the dock bar's left edge, one row after the other.
  CRect ra, rb;
  a.GetWindowRect(&ra);
  b.GetWindowRect(&rb);
  frame->GetDockBar(AFX_IDW_DOCKBAR_TOP)->ScreenToClient(&ra);
  frame->GetDockBar(AFX_IDW_DOCKBAR_TOP)->ScreenToClient(&rb);
  EXPECT_EQ(ra, CRect(-2, -2, 98, 22));
  EXPECT_EQ(rb, CRect(-2, 20, 98, 44));
  // The frame's idle update reaches every visible bar.
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_GT(a.m_updates, 0);
}

TEST_F(Docking, ABarDraggedWithTheMouseDocksOrFloats) {
  auto drag = [&](CPoint from, CPoint to) {
    InjectMouse(from.x, from.y, WM_MOUSEMOVE);
    InjectMouse(from.x, from.y, WM_LBUTTONDOWN);
    InjectMouse((from.x + to.x) / 2, (from.y + to.y) / 2, WM_MOUSEMOVE);
    InjectMouse(to.x, to.y, WM_MOUSEMOVE);
    InjectMouse(to.x, to.y, WM_LBUTTONUP);
    PumpUntilIdle();
    frame->RecalcLayout();
    PumpUntilIdle();
  };
  // Held in its middle, B goes onto the frame's left edge.
  CRect rb;
  b.GetWindowRect(&rb);
  CRect client;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  drag(rb.CenterPoint(), CPoint(client.left + 2, client.top + 150));
  EXPECT_EQ(Left(), "- B -");
  EXPECT_EQ(Top(), "- A -");
  EXPECT_EQ(b.m_pDockContext->m_uMRUDockID, (UINT)AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(::GetCapture(), nullptr);

  // Dropped over the middle of the client area it floats there.
  CRect ra;
  a.GetWindowRect(&ra);
  drag(CPoint(ra.left + 50, ra.top + 12), CPoint(client.left + 300, client.top + 200));
  EXPECT_TRUE(a.IsFloating());
  EXPECT_EQ(Top(), "- (A) -");
  EXPECT_EQ(a.m_pDockContext->m_dwMRUFloatStyle & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_TOP);

  // Esc during the drag leaves it where it was and the screen as it was.
  b.GetWindowRect(&rb);
  InjectMouse(rb.CenterPoint().x, rb.CenterPoint().y, WM_MOUSEMOVE);
  InjectMouse(rb.CenterPoint().x, rb.CenterPoint().y, WM_LBUTTONDOWN);
  InjectMouse(client.left + 300, client.top + 100, WM_MOUSEMOVE);
  InjectKeyPress(VK_ESCAPE);
  InjectMouse(client.left + 300, client.top + 100, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(Left(), "- B -");
  EXPECT_EQ(::GetCapture(), nullptr);
}

std::vector<BYTE> Docking::Bytes(CDockState& state) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    state.Serialize(ar);
  }
  std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(out.data(), static_cast<UINT>(out.size()));
  return out;
}

TEST_F(Docking, DockStateRoundTripRestoresTheSameLayoutByteForByte) {
  CRect r = ScreenRect(AFX_IDW_DOCKBAR_TOP, CRect(150, 0, 250, 24));
  frame->DockControlBar(&c, AFX_IDW_DOCKBAR_TOP, &r);
  frame->DockControlBar(&d, AFX_IDW_DOCKBAR_RIGHT);
  frame->FloatControlBar(&a, CPoint(500, 400));
  frame->ShowControlBar(&b, FALSE, FALSE);
  frame->RecalcLayout();
  PumpUntilIdle();
  CDockState saved;
  frame->GetDockState(saved);
  const std::vector<BYTE> bytes = Bytes(saved);

  // The record of the top dock bar: the saved slots with A's placeholder.
  bool sawTop = false;
  for (INT_PTR i = 0; i < saved.m_arrBarInfo.GetSize(); i++) {
    auto* info = static_cast<CControlBarInfo*>(saved.m_arrBarInfo[i]);
    if (info->m_nBarID != AFX_IDW_DOCKBAR_TOP) continue;
    sawTop = true;
    std::vector<UINT> ids;
    for (INT_PTR k = 0; k < info->m_arrBarID.GetSize(); k++) ids.push_back((UINT)(UINT_PTR)info->m_arrBarID[k]);
    EXPECT_EQ(ids, (std::vector<UINT>{0, kA | AFX_DOCKSTATE_PLACEHOLDER, kC, 0, kB, 0}));
  }
  EXPECT_TRUE(sawTop);

  // A second frame with the same bars in their first places takes the state.
  TearDown();
  SetUp();
  CDockState loaded;
  {
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  }
  frame->SetDockState(loaded);
  frame->RecalcLayout();
  PumpUntilIdle();
  EXPECT_EQ(Top(), "- (A) C - B -");
  EXPECT_EQ(Bottom(), "-");
  EXPECT_TRUE(a.IsFloating());
  EXPECT_FALSE(b.IsWindowVisible());
  EXPECT_EQ(Slots(frame->GetDockBar(AFX_IDW_DOCKBAR_RIGHT)), "- D -");
  CDockState again;
  frame->GetDockState(again);
  EXPECT_EQ(Bytes(again), bytes);
}

TEST_F(Docking, BarStateSavedToTheProfileComesBackInANewFrame) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("quelbo_barstate_" + std::to_string(getpid()));
  fs::create_directories(dir);
  CWinApp* app = AfxGetApp();
  std::unique_ptr<CWinApp> own;
  if (app == nullptr) {
    own = std::make_unique<CWinApp>("BarState");
    app = own.get();
  }
  LPCSTR oldProfile = app->m_pszProfileName;
  app->m_pszProfileName = strdup((dir / "bars.ini").c_str());

  frame->DockControlBar(&c, AFX_IDW_DOCKBAR_LEFT);
  frame->FloatControlBar(&d, CPoint(420, 330));
  frame->ShowControlBar(&b, FALSE, FALSE);
  frame->RecalcLayout();
  CDockState before;
  frame->GetDockState(before);
  frame->SaveBarState("Layout");

  TearDown();
  SetUp();
  frame->LoadBarState("Layout");
  frame->RecalcLayout();
  PumpUntilIdle();
  EXPECT_EQ(Left(), "- C -");
  EXPECT_EQ(Bottom(), "- (D) -");
  EXPECT_TRUE(d.IsFloating());
  EXPECT_FALSE(b.IsWindowVisible());
  CDockState after;
  frame->GetDockState(after);
  EXPECT_EQ(Bytes(after), Bytes(before));

  free(const_cast<char*>(app->m_pszProfileName));
  app->m_pszProfileName = oldProfile;
  fs::remove_all(dir);
}

TEST_F(Docking, AStateNamingBarsTheFrameLacksIsAppliedToTheRest) {
  CDockState state;
  frame->GetDockState(state);
  auto* ghost = new CControlBarInfo;
  ghost->m_nBarID = 0xE8F0;  // no such bar
  ghost->m_bVisible = TRUE;
  state.m_arrBarInfo.Add(ghost);
  auto* top = static_cast<CControlBarInfo*>(state.m_arrBarInfo[0]);
  top->m_arrBarID.Add(reinterpret_cast<void*>(UINT_PTR(0xE8F0)));
  top->m_arrBarID.Add(nullptr);
  frame->SetDockState(state);
  frame->RecalcLayout();
  EXPECT_EQ(Top(), "- A - B -");
}

TEST_F(Docking, PictureOfADockedAndAFloatingBar) {
  CRect r = ScreenRect(AFX_IDW_DOCKBAR_TOP, CRect(150, 0, 250, 24));
  frame->DockControlBar(&c, AFX_IDW_DOCKBAR_TOP, &r);
  d.m_size = CSize(160, 40);
  frame->FloatControlBar(&d, CPoint(400, 380));
  frame->DockControlBar(&b, AFX_IDW_DOCKBAR_LEFT);
  frame->RecalcLayout();
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  PumpUntilIdle();
  std::string path = std::string(QUELBO_BINARY_DIR) + "/test-output";
  std::filesystem::create_directories(path);
  path += "/docking.png";
  ASSERT_TRUE(QSaveWindowImage(nullptr, path.c_str()));
  // The docked red bar A shows at the top of the frame's client area.
  CRect ra;
  a.GetWindowRect(&ra);
  HDC dc = ::GetDC(a.m_hWnd);
  EXPECT_EQ(::GetPixel(dc, 50, ra.Height() / 2), RGB(160, 0, 0));
  ::ReleaseDC(a.m_hWnd, dc);
}

}  // namespace

namespace {

constexpr UINT kToolsBar = 300, kGo = 301, kStop = 302;  // as in res/docking.rc

// A frame that handles one of the dialog bar's two buttons.
class CToolsFrame : public CFrameWnd {
 public:
  int m_go = 0;

 protected:
  afx_msg void OnGo() { ++m_go; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolsFrame, CFrameWnd)
  ON_COMMAND(kGo, OnGo)
END_MESSAGE_MAP()

TEST(DialogBar, TakesItsTemplateSizeAlongItsEdgeAndUpdatesItsControls) {
  auto* frame = new CToolsFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 400)));
  HWND hFrame = frame->m_hWnd;
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(frame, kToolsBar, CBRS_LEFT, AFX_IDW_DIALOGBAR));
  EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_DIALOGBAR);
  EXPECT_EQ(frame->GetControlBar(AFX_IDW_DIALOGBAR), &bar);
  EXPECT_GT(bar.m_sizeDefault.cx, 0);
  frame->RecalcLayout();
  PumpUntilIdle();
  // Along the left edge: the template's width, the whole height of the client area.
  CRect rect, client;
  bar.GetWindowRect(&rect);
  frame->GetClientRect(&client);
  EXPECT_EQ(rect.Width(), bar.m_sizeDefault.cx);
  EXPECT_EQ(rect.Height(), client.Height());
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, FALSE), bar.m_sizeDefault);
  EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE), CSize(32767, bar.m_sizeDefault.cy));

  // The idle update greys the button nobody handles and keeps the other.
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, kGo)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, kStop)));
  // Its buttons reach the frame's command handlers.
  ::SendMessage(::GetDlgItem(bar.m_hWnd, kGo), BM_CLICK, 0, 0);
  PumpUntilIdle();
  EXPECT_EQ(frame->m_go, 1);

  CDialogBar missing;
  EXPECT_FALSE(missing.Create(frame, 999, CBRS_TOP, AFX_IDW_DIALOGBAR + 1));
  frame->DestroyWindow();
  PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(hFrame));
}

}  // namespace
