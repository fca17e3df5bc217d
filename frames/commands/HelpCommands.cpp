// The help menu of the page frames beside the help file: the online help page and the
// customer-service page, both configurable, and the context-help mode.
#include "app/res/resource.h"
#include "chartlib/display/PublicData.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "frames/commands/FrameCommands.h"
#include "views/pageview/ViewCutPage.h"

namespace {

#define TEXT_ONLINE_HELP "\xCD\xF8\xC9\xCF\xB0\xEF\xD6\xFA"          // 网上帮助
#define TEXT_SERVICE_CENTER "\xBF\xCD\xB7\xFE\xD6\xD0\xD0\xC4"      // 客服中心
constexpr char kDefaultOnlineHelp[] = "http://www.quelbo.example/download/hqhelp/help.htm;URL";
constexpr char kDefaultServiceCenter[] = "http://service.quelbo.example/";
constexpr DWORD kContextHelpBit = 0x10000000;

}  // namespace

void CKPChildFrame::OnUpdateOnlineHelp(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu) return;
  const CString strText = ReadProgramProfileString("system", TEXT_ONLINE_HELP, "");
  if (strText.IsEmpty()) return;
  // A Chinese text lines up behind two blanks, a Latin one behind three.
  CString strItem;
  strItem.Format(static_cast<BYTE>(strText[0]) >= 0x80 ? "  %s" : "   %s", static_cast<LPCSTR>(strText));
  pCmdUI->m_pMenu->ModifyMenu(pCmdUI->m_nID, MF_BYCOMMAND | MF_STRING, pCmdUI->m_nID, strItem);
}

void CKPChildFrame::OnOnlineHelp() {
  CString strKey, strSection;
  CString strLink = FindIniLink("InfoTree.ini", 0, strKey, strSection, TEXT_ONLINE_HELP);
  if (strLink.IsEmpty()) {
    // The profile names the key to look up, not the address.
    const CString strName = ReadProgramProfileString("system", TEXT_ONLINE_HELP, "");
    if (!strName.IsEmpty()) strLink = FindIniLink("InfoTree.ini", 0, strKey, strSection, strName);
  }
  if (strLink.IsEmpty()) {
    strLink = kDefaultOnlineHelp;
    strKey.Empty();
    strSection.Empty();
  }
  OpenWebLink(strLink, strSection, strKey);
}

void CKPChildFrame::OnServiceCenter() {
  CString strKey, strSection;
  CString strAddress = FindIniLink("InfoTree.ini", 0, strKey, strSection, TEXT_SERVICE_CENTER);
  if (strAddress.IsEmpty() && !strAddress.LoadString(IDS_SERVICE_CENTER)) strAddress.Empty();
  if (strAddress.IsEmpty()) strAddress = kDefaultServiceCenter;
  // The user's own browser, the link's kind field not applied; where the desktop has none,
  // the program's browser page.
  OpenWithDesktop(strAddress);
}

void CKPChildFrame::OnContextHelp() {
  CPublicData* pData = GetPublicData();
  const BOOL bOn = !pData->TestOptionBits(kContextHelpBit);
  if (bOn) pData->SetOptionBits(kContextHelpBit, 0);
  else pData->ClearOptionBits(kContextHelpBit, 0);
  if (!bOn || ::GetKeyState(VK_SHIFT) >= 0) return;
  // Shift: the object under the cursor is asked for its help at once, as a click there would.
  auto* pPage = dynamic_cast<CViewCutPage*>(GetActiveView());
  if (!pPage) return;
  CWnd* pTarget = pPage->GetTableGrid();
  if (!pTarget || !::IsWindow(pTarget->m_hWnd)) pTarget = pPage;
  CPoint point;
  ::GetCursorPos(&point);
  // A click's position is in the receiver's client coordinates.
  pTarget->ScreenToClient(&point);
  pTarget->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}
