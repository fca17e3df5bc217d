// CDockState in an archive and in the profile: the bytes of the saved records, read back
// and written again unchanged, and refusals of damaged input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/afx/frames/DockState.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<BYTE>;

void Put32(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; i++) b.push_back(BYTE(v >> (8 * i)));
}
void Put16(Bytes& b, WORD v) {
  b.push_back(BYTE(v));
  b.push_back(BYTE(v >> 8));
}

Bytes Store(CDockState& state) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    state.Serialize(ar);
  }
  ULONGLONG n = file.GetLength();
  Bytes out(static_cast<size_t>(n));
  file.SeekToBegin();
  file.Read(out.data(), static_cast<UINT>(n));
  return out;
}

void Load(CDockState& state, Bytes bytes) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  state.Serialize(ar);
}

// The hand-made form of a state saved on this screen: a docked tool bar with its MRU values
// and the top dock bar holding it, a row break and the placeholder of a floating bar.
Bytes HandMade() {
  SIZE screen = {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  Bytes b;
  Put32(b, 2);  // version
  Put32(b, DWORD(screen.cx));
  Put32(b, DWORD(screen.cy));
  Put16(b, 2);  // records
  // A tool bar: id 0xE800, visible, docked at (0, 0), MRU width 120, with a dock context.
  Put32(b, 0xE800), Put32(b, 1), Put32(b, 0), Put32(b, 0);
  Put32(b, 0), Put32(b, 0);
  Put32(b, 120), Put32(b, 1);
  Put32(b, 0xE81C);                                      // MRU dock bar: left
  Put32(b, 0), Put32(b, 30), Put32(b, 26), Put32(b, 200);  // MRU dock rectangle
  Put32(b, 0x2000);                                      // MRU float style
  Put32(b, 300), Put32(b, 240);                          // MRU float position
  Put16(b, 0);                                           // no slots
  // The top dock bar: no position, no dock context, slots: break, 0xE800, break, 0xE805 placeholder.
  Put32(b, 0xE81B), Put32(b, 1), Put32(b, 0), Put32(b, 1);
  Put32(b, DWORD(-1)), Put32(b, DWORD(-1));
  Put32(b, 32767), Put32(b, 0);
  Put16(b, 4);
  Put32(b, 0), Put32(b, 0xE800), Put32(b, 0), Put32(b, 0x1E805);
  return b;
}

TEST(DockState, ReadsTheHandMadeFormAndWritesItBackUnchanged) {
  CDockState state;
  Load(state, HandMade());
  ASSERT_EQ(state.m_arrBarInfo.GetSize(), 2);
  auto* bar = static_cast<CControlBarInfo*>(state.m_arrBarInfo[0]);
  EXPECT_EQ(bar->m_nBarID, 0xE800u);
  EXPECT_TRUE(bar->m_bVisible);
  EXPECT_FALSE(bar->m_bFloating);
  EXPECT_EQ(bar->m_pointPos, CPoint(0, 0));
  EXPECT_EQ(bar->m_nMRUWidth, 120u);
  EXPECT_TRUE(bar->m_bDocking);
  EXPECT_EQ(bar->m_uMRUDockID, 0xE81Cu);
  EXPECT_EQ(bar->m_rectMRUDockPos, CRect(0, 30, 26, 200));
  EXPECT_EQ(bar->m_dwMRUFloatStyle, 0x2000u);
  EXPECT_EQ(bar->m_ptMRUFloatPos, CPoint(300, 240));
  auto* dock = static_cast<CControlBarInfo*>(state.m_arrBarInfo[1]);
  EXPECT_EQ(dock->m_nBarID, 0xE81Bu);
  EXPECT_TRUE(dock->m_bHorz);
  EXPECT_EQ(dock->m_pointPos, CPoint(-1, -1));
  EXPECT_FALSE(dock->m_bDocking);
  ASSERT_EQ(dock->m_arrBarID.GetSize(), 4);
  EXPECT_EQ((UINT_PTR)dock->m_arrBarID[1], 0xE800u);
  EXPECT_EQ((UINT_PTR)dock->m_arrBarID[3], UINT_PTR(AFX_DOCKSTATE_PLACEHOLDER | 0xE805));
  EXPECT_EQ(Store(state), HandMade());
}

TEST(DockState, VersionOneHasNoScreenAndNoMruValues) {
  Bytes b;
  Put32(b, 1);
  Put16(b, 1);
  Put32(b, 0xE800), Put32(b, 0), Put32(b, 0), Put32(b, 1);
  Put32(b, 5), Put32(b, 7);
  Put16(b, 0);
  CDockState state;
  Load(state, b);
  ASSERT_EQ(state.m_arrBarInfo.GetSize(), 1);
  auto* bar = static_cast<CControlBarInfo*>(state.m_arrBarInfo[0]);
  EXPECT_FALSE(bar->m_bVisible);
  EXPECT_EQ(bar->m_pointPos, CPoint(5, 7));
  EXPECT_EQ(bar->m_nMRUWidth, 32767u);
  EXPECT_EQ(state.GetVersion(), 1u);
  EXPECT_EQ(Store(state), b);
}

TEST(DockState, PositionsSavedOnAnotherScreenAreScaledAndKeptOnThisOne) {
  SIZE screen = {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  Bytes b;
  Put32(b, 2);
  Put32(b, DWORD(screen.cx * 2)), Put32(b, DWORD(screen.cy * 2));  // twice as large
  Put16(b, 2);
  Put32(b, 0xE81F), Put32(b, 1), Put32(b, 1), Put32(b, 1);
  Put32(b, 400), Put32(b, 200);
  Put32(b, 32767), Put32(b, 0);
  Put16(b, 0);
  Put32(b, 0xE800), Put32(b, 1), Put32(b, 0), Put32(b, 0);
  Put32(b, DWORD(screen.cx * 2)), Put32(b, 10);  // past the right edge even when halved
  Put32(b, 32767), Put32(b, 0);
  Put16(b, 0);
  CDockState state;
  Load(state, b);
  ASSERT_EQ(state.m_arrBarInfo.GetSize(), 2);
  EXPECT_EQ(static_cast<CControlBarInfo*>(state.m_arrBarInfo[0])->m_pointPos, CPoint(200, 100));
  CPoint clipped = static_cast<CControlBarInfo*>(state.m_arrBarInfo[1])->m_pointPos;
  EXPECT_EQ(clipped.x, screen.cx - ::GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(clipped.y, 5);
}

TEST(DockState, DamagedArchivesAreRefusedWithoutLeaks) {
  struct Case {
    const char* name;
    Bytes bytes;
    int cause;
  };
  Bytes full = HandMade();
  Bytes badVersion = full;
  badVersion[0] = 7;
  Bytes manySlots(full.begin(), full.end() - 16);  // the four slot DWORDs of the last record are gone
  const std::vector<Case> cases = {
      {"unknown version", badVersion, CArchiveException::badSchema},
      {"cut inside a record", Bytes(full.begin(), full.begin() + 30), CArchiveException::endOfFile},
      {"slot count past the end", manySlots, CArchiveException::endOfFile},
      {"empty", {}, CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    CDockState state;
    int cause = -1;
    try {
      Load(state, c.bytes);
    } catch (CArchiveException* e) {
      cause = e->m_cause;
      e->Delete();
    }
    EXPECT_EQ(cause, c.cause) << c.name;
  }
}

TEST(DockState, ProfileKeepsOnlyWhatDiffersFromTheDefaults) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("quelbo_dockstate_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  CWinApp app("DockStateTest");
  free(const_cast<char*>(app.m_pszProfileName));
  app.m_pszProfileName = strdup((dir / "bars.ini").c_str());

  CDockState state;
  Load(state, HandMade());
  // An empty docked dock bar adds no section.
  auto* empty = new CControlBarInfo;
  empty->m_nBarID = 0xE81E;
  empty->m_bDockBar = TRUE;
  empty->m_bVisible = TRUE;
  empty->m_arrBarID.Add(nullptr);
  state.m_arrBarInfo.InsertAt(1, empty);
  // The profile keeps the orientation of floating records only and reads "horizontal" back.
  static_cast<CControlBarInfo*>(state.m_arrBarInfo[0])->m_bHorz = TRUE;
  state.SaveState("Layout");

  std::ifstream in(dir / "bars.ini", std::ios::binary);
  std::string ini((std::istreambuf_iterator<char>(in)), {});
  const std::string expected =
      "[Layout-Bar0]\r\nBarID=59392\r\nXPos=0\r\nYPos=0\r\nMRUWidth=120\r\nDocking=1\r\nMRUDockID=59420\r\n"
      "MRUDockLeftPos=0\r\nMRUDockTopPos=30\r\nMRUDockRightPos=26\r\nMRUDockBottomPos=200\r\n"
      "MRUFloatStyle=8192\r\nMRUFloatXPos=300\r\nMRUFloatYPos=240\r\n"
      "[Layout-Bar1]\r\nBarID=59419\r\nBars=4\r\nBar#0=0\r\nBar#1=59392\r\nBar#2=0\r\nBar#3=124933\r\n"
      "[Layout-Summary]\r\nBars=2\r\nScreenCX=" +
      std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + "\r\nScreenCY=" +
      std::to_string(::GetSystemMetrics(SM_CYSCREEN)) + "\r\n";
  EXPECT_EQ(ini, expected);

  CDockState back;
  back.LoadState("Layout");
  ASSERT_EQ(back.m_arrBarInfo.GetSize(), 2);
  // The records read back store the same bytes as the originals (the empty dock bar aside).
  state.m_arrBarInfo.RemoveAt(1);
  delete empty;
  EXPECT_EQ(Store(back), Store(state));

  // A hand-edited count far beyond any frame neither hangs nor allocates without bound.
  app.WriteProfileInt("Huge-Summary", "Bars", 2000000000);
  app.WriteProfileInt("Huge-Bar0", "BarID", 59392);
  app.WriteProfileInt("Huge-Bar0", "Bars", 2000000000);
  CDockState huge;
  huge.LoadState("Huge");
  EXPECT_LE(huge.m_arrBarInfo.GetSize(), 4096);
  fs::remove_all(dir);
}

}  // namespace
