// The saved docking layout: records of bars and dock bars in an archive or in the profile.
#include "platform/afx/frames/DockState.h"

#include <algorithm>
#include <climits>

#include "platform/afx/app/WinApp.h"
#include "platform/base/Crt.h"
#include "platform/sys/files/Archive.h"
#include "platform/win/Window.h"

namespace {

// The section formats take the profile name and, for a record, its number, so a name "Main" gives
// "Main-Summary" and "Main-Bar0".
constexpr const char kSummarySection[] = "%s-Summary";
constexpr const char kBarSection[] = "%s-Bar%d";
constexpr const char kBarId[] = "BarID";
constexpr const char kVisible[] = "Visible";
constexpr const char kHorz[] = "Horz";
constexpr const char kFloating[] = "Floating";
constexpr const char kXPos[] = "XPos";
constexpr const char kYPos[] = "YPos";
constexpr const char kMRUWidth[] = "MRUWidth";
constexpr const char kDocking[] = "Docking";
constexpr const char kMRUDockID[] = "MRUDockID";
constexpr const char kMRUDockLeftPos[] = "MRUDockLeftPos";
constexpr const char kMRUDockRightPos[] = "MRUDockRightPos";
constexpr const char kMRUDockTopPos[] = "MRUDockTopPos";
constexpr const char kMRUDockBottomPos[] = "MRUDockBottomPos";
constexpr const char kMRUFloatStyle[] = "MRUFloatStyle";
constexpr const char kMRUFloatXPos[] = "MRUFloatXPos";
constexpr const char kMRUFloatYPos[] = "MRUFloatYPos";
constexpr const char kBars[] = "Bars";
constexpr const char kBar[] = "Bar#%d";
constexpr const char kScreenCX[] = "ScreenCX";
constexpr const char kScreenCY[] = "ScreenCY";

// A profile edited by hand may claim any number of records; a frame never has more than a
// few hundred bars, and dock bars never more slots than this.
constexpr int kMaxProfileBars = 4096;

// The version a new state starts with and so stores; CDockState::Serialize still reads version 1
// archives.
constexpr DWORD kDockStateVersion = 2;

// The product is formed in 64 bits so that it cannot overflow int, and the division drops the
// fraction: 500 * 1920 / 1024 gives 937, not 937.5. A zero denominator leaves the value unchanged.
int MulDivInt(int value, int numerator, int denominator) {
  if (denominator == 0) return value;
  return static_cast<int>(static_cast<long long>(value) * numerator / denominator);
}

}  // namespace

// ---- CControlBarInfo ----

CControlBarInfo::CControlBarInfo()
    : m_nBarID(0),
      m_bVisible(FALSE),
      m_bFloating(FALSE),
      m_bHorz(FALSE),
      m_bDockBar(FALSE),
      m_pointPos(-1, -1),
      m_nMRUWidth(32767),
      m_bDocking(FALSE),
      m_uMRUDockID(0),
      m_rectMRUDockPos(0, 0, 0, 0),
      m_dwMRUFloatStyle(0),
      m_ptMRUFloatPos(0, 0),
      m_pBar(nullptr) {}

// Writes mostly the values that differ from the defaults LoadState falls back on, so a default
// changed in one of the two must change in the other. FALSE also comes back when there is no
// application object.
BOOL CControlBarInfo::SaveState(LPCSTR lpszProfileName, int nIndex) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return FALSE;
  char szSection[256];
  wsprintf(szSection, kBarSection, lpszProfileName, nIndex);
  // Since defaults are left out below, a key surviving from an earlier save would be read back as
  // current. Doing this ahead of the early return also empties the section of a record that is
  // then skipped.
  pApp->WriteProfileString(szSection, nullptr, nullptr);  // drop what an earlier save left

  // A docked dock bar that holds nothing but its leading row break says nothing.
  if (m_bDockBar && m_bVisible && !m_bFloating && m_pointPos.x == -1 && m_pointPos.y == -1 &&
      m_arrBarID.GetSize() <= 1)
    return FALSE;

  pApp->WriteProfileInt(szSection, kBarId, (int)m_nBarID);
  if (!m_bVisible) pApp->WriteProfileInt(szSection, kVisible, m_bVisible);
  // Horz is written here even when FALSE, because LoadState takes a missing value as TRUE.
  if (m_bFloating) {
    pApp->WriteProfileInt(szSection, kHorz, m_bHorz);
    pApp->WriteProfileInt(szSection, kFloating, m_bFloating);
  }
  // -1 stands for no position and is what LoadState assumes for a missing key; each coordinate is
  // judged on its own.
  if (m_pointPos.x != -1) pApp->WriteProfileInt(szSection, kXPos, m_pointPos.x);
  if (m_pointPos.y != -1) pApp->WriteProfileInt(szSection, kYPos, m_pointPos.y);
  if (m_nMRUWidth != 32767) pApp->WriteProfileInt(szSection, kMRUWidth, (int)m_nMRUWidth);
  if (m_bDocking) {
    pApp->WriteProfileInt(szSection, kDocking, m_bDocking);
    pApp->WriteProfileInt(szSection, kMRUDockID, (int)m_uMRUDockID);
    pApp->WriteProfileInt(szSection, kMRUDockLeftPos, m_rectMRUDockPos.left);
    pApp->WriteProfileInt(szSection, kMRUDockTopPos, m_rectMRUDockPos.top);
    pApp->WriteProfileInt(szSection, kMRUDockRightPos, m_rectMRUDockPos.right);
    pApp->WriteProfileInt(szSection, kMRUDockBottomPos, m_rectMRUDockPos.bottom);
    pApp->WriteProfileInt(szSection, kMRUFloatStyle, (int)m_dwMRUFloatStyle);
    pApp->WriteProfileInt(szSection, kMRUFloatXPos, m_ptMRUFloatPos.x);
    pApp->WriteProfileInt(szSection, kMRUFloatYPos, m_ptMRUFloatPos.y);
  }
  if (m_arrBarID.GetSize() > 1) {  // one slot is only the leading row break
    pApp->WriteProfileInt(szSection, kBars, (int)m_arrBarID.GetSize());
    for (INT_PTR i = 0; i < m_arrBarID.GetSize(); i++) {
      char key[32];
      wsprintf(key, kBar, (int)i);
      // The slots hold integers in pointer form, not addresses. A placeholder keeps its marker
      // bit: bar id 100 is written as 0x10064, that is 65636.
      pApp->WriteProfileInt(szSection, key, (int)(UINT_PTR)m_arrBarID[i]);
    }
  }
  return TRUE;
}

// Positions are scaled as they are read, so pDockState must already know the saved screen size;
// CDockState::LoadState sets it first.
BOOL CControlBarInfo::LoadState(LPCSTR lpszProfileName, int nIndex, CDockState* pDockState) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return FALSE;
  char szSection[256];
  wsprintf(szSection, kBarSection, lpszProfileName, nIndex);

  m_nBarID = pApp->GetProfileInt(szSection, kBarId, 0);
  m_bVisible = (BOOL)pApp->GetProfileInt(szSection, kVisible, TRUE);
  m_bHorz = (BOOL)pApp->GetProfileInt(szSection, kHorz, TRUE);
  m_bFloating = (BOOL)pApp->GetProfileInt(szSection, kFloating, FALSE);
  m_pointPos = CPoint((int)pApp->GetProfileInt(szSection, kXPos, -1), (int)pApp->GetProfileInt(szSection, kYPos, -1));
  pDockState->ScalePoint(m_pointPos);
  m_nMRUWidth = pApp->GetProfileInt(szSection, kMRUWidth, 32767);
  m_bDocking = (BOOL)pApp->GetProfileInt(szSection, kDocking, 0);
  // For a bar without a dock context the MRU fields keep the values the constructor gave them.
  if (m_bDocking) {
    m_uMRUDockID = pApp->GetProfileInt(szSection, kMRUDockID, 0);
    m_rectMRUDockPos = CRect((int)pApp->GetProfileInt(szSection, kMRUDockLeftPos, 0),
                             (int)pApp->GetProfileInt(szSection, kMRUDockTopPos, 0),
                             (int)pApp->GetProfileInt(szSection, kMRUDockRightPos, 0),
                             (int)pApp->GetProfileInt(szSection, kMRUDockBottomPos, 0));
    pDockState->ScaleRectPos(m_rectMRUDockPos);
    m_dwMRUFloatStyle = pApp->GetProfileInt(szSection, kMRUFloatStyle, 0);
    m_ptMRUFloatPos = CPoint((int)pApp->GetProfileInt(szSection, kMRUFloatXPos, 0),
                             (int)pApp->GetProfileInt(szSection, kMRUFloatYPos, 0));
    pDockState->ScalePoint(m_ptMRUFloatPos);
  }
  int nBars = (int)pApp->GetProfileInt(szSection, kBars, 0);
  // The profile value is unsigned, so one above INT_MAX turns negative in the cast and counts as
  // no slots.
  if (nBars < 0) nBars = 0;
  if (nBars > kMaxProfileBars) nBars = kMaxProfileBars;
  m_arrBarID.RemoveAll();
  for (int i = 0; i < nBars; i++) {
    char key[32];
    wsprintf(key, kBar, i);
    m_arrBarID.Add((void*)(UINT_PTR)pApp->GetProfileInt(szSection, key, 0));
  }
  // CDockState::LoadState ignores this result and keeps the record. For a record that is not
  // floating, an id of 0 later finds no bar, since CFrameWnd::GetControlBar returns null for it.
  return m_nBarID != 0;
}

// The order and width of the fields are the archive format, so the storing and loading halves must
// change together. The version held by pDockState decides whether the MRU block is present.
void CControlBarInfo::Serialize(CArchive& ar, CDockState* pDockState) {
  const bool v2 = pDockState->GetVersion() > 1;
  if (ar.IsStoring()) {
    ar << (DWORD)m_nBarID;
    ar << (DWORD)m_bVisible;
    ar << (DWORD)m_bFloating;
    ar << (DWORD)m_bHorz;
    ar << (POINT)m_pointPos;
    if (v2) {
      ar << (DWORD)m_nMRUWidth;
      ar << (DWORD)m_bDocking;
      if (m_bDocking) {
        ar << (DWORD)m_uMRUDockID;
        ar << (const RECT&)m_rectMRUDockPos;
        ar << (DWORD)m_dwMRUFloatStyle;
        ar << (POINT)m_ptMRUFloatPos;
      }
    }
    ar << (WORD)m_arrBarID.GetSize();
    for (INT_PTR i = 0; i < m_arrBarID.GetSize(); i++) ar << (DWORD)(UINT_PTR)m_arrBarID[i];
    return;
  }
  DWORD dw;
  ar >> dw;
  m_nBarID = dw;
  ar >> dw;
  m_bVisible = (BOOL)dw;
  ar >> dw;
  m_bFloating = (BOOL)dw;
  ar >> dw;
  m_bHorz = (BOOL)dw;
  POINT pt;
  ar >> pt;
  m_pointPos = pt;
  // A version 1 archive carries no screen size, so its position is taken as it stands, neither
  // scaled nor clipped.
  if (v2) {
    pDockState->ScalePoint(m_pointPos);
    ar >> dw;
    m_nMRUWidth = dw;
    ar >> dw;
    m_bDocking = (BOOL)dw;
    if (m_bDocking) {
      ar >> dw;
      m_uMRUDockID = dw;
      RECT rc;
      ar >> rc;
      m_rectMRUDockPos = rc;
      pDockState->ScaleRectPos(m_rectMRUDockPos);
      ar >> dw;
      m_dwMRUFloatStyle = dw;
      ar >> pt;
      m_ptMRUFloatPos = pt;
      pDockState->ScalePoint(m_ptMRUFloatPos);
    }
  }
  WORD nSlots;
  ar >> nSlots;
  // The bytes the slots need, at most 65535 * 4 = 262140, are asked for before the array is sized
  // from a count the archive merely claims.
  ar.QRequireAvailable((ULONGLONG)nSlots * sizeof(DWORD));
  m_arrBarID.SetSize(nSlots);
  for (WORD i = 0; i < nSlots; i++) {
    ar >> dw;
    m_arrBarID[i] = (void*)(UINT_PTR)dw;
  }
}

// ---- CDockState ----

IMPLEMENT_SERIAL(CDockState, CObject, 0)

CDockState::CDockState() : m_dwVersion(kDockStateVersion), m_bScaling(FALSE) {
  m_rectDevice.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  m_rectClip = m_rectDevice;
  // Keeping a saved corner one icon short of the right and bottom edges leaves part of the bar in
  // view: 1920 x 1080 with 32-pixel icons gives limits of 1888 and 1048.
  m_rectClip.right -= ::GetSystemMetrics(SM_CXICON);
  m_rectClip.bottom -= ::GetSystemMetrics(SM_CYICON);
  m_sizeLogical = m_rectDevice.Size();
}

CDockState::~CDockState() { Clear(); }

void CDockState::Clear() {
  // The array stores void pointers, so the cast is needed for the record's destructor to run. The
  // bars that m_pBar points to are not deleted.
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); i++) delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
  m_arrBarInfo.RemoveAll();
}

void CDockState::SetScreenSize(const CSize& size) {
  m_sizeLogical = size;
  // A zero size, as from a profile without ScreenCX or ScreenCY, turns scaling off, which also
  // keeps zero out of the divisions in ScalePoint.
  m_bScaling = (size != m_rectDevice.Size() && size.cx != 0 && size.cy != 0);
}

// A point (1000, 700) saved on 1024 x 768 becomes (1875, 984) on 1920 x 1080. The limits below
// apply even without scaling, but only to the right and bottom; negative coordinates pass through.
void CDockState::ScalePoint(CPoint& pt) const {
  if (m_bScaling) {
    CSize device = m_rectDevice.Size();
    pt.x = MulDivInt(pt.x, device.cx, m_sizeLogical.cx);
    pt.y = MulDivInt(pt.y, device.cy, m_sizeLogical.cy);
  }
  if (pt.x > m_rectClip.right) pt.x = m_rectClip.right;
  if (pt.y > m_rectClip.bottom) pt.y = m_rectClip.bottom;
}

void CDockState::ScaleRectPos(CRect& rect) const {
  // A damaged state may hold any coordinates: the rectangle is moved in wide arithmetic and
  // its edges kept within int.
  LONGLONG x = rect.left, y = rect.top;
  // The size is taken before the move and is not scaled: (100, 50, 300, 80) saved on 800 x 600
  // becomes (200, 100, 400, 130) on 1600 x 1200.
  const LONGLONG cx = LONGLONG(rect.right) - rect.left, cy = LONGLONG(rect.bottom) - rect.top;
  if (m_bScaling) {
    CPoint pt = rect.TopLeft();
    ScalePoint(pt);
    x = pt.x, y = pt.y;
  }
  // ScalePoint has already applied these limits when scaling; this covers the case where it was
  // not called.
  x = std::min<LONGLONG>(x, m_rectClip.right);
  y = std::min<LONGLONG>(y, m_rectClip.bottom);
  auto edge = [](LONGLONG v) { return int(std::clamp<LONGLONG>(v, INT_MIN, INT_MAX)); };
  rect.SetRect(edge(x), edge(y), edge(x + cx), edge(y + cy));
}

void CDockState::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_dwVersion;
    // This is the current screen's size, not m_sizeLogical, because version 2 positions were
    // converted to this screen when loaded.
    if (m_dwVersion > 1) ar << (SIZE)GetScreenSize();
    ar << (WORD)m_arrBarInfo.GetSize();
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); i++)
      static_cast<CControlBarInfo*>(m_arrBarInfo[i])->Serialize(ar, this);
    return;
  }
  Clear();
  DWORD version;
  ar >> version;
  // An unknown version throws after the old records are gone but before m_dwVersion changes. An
  // accepted one is kept, so a state read as version 1 is also stored as version 1.
  if (version != 1 && version != 2) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
  m_dwVersion = version;
  if (m_dwVersion > 1) {
    SIZE size;
    ar >> size;
    // Must precede the records, which scale their positions while they are being read.
    SetScreenSize(CSize(size));
  }
  WORD nCount;
  ar >> nCount;
  for (WORD i = 0; i < nCount; i++) {
    auto* pInfo = new CControlBarInfo;
    m_arrBarInfo.Add(pInfo);  // owned from here, so a short archive leaves nothing behind
    pInfo->Serialize(ar, this);
  }
}

void CDockState::LoadState(LPCSTR lpszProfileName) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return;
  Clear();
  char szSection[256];
  wsprintf(szSection, kSummarySection, lpszProfileName);
  int nBars = (int)pApp->GetProfileInt(szSection, kBars, 0);
  if (nBars < 0) nBars = 0;
  if (nBars > kMaxProfileBars) nBars = kMaxProfileBars;
  CSize size((int)pApp->GetProfileInt(szSection, kScreenCX, 0), (int)pApp->GetProfileInt(szSection, kScreenCY, 0));
  // Set before the loop because each record's LoadState scales through this object.
  SetScreenSize(size);
  for (int i = 0; i < nBars; i++) {
    auto* pInfo = new CControlBarInfo;
    m_arrBarInfo.Add(pInfo);
    pInfo->LoadState(lpszProfileName, i, this);
  }
}

void CDockState::SaveState(LPCSTR lpszProfileName) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return;
  int nIndex = 0;
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); i++) {
    // The number advances only for records actually written, so sections have no gaps: of three
    // records with the second skipped, the third goes to Bar1 and Bars becomes 2.
    if (static_cast<CControlBarInfo*>(m_arrBarInfo[i])->SaveState(lpszProfileName, nIndex)) nIndex++;
  }
  char szSection[256];
  wsprintf(szSection, kSummarySection, lpszProfileName);
  // Sections left by an earlier, longer save stay in the profile, but this count keeps LoadState
  // from reaching them.
  pApp->WriteProfileInt(szSection, kBars, nIndex);
  CSize size = GetScreenSize();
  pApp->WriteProfileInt(szSection, kScreenCX, size.cx);
  pApp->WriteProfileInt(szSection, kScreenCY, size.cy);
}
