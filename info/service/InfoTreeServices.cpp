/*
 * Opens what a clicked info tree item stands for and handles the answers to tree queries.
 * OpenInfoTreeItem branches on the item's kind: queries and title lists send requests, addresses
 * go to the active page, and saved items and files go to the browser. A query's answer comes
 * through TreeCommData to OnInfoTreeAnswer, which finds the asking item by the requester number,
 * writes a block and hands it to the active page. InstallInfoTreeServices passes these functions
 * to the news trees.
 */
#include "info/service/InfoTreeServices.h"

#include <cstring>
#include <vector>

#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/PageView.h"
#include "core/base/FixedField.h"
#include "core/info/InfoListEntry.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/DataWindowRegistry.h"
#include "info/service/InfoQueryBlock.h"
#include "info/service/InfoRecords.h"
#include "info/web/res/InfoBrowseIds.h"

namespace {
const char kTreeSource[] = "InfoTreeDisp";
const char kPromptCaption[] = "\xCC\xE1\xCA\xBE";  // 提示

BOOL IsProtectedTreeFile(const CString& strFile) {
  return strFile.CompareNoCase("secrettree.ini") == 0 || strFile.CompareNoCase("baseinfotree.ini") == 0;
}

// SendMessage returns only after the frame has handled the message, so drag may live on the stack;
// a posted message would carry a pointer to a dead object.
void SendDragToFrame(CPageFrame* pFrame, int nCommand, LPCSTR pszText) {
  DragData drag;
  drag.command = nCommand;
  drag.SetText(pszText);
  pFrame->SendMessage(g_nMsgCompileDragData, WPARAM(nCommand), reinterpret_cast<LPARAM>(&drag));
}

void RunTreeCommand(CNewsTreeCtrl* pTree, HTREEITEM, UINT nCommand) {
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return;
  const UINT nId = pTree->GetDlgCtrlID();
  // Control 32801 passes on every command but 1, control 32802 passes on all of them, and other
  // control ids pass on none.
  if ((nId == 32801 && nCommand != 1) || nId == 32802) pFrame->SendMessage(WM_COMMAND, nCommand);
}

void TreeCommData(CNewsTreeCtrl* pTree, WPARAM, LPARAM lParam) {
  OnInfoTreeAnswer(pTree, reinterpret_cast<const CommNotify*>(lParam));
}

// Undoes the registration that OpenInfoTreeItem makes for a query, so that a destroyed tree does
// not stay registered.
void TreeDestroyed(CNewsTreeCtrl* pTree) { UnregisterDataWindow(pTree); }

// The file of a title list's info path: the item's own, or for an item of a tree folder (its
// file is the folder's name) the provider's section of infopath.ini.
CString TitleListConfig(const CString& strFile) {
  // The empty name is tested first, because the settings path alone names a folder, whose
  // attributes would pass for those of a file.
  if (strFile.IsEmpty() || GetFileAttributes(GetPathOfType(PATH_SETTING) + strFile) == INVALID_FILE_ATTRIBUTES)
    return "infopath.ini";
  return strFile;
}
}  // namespace

CDlgKPInfoDataBrowse* ShowInfoItemInBrowser(CWnd* pParent, LPCSTR pszKey1, const StockKey* pStock,
                                            const InfoItemRecord* pRecords, const CPtrArray* pArrayB, LPCSTR pszKey2,
                                            LPCSTR pszKey3, LPCSTR pszKey4, LPCSTR pszCaption, int nCount,
                                            BYTE nMode) {
  // ShowInfoItem takes the caption before the keys, unlike this function; as they are all plain
  // strings, a swap would compile unnoticed. The static_cast checks nothing, so the result has to
  // be a CDlgKPInfoDataBrowse or null.
  return static_cast<CDlgKPInfoDataBrowse*>(ShowInfoItem(pParent, pszKey1, nullptr, pStock, nullptr, pArrayB,
                                                         pszCaption, pszKey2, pszKey3, pszKey4, pRecords, nCount,
                                                         nMode, 0));
}

void OpenInfoTreeItem(CNewsTreeCtrl* pTree, HTREEITEM hItem) {
  InfoTreeItem* pItem = pTree ? pTree->GetInfoItem(hItem) : nullptr;
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pItem || !pFrame) return;
  const CString strText = pTree->GetItemText(hItem);
  if (strText.IsEmpty()) return;
  const CString strTreePath = GetPathOfType(PATH_SETTING) + pTree->m_strTreeFile;
  if (pItem->kind == INFOTREE_QUERY) {
    int nSize = 0;
    // The item's address, cut to 32 bits, serves as the requester number; OnInfoTreeAnswer cuts
    // the addresses of the tree's items the same way to find the one that asked.
    BYTE* pQuery = BuildTextQueryRequest(pItem->value, pItem->query, INT32(reinterpret_cast<INT_PTR>(pItem)),
                                         NextPacketSequence(1), &nSize);
    if (pQuery && nSize > 0) {
      BYTE* pPacket = NewRequestPacket(nSize);
      std::memcpy(pPacket, pQuery, size_t(nSize));
      SetRequestConnection(reinterpret_cast<RequestHeader*>(pPacket), nSize, 0x102);
      // The answer comes to the tree.
      UnregisterDataWindow(pTree);
      RegisterDataWindow(pTree);
      CPtrArray packets;
      CWordArray lengths;
      packets.Add(pPacket);
      // Lengths are passed as WORD, so a query must stay within 65535 bytes.
      lengths.Add(WORD(nSize));
      DispatchDataRequests(0, &packets, &lengths, nullptr, DISPATCH_NO_SUBSCRIPTION | 2);
    }
    delete[] pQuery;
  }
  if ((pItem->kind == INFOTREE_STOCK_TITLES || pItem->kind == INFOTREE_TITLES) && IsProtectedTreeFile(pItem->file)) {
    // A protected item's check value lives in the tree file too; it is put back when changed.
    const CString strStored = GetIniString(pItem->file, strText, "", strTreePath);
    // A missing entry counts as changed too. Once the value is written back the click goes on as
    // usual; if writing fails, the user is warned and nothing opens.
    if (strStored.IsEmpty() || strStored.CompareNoCase(pItem->check) != 0) {
      if (!WriteIniString(pItem->file, strText, pItem->check, strTreePath)) {
        ::MessageBox(pTree->GetSafeHwnd(), "\xD3\xD1\xC7\xE9\xBE\xAF\xB8\xE6\xA3\xBA\xB8\xC3\xCF\xEE\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xB1\xBB\xB3\xCC"
                      "\xD0\xF2\xCD\xE2\xB2\xBF\xD0\xDE\xB8\xC4\xA3\xAC\xD4\xE2\xB5\xBD\xC6\xC6\xBB\xB5\xA3\xAC\xC7\xEB"
                      "\xB6\xCF\xBF\xAA\xD6\xD8\xC1\xAC\xA3\xA1",  // 友情警告：该项数据文件被程序外部修改，遭到破坏，请断开重连！
                          kPromptCaption, MB_ICONWARNING);
        return;
      }
    }
  }
  if (pItem->kind == INFOTREE_STOCK_TITLES || pItem->kind == INFOTREE_TITLES) {
    // The page's current view is told of the node; an info index lists its titles itself.
    IPageView* pView = pFrame->GetCurrentPageView();
    StockRecord* pStock = pItem->kind == INFOTREE_STOCK_TITLES ? pFrame->GetCurrentStock() : nullptr;
    // A stock title item without a current stock is not offered to the view. If the view takes the
    // node, the click ends there; otherwise the switch below requests the titles.
    if (pView && (pStock || pItem->kind == INFOTREE_TITLES)) {
      InfoItemRecord node{};
      CopyField(node.m_entry.m_szTitle, sizeof node.m_entry.m_szTitle, strText);
      CopyField(node.m_entry.m_szPath, sizeof node.m_entry.m_szPath, pItem->value);
      // Copies as many bytes as m_value holds, so m_value must not be larger than a StockKey. For
      // INFOTREE_TITLES it stays zero.
      if (pStock) std::memcpy(node.m_value, &pStock->m_Key, sizeof node.m_value);
      CopyField(node.m_szKey, sizeof node.m_szKey,
                JoinInfoKeyFields(INFO_KEY_FEATURED, nullptr, pItem->value, TitleListConfig(pItem->file)));
      if (pView->TakeInfoTreeNode(&node)) return;
    }
  }
  switch (pItem->kind) {
    case INFOTREE_ADDRESS: {
      CString strAddress = pItem->value;
      StockRecord* pStock = pFrame->GetCurrentStock();
      if (strAddress.Find('%') >= 0 && pStock) {
        // The trimmed stock code replaces each "%s": "page%s" with code "600000" becomes
        // "page600000". Without a current stock the address goes out unchanged.
        CString strCode = pStock->m_Key.GetCode();
        strAddress.Replace("%s", strCode.Trim());
      }
      SendDragToFrame(pFrame, 4105, strAddress);
      break;
    }
    case INFOTREE_SAVED_ITEMS: {
      int nCount = 0;
      InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, pItem->file);
      if (!pRecords || nCount <= 0) {
        delete[] pRecords;
        ::MessageBox(pTree->GetSafeHwnd(), "\xC3\xBB\xD3\xD0\xCA\xFD\xBE\xDD,\xC3\xFB\xB3\xC6\xBD\xAB\xB1\xBB\xD7\xD4\xB6\xAF\xC9\xBE\xB3\xFD!",
                          kPromptCaption, MB_ICONWARNING);  // 没有数据,名称将被自动删除!
        // The name goes from the tree (its data first).
        delete pItem;
        // The item data is cleared before DeleteItem so that nothing run during the deletion finds
        // the freed pointer. pItem is dead from here on, hence the return.
        pTree->SetItemData(hItem, 0);
        pTree->DeleteItem(hItem);
        return;
      }
      ShowInfoItemInBrowser(pFrame, "", nullptr, pRecords, nullptr, pItem->file, nullptr, nullptr, "", nCount, 1);
      // The records are freed as soon as the call returns, so the browser must not hold pointers
      // to them.
      delete[] pRecords;
      break;
    }
    case INFOTREE_STOCK_TITLES:
    case INFOTREE_TITLES: {
      StockKey key{};
      const StockKey* pKey = nullptr;
      if (pItem->kind == INFOTREE_STOCK_TITLES) {
        StockRecord* pStock = pFrame->GetCurrentStock();
        if (!pStock) return;
        // For stock titles pKey points at this local copy, which lasts through both the request
        // building and ExpectTitles; for INFOTREE_TITLES it stays null.
        key = pStock->m_Key;
        pKey = &key;
      }
      const WORD wKind = pItem->file.CompareNoCase("secrettree.ini") == 0 ? INFO_REQ_SECRET_LIST : INFO_REQ_LIST;
      const CString strConfig = TitleListConfig(pItem->file);
      int nLength = 0;
      BYTE* pRequest = BuildInfoRequest(pKey, NextPacketSequence(1), &nLength, wKind, INFO_KEY_FEATURED,
                                        INFOTREE_REQUESTER, nullptr, nullptr, pItem->value, strConfig);
      if (!pRequest) {
        WriteQuelboError(kTreeSource, __LINE__,
                         "\xCE\xDE\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6\xA3\xBA" + pItem->value);  // 无资讯路径：
        return;
      }
      CDlgKPInfoDataBrowse* pBrowse = CDlgKPInfoDataBrowse::GetReceiver();
      if (!pBrowse) pBrowse = ShowInfoItemInBrowser(pFrame, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, 0, 2);
      // The browser is told what to expect before the request goes out, so that even a quick
      // answer finds it ready. Both use the same path value and strConfig.
      if (pBrowse) pBrowse->ExpectTitles(INFO_KEY_FEATURED, pKey, strText, pItem->value, strConfig);
      pFrame->SendRequestRouted(pRequest, nLength, 5, 0);
      delete[] pRequest;
      break;
    }
    case INFOTREE_FILE_VIEW:
      ShowInfoItemInBrowser(pFrame, "", nullptr, nullptr, nullptr, nullptr, nullptr, pItem->file + " - " + pItem->extra,
                            pItem->value, 0, 1);
      break;
    default: break;
  }
}

void OnInfoTreeAnswer(CNewsTreeCtrl* pTree, const CommNotify* pNotify) {
  if (!pTree || !pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data ||
      pNotify->total < sizeof(RequestHeader))
    return;
  RequestHeader head;
  std::memcpy(&head, pNotify->data, sizeof head);
  if (head.m_wType != INFO_TEXT_QUERY || head.m_cSequence != NextPacketSequence(0)) return;
  // Only an answer to one of this tree's own items.
  HTREEITEM hFound = nullptr;
  // The requester number is never turned back into a pointer. It is only compared with the items
  // now in the tree, depth first with an explicit stack, so an item deleted since the query is not
  // touched.
  for (HTREEITEM h = pTree->GetRootItem(); h && !hFound; h = pTree->GetNextItem(h, TVGN_NEXT)) {
    std::vector<HTREEITEM> stack{h};
    while (!stack.empty() && !hFound) {
      HTREEITEM hAt = stack.back();
      stack.pop_back();
      // An item without data casts to 0 and would match a requester of 0; the second test rules
      // that out.
      if (INT32(reinterpret_cast<INT_PTR>(pTree->GetInfoItem(hAt))) == head.m_lRequester && pTree->GetInfoItem(hAt))
        hFound = hAt;
      for (HTREEITEM c = pTree->GetChildItem(hAt); c; c = pTree->GetNextSiblingItem(c)) stack.push_back(c);
    }
  }
  InfoTreeItem* pItem = hFound ? pTree->GetInfoItem(hFound) : nullptr;
  if (!pItem) return;
  const CString strBlock = WriteQueryBlock(pItem->extra, pNotify->data, int(pNotify->total));
  if (strBlock.IsEmpty()) return;
  // Without an active frame nothing is opened, although WriteQueryBlock has already run.
  if (CPageFrame* pFrame = GetActivePageFrame()) SendDragToFrame(pFrame, 4101, strBlock);
}

void InstallInfoTreeServices() {
  NewsTreeServices services;
  services.openItem = OpenInfoTreeItem;
  services.commData = TreeCommData;
  services.runCommand = RunTreeCommand;
  services.destroyed = TreeDestroyed;
  SetNewsTreeServices(services);
}
