// The information menu of the page frames: its fixed items (browser, information tree, search,
// favourites), the news and custom items that the menus build from InfoTree.ini, the links of
// the profile, and the opening of one link.
#include <cstring>

#include "app/bars/DialogBarMap.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MainMenuBuilders.h"
#include "app/mainframe/RegisteredMessages.h"
#include "app/startup/PageTemplateMap.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "formula/batch/DragData.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "views/ViewCutPage.h"
#include "core/securities/StockRecord.h"
#include "frames/PageFrameServices.h"
#include "frames/comm/FrameRequesterKey.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"

namespace {

#define TEXT_LINKS "\xCD\xE2\xB2\xBF\xB3\xAC\xC1\xAC\xBD\xD3\xC9\xE8\xD6\xC3"        // 外部超连接设置
#define TEXT_TRADE_LINKS "\xCD\xE2\xB2\xBF\xCE\xAF\xCD\xD0\xC9\xE8\xD6\xC3"           // 外部委托设置
#define TEXT_SINGLE_LINKS "\xB5\xA5\xB6\xC0\xB2\xCB\xB5\xA5\xCF\xEE\xC1\xAC\xBD\xD3"  // 单独菜单项连接
#define TEXT_BROWSER_SECTION "\xC4\xAC\xC8\xCF\xE4\xAF\xC0\xC0\xC6\xF7\xB5\xD8\xD6\xB7"  // 默认浏览器地址
#define TEXT_ADDRESS "\xB5\xD8\xD6\xB7"                                                   // 地址
#define TEXT_FAVOURITES_FILE "\xD7\xEE\xBD\xFC\xCA\xD5\xB2\xD8.fav"                     // 最近收藏.fav
#define TEXT_NO_FAVOURITES \
  "\xD7\xCA\xD1\xB6\xCA\xD5\xB2\xD8\xBC\xD0\xCA\xC7\xBF\xD5\xB5\xC4,\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xA1\xA3"  // 资讯收藏夹是空的,不能打开。
#define TEXT_FEATURE_PATH "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %s特色资讯路径

constexpr int kInfoPageTemplate = 28691;

// The index-th key with a value of one profile section, with its key name.
CString FindProfileLink(int nIndex, CString& strKey, LPCSTR pszSection) {
  CStringArray keys;
  ReadIniSectionKeys(pszSection, keys, GetProgramProfilePath());
  int n = 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString strValue = ReadProgramProfileString(pszSection, keys[i], "");
    if (strValue.IsEmpty()) continue;
    if (n++ == nIndex) {
      strKey = keys[i];
      return strValue;
    }
  }
  return CString();
}

}  // namespace

CString FindIniLink(LPCSTR pszFile, int nIndex, CString& strKey, CString& strSection, LPCSTR pszName) {
  const CString strFile = GetPathOfType(PATH_SETTING) + pszFile;
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, strFile);
  int n = 0;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    CStringArray keys;
    ReadIniSectionKeys(sections[i], keys, strFile);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      const CString strValue = GetIniString(sections[i], keys[k], "", strFile);
      // Keys without a value are not counted, so an empty one shifts no later item.
      if (strValue.IsEmpty()) continue;
      const bool bMatch = pszName && *pszName ? keys[k].CompareNoCase(pszName) == 0 : n == nIndex;
      ++n;
      if (!bMatch) continue;
      strKey = keys[k];
      strSection = sections[i];
      return strValue;
    }
  }
  return CString();
}

namespace {

// A dialog bar of the main frame shown when hidden and hidden when shown; FALSE when the
// main frame has no such bar.
BOOL ToggleMainDialogBar(WORD wType) {
  CMainFrame* pMain = GetMainFrame();
  CControlBar* pBar = GetMainFrameDialogBar(wType);
  if (!pMain || !pBar || !::IsWindow(pBar->GetSafeHwnd())) return FALSE;
  pMain->ShowControlBar(pBar, !pBar->IsWindowVisible(), FALSE);
  return TRUE;
}

}  // namespace

void CKPChildFrame::OnBrowserCommandRange(UINT nID) { OnBrowserCommand(int(nID)); }

namespace {
// The info page of a frame shows its page (96 a security's profile, 28490 the browser) for the
// security.
void ShowInfoPageOf(CKPChildFrame* pFrame, int nPage, StockRecord* pStock) {
  auto* pView = DYNAMIC_DOWNCAST(CViewCutPage, pFrame->GetCurrentView());
  if (pView) {
    PageParams params;
    params.Clear();
    params.type = 80;
    params.selector = nPage;
    if (pStock) params.stock = pStock->m_Key;
    pView->SetPageParams(&params);
  }
  pFrame->ActivateFrame(-1);
}
}  // namespace

void CKPChildFrame::OnBrowserCommand(int nID) {
  CMainCommandServices& services = GetMainCommandServices();
  switch (nID) {
    case 28490: {
      CKPChildFrame* pFrame = OpenPageByTemplate(kInfoPageTemplate, TRUE);
      if (pFrame) ShowInfoPageOf(pFrame, nID, nullptr);
      const CString strAddress = ReadProgramProfileString(TEXT_BROWSER_SECTION, TEXT_ADDRESS, "");
      if (pFrame && !strAddress.IsEmpty()) ShowInfoPage(pFrame->GetCurrentView(), strAddress, FALSE);
      return;
    }
    case 28491:
    case 28691: {
      // The company profile of the security shown here, in the info page of the template.
      StockRecord* pStock = GetCurrentStock();
      if (CKPChildFrame* pFrame = OpenPageByTemplate(nID, TRUE)) ShowInfoPageOf(pFrame, 96, pStock);
      return;
    }
    case 28496:
      if (CKPChildFrame* pFrame = OpenPageByTemplate(28496, TRUE)) pFrame->ActivateFrame(-1);
      return;
    case 28497:
      if (CKPChildFrame* pFrame = OpenPageByTemplate(28497, TRUE)) pFrame->ActivateFrame(-1);
      return;
    case 28500:
      if (!ToggleMainDialogBar(4103)) services.OpenWindow(UINT(nID), "CDlgToolBarTrade", this);
      return;
    case 28502: services.OpenWindow(UINT(nID), "CDlgInfoProvider", this); return;
    case 28508:
      if (!ToggleMainDialogBar(4101)) services.OpenWindow(UINT(nID), "CDlgToolBarInfoTree", this);
      return;
    case 28509: services.OpenWindow(UINT(nID), "CDlgInfoSearch", this); return;
    case 28510: {
      const CString strFile = GetFavoritesPath("") + TEXT_FAVOURITES_FILE;
      if (!PathExists(strFile)) {
        services.ShowMessage(this, TEXT_NO_FAVOURITES, nullptr, MB_OK);
        return;
      }
      services.OpenWindow(UINT(nID), "CDlgInfoSearch", this);
      return;
    }
    case 28512: services.OpenWindow(UINT(nID), "CDlgRealtimeComment", this); return;
    case 28585: OpenSystemSettings(10020); return;
    default: break;
  }
  if (nID < 28513 || nID > 28690) return;  // 28491-28511 without an item of their own: nothing
  CString strSection, strKey, strLink;
  if (nID == 28586 || nID == 28579) {
    strSection = TEXT_SINGLE_LINKS;
    strKey = nID == 28586 ? "Url" : "Url2";
    strLink = ReadProgramProfileString(strSection, strKey, "");
  } else if (FindInfoMenuLink(UINT(nID), GetPathOfType(PATH_SETTING) + "InfoTree.ini", strSection, strKey, strLink)) {
    // The item the news or custom menu shows under this id.
  } else if (nID >= 28575 && nID <= 28578) {
    strSection = TEXT_LINKS;
    strLink = FindProfileLink(nID - 28575, strKey, strSection);
  } else if (nID >= 28581 && nID <= 28584) {
    strSection = TEXT_TRADE_LINKS;
    strLink = FindProfileLink(nID - 28581, strKey, strSection);
  }
  if (!strLink.IsEmpty()) OpenWebLink(strLink, strSection, strKey);
}

void CKPChildFrame::OpenWebLink(const CString& strValue, const CString& strSection, const CString& strKey) {
  CKPChildFrame* pActive = GetActiveChildFrame();
  if (!pActive) return;
  CStringArray fields;
  SplitString(strValue, ";", fields);
  auto sendRequest = [&] {
    int nCount = 0;
    const INT32 lRequester = GetFrameRequesterKey(pActive);
    BYTE* pPacket = BuildInfoRequest(nullptr, NextPacketSequence(1), &nCount, 0x0502, TEXT_FEATURE_PATH, lRequester,
                                     nullptr, strSection, strKey, "InfoTree.ini");
    if (!pPacket) {
      WriteQuelboError("KPChildFrame", __LINE__, strSection + "-" + strKey);
      return;
    }
    if (nCount > 0) pActive->SendRequestAuto(pPacket, nCount, 1, 0);
    delete[] pPacket;
  };
  if (fields.GetSize() < 2) {
    sendRequest();
    return;
  }
  if (fields[1].CompareNoCase("EXE") == 0) {
    StartExternalProgram(GetAppDirectory() + fields[0], nullptr, nullptr, nullptr);
    return;
  }
  if (fields[1].CompareNoCase("Extern") == 0) {
    // The drive goes: the program lies below the installation.
    CString strPath = fields[0];
    strPath.Replace('\\', '/');
    if (strPath.GetLength() > 1 && strPath[1] == ':') strPath = strPath.Mid(2);
    strPath.TrimLeft('/');
    StartExternalProgram(GetAppDirectory() + strPath, nullptr, nullptr, nullptr);
    return;
  }
  const int nKind = GetLinkKind(fields[1]);
  auto field = [&](int n) { return n < fields.GetSize() ? fields[n] : CString(); };
  switch (nKind) {
    case 0: sendRequest(); return;
    case 4: {
      CString strProgram = field(2), strFolder = field(5);
      const CString strName = field(0);
      if (strName.IsEmpty() || strProgram.IsEmpty() || strName == "\xCE\xDE" || strProgram == "\xCE\xDE") return;  // 无
      if (strProgram.Find(':') < 0 || (strProgram.Find('\\') < 0 && strProgram.Find('/') < 0)) {
        // A path without a drive or a folder lies below the installation.
        CString strRelative = strProgram;
        strRelative.Replace('\\', '/');
        const int nSlash = strRelative.ReverseFind('/');
        CString strSub = nSlash >= 0 ? strRelative.Left(nSlash) : CString();
        strSub.Trim('/');
        strFolder = GetAppDirectory() + strSub + (strSub.IsEmpty() ? "" : "/");
        strProgram = strFolder + strRelative.Mid(nSlash + 1);
      }
      StartExternalProgram(strProgram, field(3), strFolder, field(4));
      return;
    }
    case 3: {
      DragData data;
      data.command = 3;
      data.SetText(fields[0]);
      pActive->SendMessage(g_nMsgCompileDragData, 4105, reinterpret_cast<LPARAM>(&data));
      sendRequest();
      return;
    }
    default: {
      // A web page (kinds 1, 2 and 5) for the information page.
      DragData data;
      data.command = nKind;
      data.SetText(fields[0]);
      pActive->SendMessage(g_nMsgCompileDragData, nKind == 5 ? 4105 : 4115, reinterpret_cast<LPARAM>(&data));
      return;
    }
  }
}
