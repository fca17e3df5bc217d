/*
 * Supplies the common behaviour of chart objects: ids, storage, visibility, redraw requests,
 * dragging with the mouse and searches in answer bodies. Many methods are neutral defaults that do
 * nothing or return a fixed value. Redraws go through a view, either one passed in or the object's
 * own, while CViewLink falls back to the data provider's default view. The searches take their key
 * from SearchKey and walk variable-length entries, checking each against the body length before
 * stepping on.
 */
#include "platform/platform.h"
#include "chartlib/objects/KPBase.h"

#include <cstring>

#include "chartlib/objects/CaptureLoop.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/objects/KPDrawObj.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/views/ViewBitmap.h"
#include "chartlib/views/ViewObject.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/dialogs/Dialog.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/sys/files/Archive.h"

IMPLEMENT_SERIAL(CKPBase, CObject, 0)

namespace {
// Incremented before use, so the first object gets id 1.
DWORD g_dwIdCounter = 0;

// Reads a little-endian 32-bit integer; the caller has checked the bounds.
INT32 ReadInt32(const BYTE* p) {
  INT32 n;
  // Entries can start at any byte offset, so the value is copied instead of read through a cast
  // pointer.
  std::memcpy(&n, p, sizeof(n));
  return n;
}

// The entry count of an answer body, or -1 when the body is too short for its header.
int EntryCount(const BYTE* pBody, int nLength) {
  // The length check also covers the count read at offset 16. A negative count is passed on as it
  // is, and the callers treat it like a failure.
  if (!pBody || nLength < (int)sizeof(RequestHeader)) return -1;
  return ReadInt32(pBody + 16);
}
}  // namespace

// ---- CNamedObject ----

void CNamedObject::SetName(LPCSTR pszName) {
  // A null name keeps the old one. The fixed format string makes percent signs in a name plain
  // text.
  if (pszName) m_strName.Format("%s", pszName);
}

CString CNamedObject::GetName() const { return m_strName; }

// ---- CViewLink ----

CViewObject* CViewLink::GetView() {
  // The object's own view takes precedence; the provider's default view serves a link without an
  // object or an object without a view.
  CViewObject* pView = m_pObject ? m_pObject->GetOwnerView() : nullptr;
  if (pView) return pView;
  CDataProvider* pProvider = GetDataProvider(nullptr);
  return pProvider ? pProvider->GetDefaultView() : nullptr;
}

int CViewLink::ForwardNotify(WPARAM, WPARAM wParam, LPARAM lParam) {
  OnLinkNotify(wParam, lParam);
  return -1;
}

int CViewLink::ForwardNotifyEx(WPARAM, WPARAM wParam, LPARAM lParam) {
  OnLinkNotify(wParam, lParam);
  return -1;
}

void CViewLink::OnLinkNotify(WPARAM wParam, LPARAM lParam) {
  if (m_pObject) m_pObject->OnLinkNotify(wParam, lParam);
}

void CViewLink::OnLinkNotifyEx(WPARAM wParam, LPARAM lParam) {
  if (m_pObject) m_pObject->OnLinkNotifyEx(wParam, lParam);
}

// ---- CKPBase ----

CKPBase::CKPBase() : m_ViewLink(this), m_dwId(++g_dwIdCounter) {
  CDataProvider* pProvider = GetDataProvider(nullptr);
  m_pView = pProvider ? pProvider->GetDefaultView() : nullptr;
}

CKPBase::CKPBase(const RECT& rect) : m_ViewLink(this), m_dwId(++g_dwIdCounter), m_rcCurrent(rect) {}

CKPBase::~CKPBase() = default;

DWORD CKPBase::GetIdCounter() { return g_dwIdCounter; }

int CKPBase::SetFixedId(DWORD dwId, BYTE nMode) {
  // Numbers up to the counter may already be handed out, so with a counter of 40 an id of 40 is
  // refused and 41 accepted.
  if (dwId <= g_dwIdCounter) return 0;
  m_dwId = dwId;
  m_cMoveMode = nMode;
  return 1;
}

CKPBase* CKPBase::FindChildById(DWORD dwId) const {
  // Searches direct children only and steps over null entries.
  for (INT_PTR i = 0; i < m_Children.GetSize(); ++i) {
    auto* pChild = static_cast<CKPBase*>(m_Children.GetAt(i));
    if (pChild && pChild->GetId() == dwId) return pChild;
  }
  return nullptr;
}

CKPBase* CKPBase::GetChildAt(SHORT nIndex) const {
  if (nIndex < 0 || nIndex >= m_Children.GetSize()) return nullptr;
  return static_cast<CKPBase*>(m_Children.GetAt(nIndex));
}

// Reading must follow exactly the order of writing: id, both rectangles, the value pair, style,
// visibility. The casts to fixed-width types define the stored size of each field, so changing one
// changes the format.
void CKPBase::Serialize(CArchive& ar) {
  CRect* rects[] = {&m_rcCurrent, &m_rcDrawn};
  if (ar.IsStoring()) {
    ar << (DWORD)m_dwId;
    for (CRect* r : rects) ar << (INT32)r->left << (INT32)r->top << (INT32)r->right << (INT32)r->bottom;
    ar << (INT32)m_nValueA << (INT32)m_nValueB << (DWORD)m_dwStyle << (BYTE)m_cVisible;
  } else {
    DWORD dwId, dwStyle;
    INT32 a, b;
    BYTE cVisible;
    ar >> dwId;
    m_dwId = dwId;
    for (CRect* r : rects) {
      INT32 l, t, rr, bb;
      ar >> l >> t >> rr >> bb;
      r->SetRect(l, t, rr, bb);
    }
    ar >> a >> b >> dwStyle >> cVisible;
    m_nValueA = a;
    m_nValueB = b;
    m_dwStyle = dwStyle;
    // The cast restores the sign lost in storing a byte: 255 becomes -1 again.
    m_cVisible = (signed char)cVisible;
  }
}

BOOL CKPBase::IsKindOfOwnClass() const { return IsKindOf(RUNTIME_CLASS(CKPBase)); }

// The flag byte is sign-extended, so a set top bit also answers for the upper half of the mask:
// flags of 0x80 become 0xFF80 and match a mask of 0x0100.
int CKPBase::TestFlags(SHORT nMask) { return (SHORT)(signed char)m_cFlags & nMask; }

void CKPBase::AddFlags(BYTE cBits) { m_cFlags |= cBits; }

void CKPBase::SetOwner(CViewObject* pView) { m_pView = pView; }

void CKPBase::SetParent(CKPBase* pParent) { m_pParent = pParent; }

int CKPBase::QueryText(CString) { return 0; }

void CKPBase::DeleteContents() {}

void CKPBase::RequestLayout(RECT rect) {
  // Without a view the request is dropped.
  if (m_pView) SetRect(&rect, m_pView);
}

RECT* CKPBase::GetRectCopy(RECT* pRect) {
  GetRect(pRect);
  return pRect;
}

int CKPBase::SetRect(const RECT*, CViewObject*) { return 0; }

int CKPBase::OnMouseWheel(UINT, short, int, int) { return 0; }

void CKPBase::RedrawOn(CViewObject* pView) {
  if (pView) pView->RedrawObject(this);
}

int CKPBase::Show(int nShow, CViewObject* pView) {
  // An unchanged state causes no redraw.
  if (nShow == m_cVisible) return nShow;
  m_cVisible = (signed char)nShow;
  CViewObject* pTarget = pView ? pView : m_pView;
  if (pTarget && IsKindOf(RUNTIME_CLASS(CKPDrawObj))) {
    // A previous partial redraw area must not limit this one, so the full rectangle is set first.
    m_rcDrawn = m_rcCurrent;
    RedrawOn(pTarget);
  }
  return nShow;
}

// The hidden style bit overrides m_cVisible without changing it, so clearing the bit brings back
// the earlier state.
int CKPBase::IsVisible() { return (m_dwStyle & KPSTYLE_HIDDEN) ? 0 : m_cVisible; }

void CKPBase::GetRect(RECT* pRect) {
  if (pRect) *pRect = m_rcCurrent;
}

void CKPBase::GetDrawRect(RECT* pRect) {
  if (pRect) *pRect = m_rcDrawn;
}

DWORD CKPBase::GetStyle() { return m_dwStyle; }

void CKPBase::ResetLinks() {}
int CKPBase::AddFirstLink(DWORD) { return 0; }
int CKPBase::AddSecondLink(DWORD) { return 0; }
int CKPBase::AddFirstLinkEx(DWORD) { return 0; }
int CKPBase::AddSecondLinkEx(DWORD) { return 0; }
CKPBase* CKPBase::GetAssociatedObject() { return nullptr; }

void CKPBase::SetValuePair(int a, int b) {
  m_nValueA = a;
  m_nValueB = b;
}

// Gives the view's window in screen coordinates, reduced by 10 at the left and right and 15 at the
// top and bottom. OnLButtonDown confines the cursor to it during a drag.
int CKPBase::GetTipRect(RECT* pRect, int, int) {
  CViewObject* pView = m_ViewLink.GetView();
  HWND hWnd = pView ? pView->GetSafeHwnd() : nullptr;
  if (!pRect || !hWnd || !::GetWindowRect(hWnd, pRect)) return 0;
  ::InflateRect(pRect, -10, -15);
  return 1;
}

void CKPBase::Refresh() {}
void CKPBase::UpdateData(CViewObject*, WPARAM, LPARAM) {}
void CKPBase::OnChildMoved(CKPBase*) {}
void CKPBase::AfterChildMoved() {}

BOOL CKPBase::IsSelectable() { return IsVisible() && TestFlags(KPFLAG_SELECTABLE); }

// Lends m_rcDrawn to the view for one redraw, then restores it.
void CKPBase::DrawInRect(RECT rect) {
  if (!m_pView) return;
  const CRect rcKept = m_rcDrawn;
  m_rcDrawn = rect;
  m_pView->RedrawObject(this);
  m_rcDrawn = rcKept;
}

void CKPBase::Invalidate(CViewObject* pView) { RedrawOn(pView ? pView : m_pView); }

// Returns 1 when the picture was written, 0 when the format is not 2, and -1 when writing failed;
// both failures are reported to the user first.
int CKPBase::ExportToFile(CString strPath, int nFormat, LPARAM) {
  CViewObject* pView = m_ViewLink.GetView();
  HWND hOwner = pView ? pView->GetSafeHwnd() : nullptr;
  if (nFormat != 2) {
    // "对不起，此页面仅支持图形方式的导出！"
    ::MessageBox(hOwner,
                 "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xB4\xCB\xD2\xB3\xC3\xE6\xBD\xF6\xD6\xA7\xB3\xD6\xCD\xBC\xD0\xCE\xB7"
                 "\xBD\xCA\xBD\xB5\xC4\xB5\xBC\xB3\xF6\xA3\xA1",
                 nullptr, MB_OK);
    return 0;
  }
  if (!WriteViewBitmap(strPath, pView ? pView->GetWindow() : nullptr)) {
    ::MessageBox(hOwner, "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC", nullptr, MB_OK);  // "保存失败"
    return -1;
  }
  return 1;
}

void CKPBase::PaintTo(CDC*) {}

// Runs the whole drag inside this call and returns 1 only if the object was dropped somewhere
// else. The point must be in device units, as it is subtracted from the points of the capture
// loop.
int CKPBase::OnLButtonDown(UINT, int x, int y, LPARAM) {
  CRect rcTip;
  if (!IsVisible() || !GetTipRect(&rcTip, x, y)) return 0;
  CViewObject* pView = m_ViewLink.GetView();
  HWND hWnd = pView ? pView->GetSafeHwnd() : nullptr;
  if (!hWnd) return 0;

  // The drag rectangle is drawn in device units on the view's window.
  CRect rcStart = m_rcCurrent;
  pView->LPtoDP(&rcStart);
  // Converting to device units can swap the edges when the axis runs upwards, so they are put in
  // order before widths and heights are used.
  rcStart.NormalizeRect();
  ::ClipCursor(&rcTip);
  ::SetCapture(hWnd);
  HDC hDC = ::GetDC(hWnd);
  CBrush* pHalftone = CDC::GetHalftoneBrush();
  // PATINVERT inverts the pixels, so drawing the same rectangle a second time erases it. Every
  // drawn frame therefore needs exactly one matching call.
  auto drawFrame = [&](const CRect& r) {
    HGDIOBJ hOld = ::SelectObject(hDC, pHalftone->GetSafeHandle());
    ::PatBlt(hDC, r.left, r.top, r.Width(), r.Height(), PATINVERT);
    ::SelectObject(hDC, hOld);
  };
  CRect rcDrag = rcStart;
  drawFrame(rcDrag);

  const BOOL bCancelled = RunCaptureLoop(hWnd, [&](POINT pt) {
    // Offsets are measured from the starting point, not from the last position, so no error builds
    // up; the move mode can lock one axis.
    const int dx = m_cMoveMode == KPMOVE_VERTICAL ? 0 : pt.x - x;
    const int dy = m_cMoveMode == KPMOVE_HORIZONTAL ? 0 : pt.y - y;
    CRect rcNext = rcStart;
    rcNext.OffsetRect(dx, dy);
    if (rcNext != rcDrag) {
      drawFrame(rcDrag);
      rcDrag = rcNext;
      drawFrame(rcDrag);
    }
  });
  // Erases the last frame, also after a cancelled drag. The capture is released only if this
  // window still holds it, and the cursor clip has to be lifted because it applies to the whole
  // desktop.
  drawFrame(rcDrag);
  ::ReleaseDC(hWnd, hDC);
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  ::ClipCursor(nullptr);

  if (bCancelled || rcDrag == rcStart) return 0;
  // The layout is applied in logical units, and the parent is told last so that it finds the child
  // already moved.
  pView->DPtoLP(&rcDrag);
  RequestLayout(rcDrag);
  Refresh();
  if (m_pParent) m_pParent->OnChildMoved(this);
  return 1;
}

int CKPBase::OnLButtonDblClk(UINT, int, int, LPARAM) { return 0; }
int CKPBase::OnLButtonUp(UINT, int, int, LPARAM) { return IsVisible(); }
int CKPBase::OnRButtonDown(UINT, int, int, LPARAM) { return 0; }
BOOL CKPBase::CanFocus(UINT, int, int, LPARAM) { return IsVisible(); }

int CKPBase::OnMouseMove(UINT, int, int, LPARAM) {
  IsVisible();
  return 0;
}

int CKPBase::PrepareContextMenu(CMenu*, int, int, UINT, LPARAM) { return 0; }
int CKPBase::PrepareContextMenuEx(CMenu*, int, int, UINT, LPARAM) { return 0; }
int CKPBase::OnSetCursor(UINT, int, int) { return 0; }
int CKPBase::OnKeyDown(UINT, UINT, UINT) { return 1; }
StockRecord* CKPBase::GetStockRecord() { return nullptr; }
int CKPBase::AttachToView(CViewObject*, LPARAM) { return 0; }

void CKPBase::OnAnswer(const CommNotify*, CViewObject*) {}
void CKPBase::OnInfoMarksData(const CommNotify*) {}
CPtrArray* CKPBase::GetInfoMarks() const { return nullptr; }
int CKPBase::DrawTitle(void*) { return 0; }
int CKPBase::InsertItem(const void*) { return 0; }

int CKPBase::BuildRequest(CPtrArray*, int, SHORT* pCount, CWordArray*, CPtrArray*, int, LPARAM) {
  if (pCount) *pCount = 0;
  return 0;
}

// A null record means the object's own stock. If there is none either, the null result makes the
// searches below fail.
const StockKey* CKPBase::SearchKey(const StockRecord* pRecord) {
  if (!pRecord) pRecord = GetStockRecord();
  return pRecord ? &pRecord->m_Key : nullptr;
}

// The walks below trust nothing of the body but its length: an entry, with the items its
// count announces, must lie wholly inside the body to be examined or stepped over.
namespace {
// Entries of a key, an item count at `nCountAt` and `nItemSize`-byte items after a head of
// `nHead` bytes. The matching entry's offset from the first entry, or -1.
int FindCountedEntry(const BYTE* pBody, int nLength, const StockKey* pKey, int nCountAt, int nHead, int nItemSize) {
  const int nCount = EntryCount(pBody, nLength);
  if (!pKey || nCount < 0) return -1;
  long long nAt = sizeof(RequestHeader);
  for (int i = 0; i < nCount && nAt + nHead <= nLength; ++i) {
    const INT32 nItems = ReadInt32(pBody + nAt + nCountAt);
    // A negative item count would move the walk backwards, so it ends the search.
    if (nItems < 0) break;
    // The 64-bit product cannot overflow: 200,000,000 items of 24 bytes make 4,800,000,000, beyond
    // a 32-bit integer.
    const long long nNext = nAt + nHead + (long long)nItems * nItemSize;
    if (nNext > nLength) break;
    if (IsSameStockKey(reinterpret_cast<const StockKey*>(pBody + nAt), pKey)) return (int)(nAt - 20);
    nAt = nNext;
  }
  return -1;
}
}  // namespace

int CKPBase::FindCodeEntry24(const BYTE* pBody, int nLength, const StockRecord* pRecord) {
  // The item count sits at offset 8 of a 12-byte head, so an entry with 2 items takes 12 + 2 * 24
  // = 60 bytes.
  return FindCountedEntry(pBody, nLength, SearchKey(pRecord), 8, 12, 24);
}

int CKPBase::FindCodeEntry(const BYTE* pBody, int nLength, const StockRecord* pRecord) {
  // Here the head is 20 bytes with the count at offset 16, so 3 items make an entry of 20 + 3 * 8
  // = 44 bytes.
  return FindCountedEntry(pBody, nLength, SearchKey(pRecord), 16, 20, 8);
}

namespace {
// Walks the entries of a real-time quote body: each is a 32-byte head (key first) and the
// real-time block of its market. An entry of a market without a block is 32 bytes long.
template <class Visit>
void WalkQuoteEntries(const BYTE* pBody, int nLength, Visit visit) {
  const int nCount = EntryCount(pBody, nLength);
  long long nAt = sizeof(RequestHeader);
  for (int i = 0; i < nCount && nAt + 32 <= nLength; ++i) {
    const auto* pEntryKey = reinterpret_cast<const StockKey*>(pBody + nAt);
    // The block size depends on the entry's own key, so entries cannot be indexed directly and
    // must be walked from the first. A visitor ends the walk by returning false.
    const long long nNext = nAt + 32 + GetRealTimeDataSize(pEntryKey, 0);
    if (nNext > nLength) break;
    if (!visit(i, pBody + nAt)) break;
    nAt = nNext;
  }
}
}  // namespace

// Works in two ways. With pMatches, each matching entry is appended and the array's size is
// returned, including what it held before, so 0 means nothing was collected; ppEntry is not
// touched. Without it, the index of the first match is returned, where 0 is a hit and -1 a miss.
// The pointers handed out lead into pBody and last no longer than it does.
int CKPBase::FindQuoteEntry(const BYTE* pBody, int nLength, const StockRecord* pRecord, CPtrArray* pMatches,
                            const BYTE** ppEntry) {
  const StockKey* pKey = SearchKey(pRecord);
  if (!pKey || EntryCount(pBody, nLength) < 0) return -1;
  if (pMatches) {
    WalkQuoteEntries(pBody, nLength, [&](int, const BYTE* pEntry) {
      if (IsSameStockKey(reinterpret_cast<const StockKey*>(pEntry), pKey)) pMatches->Add(const_cast<BYTE*>(pEntry));
      return true;
    });
    return (int)pMatches->GetSize();
  }
  return FindQuoteEntryByKey(pBody, nLength, pKey, ppEntry);
}

// On a miss, *ppEntry keeps its old value.
int CKPBase::FindQuoteEntryByKey(const BYTE* pBody, int nLength, const StockKey* pKey, const BYTE** ppEntry) {
  int nFound = -1;
  if (!pKey) return -1;
  WalkQuoteEntries(pBody, nLength, [&](int i, const BYTE* pEntry) {
    if (!IsSameStockKey(reinterpret_cast<const StockKey*>(pEntry), pKey)) return true;
    nFound = i;
    if (ppEntry) *ppEntry = pEntry;
    return false;
  });
  return nFound;
}

BOOL CKPBase::IsAnswerForObject(const BYTE* pAnswer, int nLength, const StockRecord* pRecord) {
  const StockKey* pKey = SearchKey(pRecord);
  if (!pKey || !pAnswer || nLength < (int)REQ_MIN_KEYED_LENGTH) return FALSE;
  StockKey key;
  std::memcpy(&key, pAnswer + 8, sizeof(key));
  // The key in the answer is resolved to a held stock first, and that stock's key is what has to
  // match.
  const StockRecord* pHeld = FindStockOrDefault(&key);
  return pHeld && IsSameStockKey(&pHeld->m_Key, pKey);
}

BOOL CKPBase::IsLinkedTo(const void* pRecord) {
  if (!pRecord) return FALSE;
  CKPBase* pHeld;
  // Compares the pointer stored one pointer size into the record with this object, without
  // following it. The record must be at least two pointers long.
  std::memcpy(&pHeld, static_cast<const BYTE*>(pRecord) + sizeof(void*), sizeof(pHeld));
  return pHeld == this;
}

int CKPBase::OnNotify(WPARAM, LPARAM) { return 0; }
int CKPBase::OnScrollCommand(CViewObject*, int, int) { return 0; }
int CKPBase::OnInfoCommand(int, int, int, int, int) { return 0; }
int CKPBase::GetTitleTexts(CString*, CString*, int) { return 0; }
int CKPBase::TakePendingValue() { return 0; }
int CKPBase::GetPendingState() { return 0; }
void CKPBase::KeepPendingValue(LPARAM) {}

// The style bit records the absence of a mark, so setting a mark clears it. Only null or not null
// matters; the pointer is not kept.
void CKPBase::SetMark(const void* pMark) {
  if (pMark)
    m_dwStyle &= ~KPSTYLE_UNMARKED;
  else
    m_dwStyle |= KPSTYLE_UNMARKED;
}

void CKPBase::PlaceTip(LPARAM, int, int, int, int) {}
CString CKPBase::GetSaveFolder() { return GetPathOfType(1); }
int CKPBase::OnCommand(WPARAM, LPARAM) { return 0; }
int CKPBase::PrepareMenu(CMenu*) { return 0; }
// The default answer is -1 here, unlike the 0 of the neighbouring handlers.
int CKPBase::ShowContextMenu(CViewObject*, int, int) { return -1; }
void CKPBase::SetPendingValue(LPARAM) {}
// The default range runs from 50 at the top to -50 at the bottom, centred on zero.
double CKPBase::GetDefaultTop() { return 50.0; }
double CKPBase::GetDefaultBottom() { return -50.0; }
CString CKPBase::FormatTimeLabel(int, CString*, int) { return CString(); }
int CKPBase::CopyStockRecord(const StockRecord*) { return 0; }

int GetChartLibraryState() { return 1; }
void CKPBase::OnLinkNotify(WPARAM, LPARAM) {}
void CKPBase::OnLinkNotifyEx(WPARAM, LPARAM) {}
