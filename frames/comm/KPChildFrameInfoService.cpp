// The info service's answers the frame handles before routing: 0x0D04 (the user is known to
// the info service: its user record and the service table are asked for) and 0x0C0A (the
// user record fills InfoUserRecord; the table of the user's services makes the left info page
// and the system section of the info tree).
#include <cstring>

#include "datastore/files/MemBlock.h"

#include "app/bars/DlgToolBarInfoTree.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/connections/QevComm.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "frames/comm/RecordReaders.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/tables/TextTable.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "info/service/ZiXunUserGrade.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/comm/InfoService.h"
#include "info/service/InfoServicePage.h"
#include "info/service/InfoServiceRequests.h"
#include "info/service/InfoUserAnswer.h"

namespace {
#define TEXT_DOWNLOADING "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8,\xC7\xEB\xC9\xD4\xBA\xF2......"  // 正在下载,请稍候......

void NotifyInfoGradeWindow(CommNotify* pNotify) {
  CWnd* pGrade = InfoGradeWindow();
  if (pGrade && ::IsWindow(pGrade->GetSafeHwnd()))
    pGrade->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(pNotify));
}
}  // namespace

void CKPChildFrame::OnInfoUserAnswer(CommNotify* pNotify, int nLength, QEVHANDLE hHandle) {
  ForwardTradingAnswer(pNotify->data, nLength);
  NotifyInfoGradeWindow(pNotify);
  CCommConnection* pConnection = GetCommDataManager()->FindConnectionByHandle(hHandle);
  if (!pConnection) return;
  const CString strUser = GetLoginUserName(pConnection);
  const int nVersion =
      atoi(GetIniString("LastUpdated", InfoGradePrefix() + "leftinfo.htm", "0", GetProgramProfilePath()));
  if (!PathExists(GetLeftInfoPagePath())) WriteLeftInfoPage(TEXT_DOWNLOADING);
  if (CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(FALSE)) {
    pBar->RebuildTree();
    pBar->RefreshSidePage();
  }
  // The user record first: the service table's page is named by the user's grade.
  MemBlock block;
  if (PackInfoServiceRequest(BuildUserInfoQuery(strUser), kFnUserInfoQuery, GetFrameRequesterKey(this), block) > 0)
    pConnection->SendData(WrapInfoServicePacket(block.m_pData, block.m_nSize, GetFrameRequesterKey(this)).data(),
                          block.m_nSize + TEXT_TABLE_REQUEST_BLOCK_OFFSET);
  block.Free();
  std::vector<BYTE> request;
  if (BuildServiceTableRequest(strUser, nVersion, GetFrameRequesterKey(this), request) > 0)
    pConnection->SendData(request.data(), int(request.size()));
}

void CKPChildFrame::OnServiceTableAnswer(CommNotify* pNotify, int nLength) {
  const BYTE* p = pNotify->data;
  NotifyInfoGradeWindow(pNotify);
  ForwardTradingAnswer(p, nLength);
  if (nLength < TEXT_TABLE_ANSWER_PAYLOAD_OFFSET || ReadRecordInt(p, 4) != GetFrameRequesterKey(this)) return;
  // The table's length is checked against what arrived before the table is read.
  const INT32 nTable = ReadRecordInt(p, TEXT_TABLE_ANSWER_LENGTH_OFFSET);
  if (nTable < 0 || nTable > nLength - TEXT_TABLE_ANSWER_PAYLOAD_OFFSET) {
    WriteRunLog("info service: the service table's length reaches beyond its answer");
    return;
  }
  const BYTE* pBlock = nullptr;
  size_t nBlock = 0;
  std::vector<BYTE> storage;
  if (FindInfoServiceBlock(p, nLength, pBlock, nBlock, storage) == 1 &&
      InfoServiceBlockFunction(pBlock, nBlock) == kFnUserInfoQuery) {
    FillInfoUserRecordFromAnswer(pBlock, nBlock);
    return;
  }
  CTextTableColumns table;
  CString strError;
  if (ParseTextTableReply(table, p + TEXT_TABLE_ANSWER_PAYLOAD_OFFSET, size_t(nTable), strError) > 0) {
    // The info-tree bar's pane shows the page as it was written.
    if (BuildInfoServiceTree(table))
      if (CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(FALSE)) pBar->RefreshSidePage();
  } else {
    WriteRunLog("info service: the service table does not read: " + strError);
  }
  PostMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + 110, 0);
}
