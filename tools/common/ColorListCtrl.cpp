/*
 * Dresses a list view at creation with an image list, row and header styles and the shared
 * background colour, and lets a caller swap in a header subclass. The list owns the header object:
 * OnDestroy frees it, and the destructor does so when that handler has not run.
 */
#include "tools/common/ColorListCtrl.h"

COLORREF& ListBackgroundColor() {
  static COLORREF s_crBack = RGB(255, 255, 255);
  return s_crBack;
}

BEGIN_MESSAGE_MAP(CColorListCtrl, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CColorListCtrl::~CColorListCtrl() {
  if (m_pHeader) {
    // Detached first, because the CWnd destructor would otherwise destroy a header window that
    // belongs to the list.
    if (::IsWindow(m_pHeader->GetSafeHwnd())) m_pHeader->UnsubclassWindow();
    delete m_pHeader;
  }
}

int CColorListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CListCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  if (!GetImageList(LVSIL_SMALL)) {
    if (!m_images.GetSafeHandle()) m_images.Create(16, 16, ILC_COLOR32, 0, 1);
    SetImageList(&m_images, LVSIL_SMALL);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  }
  SetBkColor(ListBackgroundColor());
  return 0;
}

BOOL CColorListCtrl::SubclassHeader(int nKind) {
  // The list's own header child (id 0).
  const HWND hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  // One replacement per window: a second call returns FALSE, even for another kind.
  if (!hHeader || m_pHeader) return FALSE;
  m_pHeader = new CListHeaderCtrl(nKind);
  if (m_pHeader->SubclassWindow(hHeader)) return TRUE;
  delete m_pHeader;
  m_pHeader = nullptr;
  return FALSE;
}

void CColorListCtrl::OnDestroy() {
  if (m_pHeader) {
    if (::IsWindow(m_pHeader->GetSafeHwnd())) m_pHeader->UnsubclassWindow();
    delete m_pHeader;
    m_pHeader = nullptr;
  }
  CListCtrl::OnDestroy();
}
