/*
 * Fits one borrowed child window over a page, unpacks forwarding records into key and info-request
 * messages, and ends the outside library together with the page. All pages share one library
 * binding, a static pointer, while each page keeps its own closed flag. OnDestroy and
 * PostNcDestroy both lead to CloseNewsLibrary, and the first to arrive does the work.
 */
#include "views/info/NewsLibraryView.h"

#include <cstring>

#include "core/base/RegisteredMessages.h"
#include "core/files/ExtDataDll.h"

namespace {
const char kNewsLibrary[] = "QevNewsDll.dll";
constexpr WORD kNewsClose = 2;

// Copied bytewise because offsets 6, 10 and 14 are not aligned for a 32-bit read.
INT32 RecordField(LPARAM lRecord, int nOffset) {
  INT32 value;
  std::memcpy(&value, reinterpret_cast<const BYTE*>(lRecord) + nOffset, sizeof value);
  return value;
}
}  // namespace

CExtDataDll*& NewsLibraryBinding() {
  static CExtDataDll* pBinding = nullptr;
  return pBinding;
}

IMPLEMENT_DYNCREATE(CViewSpecial, CViewCutPage)

CViewSpecial::CViewSpecial() = default;

void CViewSpecial::SetHostedWindow(CWnd* pWnd) {
  m_pHosted = pWnd;
  if (GetSafeHwnd()) Layout(CRect(0, 0, 0, 0), 0);
}

void CViewSpecial::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  Layout(CRect(0, 0, 0, 0), 0);
}

// An empty rectangle, as OnSize and SetHostedWindow pass, stands for the whole client area. A 100
// by 50 area gives a 106 by 56 window at (-4, -4), so 2 pixels hang over on the right and bottom.
void CViewSpecial::Layout(const CRect& rect, int) {
  if (!m_pHosted || !::IsWindow(m_pHosted->GetSafeHwnd())) return;
  CRect area = rect;
  if (area.IsRectEmpty()) GetClientRect(&area);
  // The hosted window's border lies outside the page.
  m_pHosted->MoveWindow(-4, -4, area.Width() + 6, area.Height() + 6);
}

CString CViewSpecial::GetTitle() {
  CString strTitle;
  if (m_nTitleId < 0 || !strTitle.LoadString(UINT(m_nTitleId))) return CString();
  const int nBreak = strTitle.Find('\n');
  return nBreak >= 0 ? strTitle.Left(nBreak) : strTitle;
}

LRESULT CViewSpecial::OnCommData(WPARAM wParam, LPARAM lParam) {
  if (wParam != g_nMsgCommData || !lParam) return 0;
  const UINT nMessage = UINT(RecordField(lParam, 6));
  const WPARAM wValue = WPARAM(INT_PTR(RecordField(lParam, 10)));
  const LPARAM lValue = LPARAM(RecordField(lParam, 14));
  if (nMessage == WM_KEYDOWN && wValue == VK_ESCAPE) {
    SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    return 1;
  }
  if (nMessage == WM_CHAR) {
    SendMessage(WM_CHAR, wValue, lValue);
    return 1;
  }
  // Relayed, yet the result stays 0: only the two key cases count as handled.
  if (nMessage == g_nMsgZiXunDataRequest) {
    // The main frame relays the request to the active page frame.
    if (CWnd* pMain = GetMainFrame(); pMain && pMain->GetSafeHwnd())
      pMain->SendMessage(g_nMsgZiXunDataRequest, wValue, lValue);
  }
  return 0;
}

void CViewSpecial::CloseNewsLibrary() {
  m_pHosted = nullptr;
  // Destroy and the final clean-up both end the page; a second close would load the library
  // anew only to tell it to close again.
  if (m_bLibraryClosed) return;
  m_bLibraryClosed = TRUE;
  static const WORD wClose = kNewsClose;
  auto* pBuffer = new COutDataBuffer(0);
  pBuffer->m_pData = const_cast<WORD*>(&wClose);
  CExtDataDll*& pBinding = NewsLibraryBinding();
  if (!pBinding) pBinding = new CExtDataDll(kNewsLibrary);
  pBinding->GetOutData(pBuffer, &pBuffer, 0);
  // Detached before the delete, since the word is static storage and not the buffer's to free.
  pBuffer->m_pData = nullptr;
  delete pBuffer;
  delete pBinding;  // frees the library
  pBinding = nullptr;
}

void CViewSpecial::OnDestroy() {
  CloseNewsLibrary();
  CViewCutPage::OnDestroy();
}

void CViewSpecial::PostNcDestroy() {
  CloseNewsLibrary();
  CViewCutPage::PostNcDestroy();
}
