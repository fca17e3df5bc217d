/*
 * Both constructors hand the template to the skinned page; the caption variant leaves the owner
 * null until someone sets it.
 */
#include "controls/dialogs/KPPropertyPageBase.h"

IMPLEMENT_DYNAMIC(CKPPropertyPageBase, CQevPropertyPage)

CKPPropertyPageBase::CKPPropertyPageBase(UINT nIDTemplate, CWnd* pOwner)
    : CQevPropertyPage(nIDTemplate), m_pOwner(pOwner) {}

CKPPropertyPageBase::CKPPropertyPageBase(UINT nIDTemplate, UINT nIDCaption)
    : CQevPropertyPage(nIDTemplate, nIDCaption) {}

CKPPropertyPageBase::~CKPPropertyPageBase() = default;
