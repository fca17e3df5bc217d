// The saved bar layout: the bytes written for constructed frames, the records of inner rings and
// containers, refused streams, the frame's placement, and a layout rebuilt in a new frame.
#include <cstring>

#include "DockingFixture.h"
#include "tests/core/StoredBytes.h"
#include "toolkit/bars/docking/TkBarPlacement.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkDynControlBar.h"
#include "toolkit/bars/docking/TkFrameBarState.h"

namespace {

using Bytes = std::vector<BYTE>;

// Save and Load pass a frame's state through an archive over memory, so a test can compare the
// bytes, patch them or feed them to another frame. Describe turns the docking arrangement into
// text, so two frames can be compared without comparing pointers.
class SavedLayoutTest : public DockingTest {
 protected:
  // The inner scope closes the archive before Contents reads the file. CArchive buffers its output
  // and flushes it on destruction, so without the scope the tail of the stream would be missing.
  Bytes Save(CFrameWnd* pFrame) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      SerializeFrameBarState(ar, pFrame);
    }
    return Contents(file);
  }
  static Bytes Contents(CMemFile& file) {
    Bytes out(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
  }
  // The bytes are taken by value because CMemFile attaches to the buffer it is given instead of
  // copying it; the parameter outlives both the file and the archive. Whatever the load throws
  // reaches the caller.
  void Load(CFrameWnd* pFrame, Bytes bytes, WINDOWPLACEMENT* pPlacement = nullptr) {
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    SerializeFrameBarState(ar, pFrame, pPlacement);
  }
  // Every dock bar of the frame (rings included) and every floating bar, as text.
  std::string Describe(CFrameWnd* pFrame) {
    std::string s;
    // The sides are visited in a fixed order and each chain is followed from the frame's dock bar
    // inwards, so a bar that changes ring changes the text even if its side stays the same.
    for (UINT nID : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
      for (CTkDockBar* p = static_cast<CTkDockBar*>(TkFindDockBar(pFrame, nID)); p; p = p->m_pInnerRing)
        s += Slots(p) + " ";
    for (CTkControlBar* bar : bars) {
      if (bar->GetDockingFrame() != pFrame || !bar->IsFloating()) continue;
      char text[32];
      // A floating bar contributes its id alone; its position takes no part in the comparison.
      snprintf(text, sizeof text, "float %x ", bar->GetDlgCtrlID());
      s += text;
    }
    return s;
  }
  // Writes the low byte first: 0x02020201 becomes 01 02 02 02.
  static void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(BYTE(v >> (8 * i)));
  }
  // CArchive puts a single length byte before a CString shorter than 255 characters, and this
  // copies that form, so it suits short strings only.
  static void PutString(Bytes& b, const std::string& s) {
    b.push_back(BYTE(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
};

// A tool bar that keeps a dock record.
class CRecordBar : public CTkControlBar {
 public:
  CRecordBar() { m_nBarFlags |= barFixedSize; }
  // Returns a pointer into the bar itself, so it is good for as long as the bar lives.
  void* GetDockRecord() const override { return const_cast<CTkDockRecord*>(&record); }
  // Copies the whole record out, so the caller's buffer need not outlive the call. The pointer
  // must lead to a complete CTkDockRecord and must not be null.
  void SetDockRecord(void* p) override { record = *static_cast<CTkDockRecord*>(p); }
  CTkDockRecord record;
};

}  // namespace

// The stream is checked in three parts: the head against bytes built by hand, the framework's dock
// state by letting CDockState read it, and the rest against hand-built bytes again.
TEST_F(SavedLayoutTest, AFrameWithOnlyToolBarsWritesNoPlacementRecords) {
  CRecordBar* a = Docked<CRecordBar>(0x7600, AFX_IDW_DOCKBAR_TOP, true);
  CRecordBar* b = Docked<CRecordBar>(0x7601, AFX_IDW_DOCKBAR_LEFT, true);
  a->record = {3, {1, 2, 3, 4}, 5, 6, 7};
  b->m_sizeFloating = CSize(77, 88);
  const Bytes bytes = Save(frame);

  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(frame->m_hWnd, &wp);
  Bytes head;
  PutString(head, "Toolkit (v. 2.2.2.1) control bar state");
  // The second of these six values is the short version, the one that the refusal test below
  // patches.
  for (uint32_t v : {0x02020201u, 0x202u, 0u, 0u, 0u, 0u}) PutU32(head, v);
  char text[128];
  snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", int(wp.rcNormalPosition.left), int(wp.rcNormalPosition.top),
           int(wp.rcNormalPosition.right), int(wp.rcNormalPosition.bottom), int(wp.showCmd), int(wp.flags));
  PutString(head, text);
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(head.size())), head);

  // After the framework's dock state: two size records (72 bytes with a dock record, 40
  // without) and no placement record.
  CMemFile file(const_cast<BYTE*>(bytes.data()) + head.size(), UINT(bytes.size() - head.size()));
  CArchive ar(&file, CArchive::load);
  // CDockState consumes its own part of the stream, which leaves the archive at the first toolkit
  // record.
  CDockState state;
  state.Serialize(ar);
  EXPECT_EQ(state.m_arrBarInfo.GetSize(), 6);  // the four frame dock bars and the two tool bars
  Bytes rest;
  // Reads on from the archive, not from the file, because the archive has already buffered ahead.
  // Read returns a short count at the end, where the extraction operators would throw.
  for (BYTE c; ar.Read(&c, 1) == 1;) rest.push_back(c);
  Bytes expected;
  PutU32(expected, 2);
  // One record is 2 bytes, a 4-byte id, eight 4-byte numbers and 2 more bytes, 40 in all. The dock
  // record adds 32, which makes 72.
  auto sizeRecord = [&](CTkControlBar* bar, const CTkDockRecord* pRecord) {
    expected.push_back(0), expected.push_back(0);  // docked
    PutU32(expected, UINT(bar->GetDlgCtrlID()));
    for (int v : {int(bar->m_ptFloatPosition.x), int(bar->m_ptFloatPosition.y), int(bar->m_sizeHorzDocked.cx),
                  int(bar->m_sizeHorzDocked.cy), int(bar->m_sizeVertDocked.cx), int(bar->m_sizeVertDocked.cy),
                  int(bar->m_sizeFloating.cx), int(bar->m_sizeFloating.cy)})
      PutU32(expected, uint32_t(v));
    // The low byte is 1 when no dock record follows and 0 when one does.
    expected.push_back(pRecord ? 0 : 1), expected.push_back(0);
    if (pRecord) {
      const BYTE* p = reinterpret_cast<const BYTE*>(pRecord);
      expected.insert(expected.end(), p, p + sizeof *pRecord);
    }
  };
  sizeRecord(a, &a->record);
  sizeRecord(b, b->record.IsEmpty() ? nullptr : &b->record);
  // The count of placement records, written even when it is zero.
  PutU32(expected, 0);
  EXPECT_EQ(rest, expected);

}

TEST_F(SavedLayoutTest, AFloatingContainerWithTwoRowsWritesOneTreeOfPlacements) {
  CTkControlBar* x = Docked(0x7610, AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* y = Docked(0x7611, AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* z = Docked(0x7612, AFX_IDW_DOCKBAR_TOP);
  x->FloatAt(300, 250, CBRS_ALIGN_TOP);
  // Docking y to the left of x puts a container around both, and x's dock bar becomes that
  // container. The cast below relies on this having succeeded.
  ASSERT_TRUE(x->DockIntoDynamicBar(y, AFX_IDW_DOCKBAR_LEFT));
  auto* inner = static_cast<CTkDockDynBar*>(x->m_pDockBar);
  inner->DockControlBar(z);  // a second row
  ASSERT_EQ(Slots(inner), "|7611 7610|7612|");
  Layout();
  CTkFrameBarState state(frame);
  state.Capture();
  ASSERT_EQ(state.m_placements.size(), 1u);
  const CTkBarPlacement* p = state.m_placements[0];
  EXPECT_EQ(p->m_nFlags & 0x2F, 0x22u);  // a container in its own floating frame
  ASSERT_EQ(p->m_children.size(), 3u);
  // Bit 0x40 is set on 7612 alone, the child that opens the second row. The first child opens a
  // row too but does not carry it.
  const uint32_t expected[3][2] = {{0x7611, 0x81}, {0x7610, 0x81}, {0x7612, 0xC1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p->m_children[i]->m_nBarID, expected[i][0]);
    EXPECT_EQ(p->m_children[i]->m_nFlags & 0xEF, expected[i][1]) << i;
  }
  // The records read back as written.
  CTkFrameBarState back(frame);
  LoadFrom(back, Stored(state));
  ASSERT_EQ(back.m_placements.size(), 1u);
  ASSERT_EQ(back.m_placements[0]->m_children.size(), 3u);
  // Compares the whole flag word, including the 0x10 bit that the mask above leaves out.
  EXPECT_EQ(back.m_placements[0]->m_children[2]->m_nFlags, p->m_children[2]->m_nFlags);
  EXPECT_EQ(back.m_placements[0]->m_rcFloatingFrame, p->m_rcFloatingFrame);
}

TEST_F(SavedLayoutTest, AStreamWithAnotherShortVersionOrABadPlacementIsRefused) {
  Docked(0x7620, AFX_IDW_DOCKBAR_TOP);
  const Bytes good = Save(frame);
  // One length byte, 38 characters and the 4-byte version come first, so the short version starts
  // at offset 43.
  const size_t nShortVersion = 1 + strlen("Toolkit (v. 2.2.2.1) control bar state") + 4;
  Bytes wrong = good;
  // Changes the low byte alone, turning 0x0202 into 0x0203. The stream keeps its length, so the
  // refusal cannot come from running out of data.
  wrong[nShortVersion] = 0x03;
  try {
    Load(frame, wrong);
    ADD_FAILURE() << "loaded";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::genericException);
    // MFC exceptions caught by pointer have to be released with Delete by whoever handles them.
    e->Delete();
  }
  Bytes badText = good;
  // The short version and the four zeros after it take 20 bytes, so the text's length byte is at
  // 63 and its first character at 64.
  badText[nShortVersion + 4 * 5 + 1] = 'x';  // the placement text's first number
  try {
    Load(frame, badText);
    ADD_FAILURE() << "loaded";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::genericException);
    e->Delete();
  }
}

TEST_F(SavedLayoutTest, LoadingWithAPlacementMovesTheFrameToTheSavedPlace) {
  Docked(0x7630, AFX_IDW_DOCKBAR_TOP);
  TkMonitorArea area;
  GetMonitorAreaFromRect(area, CRect(50, 60, 650, 560));
  struct Case {
    UINT showCmd;
    CRect expected;
  } cases[] = {{SW_SHOWMAXIMIZED, area.rcWork}, {SW_SHOWNORMAL, CRect(50, 60, 650, 560)}};
  for (const Case& c : cases) {
    CTkFrameBarState state(frame);
    state.Capture();
    state.m_placement.rcNormalPosition = RECT{50, 60, 650, 560};
    state.m_placement.showCmd = c.showCmd;
    const Bytes bytes = Stored(state);
    // Moves the frame away first, so that a match afterwards can only come from the load.
    frame->SetWindowPos(nullptr, 10, 10, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    WINDOWPLACEMENT wp{};
    Load(frame, bytes, &wp);
    EXPECT_EQ(WindowRect(frame), c.expected) << c.showCmd;
    EXPECT_EQ(wp.showCmd, c.showCmd);
    // Without a placement the frame stays where it is.
    frame->SetWindowPos(nullptr, 10, 10, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    Load(frame, bytes);
    EXPECT_EQ(WindowRect(frame), CRect(10, 10, 710, 510));
  }
}

TEST_F(SavedLayoutTest, ASavedLayoutRebuildsTheSameLayoutInANewFrame) {
  // Bars in the frame dock bars, in an inner ring, floating, and in a docked container.
  auto build = [&](bool bArrange) {
    CTkControlBar* a = Docked(0x7640, AFX_IDW_DOCKBAR_TOP);
    CTkControlBar* b = Docked(0x7641, AFX_IDW_DOCKBAR_TOP);
    CTkControlBar* c = Docked(0x7642, AFX_IDW_DOCKBAR_TOP);
    CTkControlBar* d = Docked(0x7643, AFX_IDW_DOCKBAR_TOP);
    CTkControlBar* e = Docked(0x7644, AFX_IDW_DOCKBAR_TOP);
    // The tool bar carries the floating dock bar's id, as two of the program's tool bars do.
    CRecordBar* tool = Docked<CRecordBar>(AFX_IDW_DOCKBAR_FLOAT, AFX_IDW_DOCKBAR_TOP, true);
    if (!bArrange) return;
    a->m_sizeHorzDocked.cy = 120;
    b->DockInto(AFX_IDW_DOCKBAR_LEFT, 1);
    c->FloatAt(400, 300, CBRS_ALIGN_TOP);
    d->DockInto(AFX_IDW_DOCKBAR_RIGHT, 0);
    d->DockIntoDynamicBar(e, AFX_IDW_DOCKBAR_TOP);
    tool->record = {1, {0, 0, 80, 26}, 80, 0, 0};
    Layout();
  };
  build(true);
  const std::string before = Describe(frame);
  const Bytes bytes = Save(frame);
  // The text, the bytes and this size are copies, so they stay usable after Reset, unlike the bar
  // pointers.
  const CSize sizeA = bars[0]->m_sizeHorzDocked;

  Reset();
  build(false);
  Load(frame, bytes);
  Layout();
  EXPECT_EQ(Describe(frame), before);
  EXPECT_EQ(bars[0]->m_sizeHorzDocked, sizeA);
  EXPECT_EQ(static_cast<CRecordBar*>(bars[5])->record.rcSaved[2], 80);
  // The cast gives null if the bar did not come back inside a container, and the assertion then
  // stops the test before the pointer is used.
  auto* inner = dynamic_cast<CTkDockDynBar*>(bars[3]->m_pDockBar);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(Slots(inner), "|7644 7643|");
  // Saving the rebuilt frame gives the same layout once more.
  const Bytes again = Save(frame);
  Reset();
  build(false);
  Load(frame, again);
  Layout();
  EXPECT_EQ(Describe(frame), before);
}
