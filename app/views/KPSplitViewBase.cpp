#include "app/views/KPSplitViewBase.h"

#include "frames/PageFrameServices.h"

IMPLEMENT_DYNCREATE(CKPSplitViewBase, CKPBaseView)

void CKPSplitViewBase::OnSplitCommand(UINT nCommand, WPARAM, LPARAM) {
  PageTrace().push_back("split command " + std::to_string(nCommand));
}
