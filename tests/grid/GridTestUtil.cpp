/*
 * Gives the grid tests an application object with a profile of its own, a parent window that
 * records what a grid sends it, and a grid that records what it draws and loads. The environment
 * runs once before the first test, to set the profile path and load the catalogue that colours are
 * read from. Each test then gets its own parent, and its grids are destroyed before that parent.
 * PaintToMemory has to come before PixelAt and CountColour, which read the bitmap it leaves.
 */
#include "GridTestUtil.h"
#include "tests/core/RunAgain.h"

#include <unistd.h>

#include "chartlib/display/ChartDC.h"

// The program's application object: the grid reads and writes its profile.
CWinApp g_gridTestApp("grid");

// A test run again in a new process (RunAgain.h) keeps the first run's profile, which it
// finds through the environment it inherits.
const char kProfileVariable[] = "QUELBO_TEST_GRID_PROFILE";

// The path is worked out at the first call and then stays. With no inherited value it makes a new
// folder and puts the path into the environment for child processes; if the folder cannot be made,
// the file goes straight into /tmp.
std::string GridTestProfilePath() {
  static const std::string path = [] {
    if (const char* inherited = getenv(kProfileVariable)) return std::string(inherited);
    char dir[] = "/tmp/grid_test_XXXXXX";
    const char* made = mkdtemp(dir);
    std::string p = std::string(made ? made : "/tmp") + "/ZindleStar.ini";
    setenv(kProfileVariable, p.c_str(), 1);
    return p;
  }();
  return path;
}

namespace {

// Loads the display catalogue and points the application at a fresh profile, once.
class GridEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (!RerunValue()) unlink(GridTestProfilePath().c_str());
    // A heap copy, because MFC frees this string when the application object is destroyed.
    g_gridTestApp.m_pszProfileName = strdup(GridTestProfilePath().c_str());
    GetPublicData()->LoadOptionCatalogue();
  }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new GridEnvironment);

}  // namespace

// ---- Parent ----

BOOL CGridTestParent::Make(int w, int h) {
  // A border-less parent: its client area is the whole window.
  return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr), "grid parent",
                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h, nullptr, nullptr);
}

void CGridTestParent::LendBars() {
  m_bars[0].Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 100, 16), this, 901);
  m_bars[1].Create(WS_CHILD | SBS_VERT, CRect(0, 0, 16, 100), this, 902);
  m_bLendBars = TRUE;
}

BOOL CGridTestParent::OnCommand(WPARAM wParam, LPARAM lParam) {
  m_commands.emplace_back(UINT(wParam), lParam);
  return TRUE;
}

BOOL CGridTestParent::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  m_notifyCodes.push_back(int(reinterpret_cast<NMHDR*>(lParam)->code));
  if (pResult) *pResult = 0;
  return TRUE;
}

LRESULT CGridTestParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 101) {
    m_drops.emplace_back(wParam, lParam);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- Test grid ----

CTestGrid::~CTestGrid() {
  // Done here and not left to the CWnd destructor, since by then messages sent while the window
  // goes no longer reach the grid's own handlers.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

CGridColumn* CTestGrid::AddColumnRecord(int c, WORD id, LPCSTR title, DWORD flags, DWORD alignment) {
  auto record = std::make_unique<CGridColumn>();
  record->id = id;
  record->title = title;
  record->flags = new DWORD(flags);
  record->alignment = new DWORD(alignment);
  record->owned = 0x03;
  record->data = record.get();
  // The cell holds a bare pointer while m_records owns the record, which stays at its address as
  // the vector grows. Records are kept in the order they were added, so m_records[1] belongs to
  // column 1 only when columns are added from 0 up.
  if (CGridCell* pCell = GetCell(0, c)) pCell->data = reinterpret_cast<DWORD_PTR>(record.get());
  m_records.push_back(std::move(record));
  return m_records.back().get();
}

CGridColumn* CTestGrid::FindColumnById(int nId, int* pIndex) {
  for (int c = 0; c < GetColumnCount(); ++c) {
    auto* p = reinterpret_cast<CGridColumn*>(GetItemData(0, c));
    if (p && p->id == nId) {
      if (pIndex) *pIndex = c;
      return p;
    }
  }
  if (pIndex) *pIndex = -1;
  return nullptr;
}

BOOL CTestGrid::DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale,
                         double yScale, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat,
                         CFont* pFont, CFont* pUnderlineFont, CGridChangeRecord* pChange) {
  m_drawn.push_back({nRow, nCol, CRect(left, top, right, bottom), false});
  return CKPGridCtrl::DrawCell(pDC, nRow, nCol, left, top, right, bottom, xScale, yScale, bEraseBk, lineState,
                               pColumn, pFormat, pFont, pUnderlineFont, pChange);
}

BOOL CTestGrid::DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState,
                              CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont) {
  m_drawn.push_back({nRow, nCol, rect, true});
  return CKPGridCtrl::DrawFixedCell(pDC, nRow, nCol, rect, bEraseBk, lineState, pColumn, pFormat, pFont,
                                    pUnderlineFont);
}

void CTestGrid::ReloadAllRows(CGridRowPage* pPage) {
  ++m_reloads;
  // Loads nothing, but keeps a copy of the page, which outlives a new layout of the pages. {-1,
  // -1} tells of a call without a page.
  m_lastPage = pPage ? *pPage : CGridRowPage{-1, -1};
}

// ---- Fixture ----

void GridTest::SetUp() {
  ASSERT_TRUE(m_parent.Make());
  PumpUntilIdle();
}

void GridTest::TearDown() {
  // The bitmap must leave the context before it can be deleted. The grids go before the parent,
  // whose end would take their windows along.
  if (m_pOldBitmap) m_memDC.SelectObject(m_pOldBitmap);
  m_grids.clear();
  if (::IsWindow(m_parent.m_hWnd)) m_parent.DestroyWindow();
  PumpUntilIdle();
}

COLORREF GridTest::Colour(short id) { return GetPublicData()->GetColorOf(id, 0); }

void GridTest::PaintToMemory(CKPGridCtrl* grid) {
  CRect rc;
  grid->GetClientRect(&rc);
  // Context and bitmap are built anew each time, as grids differ in size. The old bitmap is
  // selected out before it is deleted; on the first call there is nothing to delete.
  if (m_pOldBitmap) m_memDC.SelectObject(m_pOldBitmap);
  m_bitmap.DeleteObject();
  m_memDC.DeleteDC();
  CClientDC screen(grid);
  m_memDC.CreateCompatibleDC(&screen);
  m_bitmap.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height());
  m_pOldBitmap = m_memDC.SelectObject(&m_bitmap);
  grid->DrawBackground(&m_memDC);
}

COLORREF GridTest::PixelAt(CKPGridCtrl*, int x, int y) { return m_memDC.GetPixel(x, y) & 0xFFFFFF; }

int GridTest::CountColour(const CRect& rc, COLORREF colour) {
  int n = 0;
  // Right and bottom are included, unlike GDI's usual rule: a rectangle from 0 to 9 covers ten
  // columns.
  for (int y = rc.top; y <= rc.bottom; ++y)
    for (int x = rc.left; x <= rc.right; ++x)
      if ((m_memDC.GetPixel(x, y) & 0xFFFFFF) == colour) ++n;
  return n;
}
