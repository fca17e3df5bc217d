/*
 * Skins the page's push buttons when the page is initialised and undoes that when its window is
 * destroyed.
 */
#include "controls/dialogs/QevPropertyPage.h"

namespace {
constexpr DWORD kFirstPageRecordSize = 52;
}

IMPLEMENT_DYNCREATE(CQevPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CQevPropertyPage, CPropertyPage)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CQevPropertyPage::CQevPropertyPage() = default;

CQevPropertyPage::CQevPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {
  m_psp.dwSize = kFirstPageRecordSize;
}

CQevPropertyPage::~CQevPropertyPage() = default;

BOOL CQevPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_buttonSkinner.SubclassChildren(m_hWnd);
  return TRUE;
}

void CQevPropertyPage::OnDestroy() {
  // Comes before the base handler, while the child windows still exist to be given back their own
  // procedures.
  m_buttonSkinner.UnsubclassAll(m_hWnd);
  CPropertyPage::OnDestroy();
}
