// CTkToolControlBar: the standard tool-bar queries TB_GETBUTTONINFO and TB_GETIMAGELIST, through
// which owner-drawn menus find the image of a command on the bar. The bar's images live in the
// command profile; the list handed out holds a copy of each button's image at the button's index
// and keeps its handle for the bar's life, so that a reader may keep the handle.
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

namespace {

bool IsImageButton(CTkBarButton* pButton) {
  return pButton && !pButton->IsSeparatorItem() && pButton->GetCommandId() != 0 &&
         !pButton->IsKindOf(RUNTIME_CLASS(CTkBarContentExpandButton));
}

}  // namespace

int CTkToolControlBar::RefreshButtonImage(int nIndex) {
  CTkBarButton* pButton = GetButton(nIndex);
  if (!IsImageButton(pButton)) return -1;
  HICON hIcon = TkCmdManager()->GetCommandIconHandle(CTkPopupMenuWnd::ProfileOf(GetSafeHwnd()), pButton->GetCommandId());
  if (!hIcon) return -1;
  if (!m_hCommandImages) {
    ICONINFO info{};
    int cx = 16, cy = 16;
    if (::GetIconInfo(hIcon, &info)) {
      BITMAP bm{};
      if (info.hbmColor && ::GetObject(info.hbmColor, sizeof bm, &bm)) cx = bm.bmWidth, cy = bm.bmHeight;
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
    }
    m_hCommandImages = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, GetButtonsCount(), 4);
    if (!m_hCommandImages) return -1;
  }
  if (ImageList_GetImageCount(m_hCommandImages) <= nIndex &&
      !ImageList_SetImageCount(m_hCommandImages, UINT(GetButtonsCount())))
    return -1;
  return ImageList_ReplaceIcon(m_hCommandImages, nIndex, hIcon) == nIndex ? nIndex : -1;
}

LRESULT CTkToolControlBar::OnGetButtonInfo(WPARAM wParam, TBBUTTONINFO* pInfo) {
  if (!pInfo || pInfo->cbSize < sizeof(TBBUTTONINFO)) return -1;
  const int nIndex = (pInfo->dwMask & TBIF_BYINDEX) ? int(wParam) : CommandToIndex(UINT(wParam));
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton) return -1;
  if (pInfo->dwMask & TBIF_COMMAND) pInfo->idCommand = int(pButton->GetCommandId());
  if (pInfo->dwMask & TBIF_IMAGE) {
    const int nImage = RefreshButtonImage(nIndex);
    pInfo->iImage = nImage >= 0 ? nImage : I_IMAGENONE;
  }
  return nIndex;
}

void CTkToolControlBar::DestroyCommandImages() {
  if (m_hCommandImages) ImageList_Destroy(m_hCommandImages);
  m_hCommandImages = nullptr;
}
