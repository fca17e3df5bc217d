/*
 * Lists the titles of an information node and passes the text of a chosen title on to the frame's
 * info browser. A node record arrives through OnNodeMessage or TakeInfoTreeNode, is copied into
 * m_Node and is requested by RequestData; OnCommData picks out the matching answer and
 * InsertTitles fills the list. Each row's item data points to a record that is also held in
 * m_ItemRecords, the owning list, so the two must change together. The commands at the end save
 * selected titles to the favourites file or delete them from the file the list came from.
 */
#include "views/pages/ViewInfoIndex.h"

#include <algorithm>
#include <cstring>

#include "app/mainframe/MainFrame.h"
#include "chartlib/display/PublicData.h"
#include "controls/lists/QevListCtrlBase.h"
#include "core/base/FixedField.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/StockRecord.h"
#include "core/connections/QevComm.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "views/info/InfoTextCtrl.h"
#include "views/info/ViewInfo.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "views/res/PageManageIds.h"

IMPLEMENT_DYNCREATE(CViewInfoIndex, CViewCutPage)

namespace {

const char kInfoIndexSource[] = "ViewInfoIndex";
// The catalogue font of report field names (报表字段文本).
constexpr short kInfoIndexHeaderFont = 2005;
const char kRecentFavourites[] = "\xD7\xEE\xBD\xFC\xCA\xD5\xB2\xD8.fav";  // 最近收藏.fav
const char kMyFavourites[] = "\xCE\xD2\xB5\xC4\xCA\xD5\xB2\xD8";           // 我的收藏
const char kMySearches[] = "\xCE\xD2\xB5\xC4\xBC\xEC\xCB\xF7";             // 我的检索
constexpr INT_PTR kBrowserRequest = 30786;
// The data length is a 4-byte integer at 416, and the data follows directly at 420.
constexpr size_t kAnswerLengthOffset = 416;
constexpr size_t kAnswerDataOffset = 420;

// Requester keys of the index views: apart from the info views' and the info tree's.
INT32 NextIndexRequesterKey() {
  // Incremented before use, so the first view gets 0x7D000001. Separate keys let OnCommData tell
  // the answers for one view from those for another.
  static INT32 s_lNext = 0x7D000000;
  return ++s_lNext;
}

// The message map stores the address of this variable, so the registered id has to live in a
// static and not be fetched in place.
const UINT s_nMsgInfoIndexModule = GetInfoModuleOperateMessage();

// Sends the page frame the three notices of the info menus (30756-30758) about one item.
void NotifyInfoModule(CWnd* pSender, INT_PTR nDataKind, const void* pData) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) return;
  const UINT nMessage = GetInfoModuleOperateMessage();
  for (INT_PTR nCommand : {30756, 30757, 30758}) {
    INT_PTR record[7] = {INT_PTR(pSender ? pSender->GetSafeHwnd() : nullptr), 1, nCommand, 1, INT_PTR(nMessage),
                         nDataKind, INT_PTR(pData)};
    // SendMessage returns after the frame has handled the notice, so the local record and the
    // caller's pData need to live no longer than this call.
    pFrame->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(record));
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CViewInfoIndex, CViewCutPage)
  ON_MESSAGE(INFOINDEX_NODE_MESSAGE, OnNodeMessage)
  ON_REGISTERED_MESSAGE(s_nMsgInfoIndexModule, OnInfoModuleMessage)
  ON_COMMAND(ID_INFOINDEX_ADD_FAVOURITES, OnAddFavourites)
  ON_COMMAND(ID_INFOINDEX_DELETE, OnDeleteSelected)
  ON_COMMAND(ID_INFOINDEX_SELECT_ALL, OnSelectAll)
  ON_UPDATE_COMMAND_UI(ID_INFOINDEX_ADD_FAVOURITES, OnUpdateItemCommand)
  ON_UPDATE_COMMAND_UI(ID_INFOINDEX_DELETE, OnUpdateItemCommand)
END_MESSAGE_MAP()

CViewInfoIndex::CViewInfoIndex() : m_lRequesterKey(NextIndexRequesterKey()) {}

CViewInfoIndex::~CViewInfoIndex() {
  // The records are freed through m_ItemRecords, since the list window that also holds their
  // pointers is normally destroyed by now.
  for (INT_PTR i = 0; i < m_ItemRecords.GetSize(); ++i) delete static_cast<InfoItemRecord*>(m_ItemRecords[i]);
  m_ItemRecords.RemoveAll();
  delete m_pList;
}

// ---- Window ----

int CViewInfoIndex::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CViewCutPage::OnCreate(lpCreateStruct) == -1) return -1;
  // A list that already exists is kept; a second one would leak the first and share its control
  // id.
  if (m_pList) return 0;
  m_pList = new CQevListCtrlBase;
  // Child, visible, border, a report without header or sorting, owner-drawn rows of one
  // height, the selection shown always.
  if (!m_pList->Create(0x5081CC09, CRect(0, 0, 10, 10), this, INFOINDEX_LIST_ID)) {
    delete m_pList;
    m_pList = nullptr;
    // The view still opens without its list, which is why other methods test m_pList before using
    // it.
    return 0;
  }
  m_pList->SetStyleType(21);
  ApplyListLook();
  return 0;
}

// Runs at creation and again from RefreshView, so that changed display options reach an existing
// list.
void CViewInfoIndex::ApplyListLook() {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  // The page's background and label colours of the display options.
  if (CPublicData* pData = GetPublicData()) {
    const COLORREF crBack = pData->GetColorOf(4, RGB(0, 0, 0));
    m_pList->SetBkColor(crBack);
    m_pList->SetTextBkColor(crBack);
    m_pList->SetTextColor(pData->GetColorOf(5, RGB(192, 192, 192)));
    // The titles read in the info font, as in the info view's own list; the header, hidden
    // here, takes the report field font.
    if (FontItem* pFont = pData->FindListEntry(INFO_FONT); pFont && pFont->font) m_pList->SetFont(pFont->font);
    if (CHeaderCtrl* pHeader = m_pList->GetHeaderCtrl())
      if (FontItem* pFont = pData->FindListEntry(kInfoIndexHeaderFont); pFont && pFont->font) pHeader->SetFont(pFont->font);
  }
  if (CHeaderCtrl* pHeader = m_pList->GetHeaderCtrl()) pHeader->ShowWindow(SW_HIDE);
}

CRect CViewInfoIndex::ListRect() {
  CRect rc;
  GetViewClientRect(&rc);
  return rc;
}

// Both arguments are ignored; the rectangle comes from the view's current client area.
void CViewInfoIndex::Layout(const CRect&, int) {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  const CRect rc = ListRect();
  m_pList->MoveWindow(&rc);
  // The column does not exist until InsertTitles or Reset has added it.
  if (m_pList->GetHeaderCtrl() && m_pList->GetHeaderCtrl()->GetItemCount() > 0)
    m_pList->SetColumnWidth(0, rc.Width() - 20);
  m_pList->ShowWindow(SW_SHOW);
}

void CViewInfoIndex::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  // Size messages can arrive before the list exists; Layout then returns at once.
  Layout(CRect(), 0);
}

void CViewInfoIndex::RefreshView(CPoint point) {
  CViewCutPage::RefreshView(point);
  ApplyListLook();
}

// ---- The node and the requests ----

LRESULT CViewInfoIndex::OnNodeMessage(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) {
    // A call without a record is a query: with wParam 0 and a visible list the answer is the
    // browser view itself, cast to a result, and otherwise -1.
    if (wParam == 0 && m_pList && m_pList->IsWindowVisible()) return reinterpret_cast<LRESULT>(FindInfoBrowser(4));
    return -1;
  }
  // The sender's record may go away: the view keeps its own copy. A title of the list names
  // an item whose text the browser shows; any other record is a node whose titles are asked.
  const auto* pRecord = reinterpret_cast<const InfoItemRecord*>(lParam);
  // The test compares addresses, not contents: only a record this view handed to its own list
  // counts as a title. Equal data from elsewhere is treated as a node.
  m_bNodeIsTitle = FALSE;
  for (INT_PTR i = 0; i < m_ItemRecords.GetSize(); ++i)
    if (m_ItemRecords[i] == pRecord) m_bNodeIsTitle = TRUE;
  std::memcpy(&m_Node, pRecord, sizeof m_Node);
  m_bHasNode = TRUE;
  RequestData();
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->SetFocus();
  return 0;
}

// TRUE means that the node was taken over, not that a request went out; the result of RequestData
// is not passed on.
BOOL CViewInfoIndex::TakeInfoTreeNode(const InfoItemRecord* pNode) {
  if (!pNode || !m_pList || !m_pList->GetSafeHwnd()) return FALSE;
  OnNodeMessage(0, reinterpret_cast<LPARAM>(pNode));
  return TRUE;
}

CView* CViewInfoIndex::FindInfoBrowser(int nKind) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) {
    WriteQuelboError(kInfoIndexSource, 757, "CViewInfoIndex::GetInfoBrowerView() Error1");
    return nullptr;
  }
  // Seven slots in the layout the frame expects, with the command in the third and the wanted kind
  // in the fourth. The frame returns the view pointer as the message result.
  INT_PTR record[7] = {0, 8, kBrowserRequest, nKind, 0, 0, 0};
  return reinterpret_cast<CView*>(pFrame->SendMessage(GetInfoModuleOperateMessage(), 0, reinterpret_cast<LPARAM>(record)));
}

BOOL CViewInfoIndex::RequestData() {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame || !pFrame->GetSafeHwnd() || !m_pList || !m_bHasNode) return FALSE;
  // A browser view is needed even when just titles are asked for; without one no request is sent.
  auto* pBrowser = dynamic_cast<CViewInfo*>(FindInfoBrowser(1));
  if (!pBrowser) return FALSE;
  pBrowser->WriteInfoHtml("", -1, nullptr);
  // The view's own fields are the default, and SplitInfoKeyFields replaces them when the node
  // brings its own key text.
  CString k1 = m_strKeys[0], k2 = m_strKeys[1], k3 = m_strKeys[2], k4 = m_strKeys[3];
  StockKey key{};
  const StockKey* pKey = nullptr;
  // The node's own key text and security name where it is asked; a node without them (a
  // bare title) is asked under the view's key fields and security.
  const int nMark = m_pList->GetSelectionMark();
  const BOOL bSelectedRecord = nMark >= 0 && m_pList->GetItemData(nMark) != 0;
  if (bSelectedRecord || m_Node.m_szKey[0] != 0) {
    SplitInfoKeyFields(FieldText(m_Node.m_szKey, sizeof m_Node.m_szKey), k1, k2, k3, k4);
    // The record's value field begins with the security's key in binary form.
    std::memcpy(&key, m_Node.m_value, sizeof key);
    pKey = &key;
  } else {
    // The current security is looked up once and then kept, so later requests without a key of
    // their own use the same one. If there is none, pKey stays null.
    if (!m_pStock) m_pStock = GetCurrentStock();
    if (m_pStock) pKey = &m_pStock->m_Key;
  }
  // The text of a title goes to the browser; the titles of a node come to this view.
  const INT32 lRequester = m_bNodeIsTitle ? pBrowser->GetRequesterKey() : m_lRequesterKey;
  // Each request takes a new number, so a late answer for an earlier node no longer matches in
  // OnCommData.
  m_cSequence = NextPacketSequence(0);
  int nLength = 0;
  // The record comes from new[] and belongs to this method, which releases it on both paths.
  BYTE* pRecord = BuildInfoRequest(pKey, m_cSequence, &nLength, INFO_REQ_TEXT, k1, lRequester, &m_Node.m_entry, k2,
                                   k3, k4);
  if (!pRecord || nLength <= 0) {
    delete[] pRecord;
    return FALSE;
  }
  const BOOL bInfoServer = k4.CompareNoCase("secrettree.ini") == 0 || k4.CompareNoCase("baseinfotree.ini") == 0;
  int nFlags = bInfoServer ? 5 : 1;
  // The 8 is added to either base: "secrettree.ini" with flag 'Y' gives 5 + 8 = 13, any other
  // fourth key without the flag stays at 1.
  if (m_cRequestFlag == 'Y' || m_cRequestFlag == 'y') nFlags += 8;
  SendInfoRequest(pRecord, nLength, nFlags);
  delete[] pRecord;
  return TRUE;
}

// RequestData frees the record as soon as this returns, so the receiver must not keep the pointer.
void CViewInfoIndex::SendInfoRequest(const BYTE* pRecord, int nLength, int nFlags) {
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendRequestRouted(pRecord, nLength, nFlags, 0);
}

LRESULT CViewInfoIndex::OnCommData(WPARAM wParam, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // At least 420 bytes are required, so that both the header and the length at 416 can be read.
  if (pNotify && pNotify->code == COMM_COMPLETE && pNotify->data && pNotify->total >= kAnswerDataOffset) {
    RequestHeader header;
    std::memcpy(&header, pNotify->data, sizeof header);
    INT32 lLength = 0;
    std::memcpy(&lLength, pNotify->data + kAnswerLengthOffset, sizeof lLength);
    // Type, requester and sequence must all match. Texts requested for the browser carry its key
    // and therefore go on to the base class.
    const BOOL bOwn = header.m_wType == INFO_REQ_TEXT && header.m_lRequester == m_lRequesterKey &&
                      header.m_cSequence == m_cSequence;
    if (bOwn) {
      // An answer of 1000 bytes in total can hold at most 580 bytes of data. The negative test
      // comes first, before the cast to an unsigned size.
      if (lLength < 0 || size_t(lLength) > pNotify->total - kAnswerDataOffset) {
        WriteQuelboError(kInfoIndexSource, __LINE__, "CViewInfoIndex: title answer longer than its record");
      } else {
        InsertTitles(pNotify->data + kAnswerDataOffset, lLength);
      }
      // An own answer ends here even when it was rejected; the base class does not see it.
      return 0;
    }
  }
  return CViewCutPage::OnCommData(wParam, lParam);
}

int CViewInfoIndex::InsertTitles(const BYTE* pBlock, int nLength) {
  if (!m_pList || !m_pList->GetSafeHwnd()) return 0;
  int nCount = 0;
  // The block is checked before the list is touched, so an unusable answer leaves the previous
  // titles in place. An empty one returns 0 without an error entry.
  const InfoListEntry* pEntries = CheckInfoDataHeader(pBlock, nLength, &nCount);
  if (!pEntries) {
    if (nLength > 0) WriteQuelboError(kInfoIndexSource, __LINE__, "CViewInfoIndex: the answer holds no titles");
    return 0;
  }
  // A node's titles replace the last node's.
  for (int i = m_pList->GetItemCount() - 1; i >= 0; --i) FreeItemRecord(i);
  // The records had to go first, because they are reached through the item data that this call
  // discards.
  m_pList->DeleteAllItems();
  if (m_pList->GetHeaderCtrl() && m_pList->GetHeaderCtrl()->GetItemCount() == 0)
    m_pList->InsertColumn(0, "\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED", LVCFMT_LEFT, ListRect().Width() - 30);  // 标题列表
  for (int i = 0; i < nCount; ++i) {
    // The title's entry comes from the answer, while security value and key text are taken over
    // from the node. The record can thus be requested later without the node.
    auto* pRecord = new InfoItemRecord{};
    std::memcpy(&pRecord->m_entry, &pEntries[i], sizeof pRecord->m_entry);
    std::memcpy(pRecord->m_value, m_Node.m_value, sizeof pRecord->m_value);
    std::memcpy(pRecord->m_szKey, m_Node.m_szKey, sizeof pRecord->m_szKey);
    pRecord->m_szKey[sizeof pRecord->m_szKey - 1] = 0;
    // The image index 1 marks a row whose record is complete with key and value; GetCommandState
    // and AddSelectedToFavourites test for a non-zero image.
    const int nItem = m_pList->InsertItem(LVIF_TEXT | LVIF_IMAGE, i, FormatInfoRowText(pEntries[i]), 0, 0, 1, 0);
    // A row that could not be inserted owns nothing, so its record is released before it reaches
    // m_ItemRecords.
    if (nItem < 0) {
      delete pRecord;
      continue;
    }
    // The row and m_ItemRecords share one pointer: the row finds its data by it, and OnNodeMessage
    // recognises a title by it.
    m_pList->SetItemData(nItem, reinterpret_cast<DWORD_PTR>(pRecord));
    m_ItemRecords.Add(pRecord);
  }
  return m_pList->GetItemCount();
}

// ---- Reset ----

void CViewInfoIndex::SetKeyFields(LPCSTR psz1, LPCSTR psz2, LPCSTR psz3, LPCSTR psz4) {
  m_strKeys[0] = psz1;
  // DeleteSelected uses this second field as the path of the file to rewrite.
  m_strKeys[1] = psz2;
  m_strKeys[2] = psz3;
  m_strKeys[3] = psz4;
}

void CViewInfoIndex::Reset(char cFlag) {
  // Any other character, such as the '-' sent by OnInfoModuleMessage, keeps the current flag.
  if (cFlag == 'Y' || cFlag == 'N' || cFlag == 'y' || cFlag == 'n') m_cRequestFlag = cFlag;
  if (m_pList && m_pList->GetSafeHwnd()) {
    for (int i = m_pList->GetItemCount() - 1; i >= 0; --i) FreeItemRecord(i);
    m_pList->DeleteAllItems();
    m_pList->SetFocus();
  }
  for (CString& key : m_strKeys) key.Empty();
  // The bytes of m_Node stay, but without this mark RequestData refuses to use them.
  m_bHasNode = FALSE;
  m_bNodeIsTitle = FALSE;
  if (m_pList && m_pList->GetSafeHwnd() && m_pList->GetHeaderCtrl() && m_pList->GetHeaderCtrl()->GetItemCount() == 0)
    m_pList->InsertColumn(0, "\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED", LVCFMT_LEFT, ListRect().Width() - 30);  // 标题列表
}

LRESULT CViewInfoIndex::OnInfoModuleMessage(WPARAM wParam, LPARAM) {
  // Other commands sent with the shared registered message are answered with -1.
  if (wParam != INFOINDEX_RESET) return -1;
  Reset('-');
  return 0;
}

void CViewInfoIndex::FreeItemRecord(int nItem) {
  auto* pRecord = reinterpret_cast<InfoItemRecord*>(m_pList->GetItemData(nItem));
  if (!pRecord) return;
  // Clearing the item data first leaves no dangling pointer in the row, and a second call for the
  // same row returns at the null test. The row itself remains and is removed by the caller.
  m_pList->SetItemData(nItem, 0);
  for (INT_PTR i = 0; i < m_ItemRecords.GetSize(); ++i)
    if (m_ItemRecords[i] == pRecord) {
      m_ItemRecords.RemoveAt(i);
      break;
    }
  // The node may be this title: its copy stays valid.
  delete pRecord;
}

// ---- Commands ----

int CViewInfoIndex::GetCommandState(UINT nID) {
  // The result is -1 for a command not handled here, 0 for disabled and 1 for enabled.
  if (nID != ID_INFOINDEX_ADD_FAVOURITES && nID != ID_INFOINDEX_DELETE) return -1;
  if (!m_pList || m_pList->GetSelectedCount() == 0) return 0;
  if (nID == ID_INFOINDEX_ADD_FAVOURITES) return 1;
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  // Row 0 stands for the whole list, since InsertTitles gives its rows the same image.
  item.iItem = 0;
  return m_pList->GetItem(&item) && item.iImage != 0 ? 1 : 0;
}

// Only state 1 enables the item, so the -1 of an unknown command disables it as well.
void CViewInfoIndex::OnUpdateItemCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(GetCommandState(pCmdUI->m_nID) == 1); }

void CViewInfoIndex::AddSelectedToFavourites() {
  if (!m_pList || !GetActiveChildFrame()) return;
  const CString strFile = GetFavoritesPath("") + kRecentFavourites;
  int nHandled = 0;
  for (int i = m_pList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pList->GetNextItem(i, LVNI_SELECTED)) {
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_PARAM;
    item.iItem = i;
    if (!m_pList->GetItem(&item) || !item.lParam) continue;
    InfoItemRecord record{};
    const auto* pItem = reinterpret_cast<const InfoItemRecord*>(item.lParam);
    // A non-zero image means the record already carries its own security and key text, and it is
    // copied whole.
    if (item.iImage != 0) {
      record = *pItem;
    } else {
      // A bare title: the view's security and key fields complete it.
      record.m_entry = pItem->m_entry;
      if (m_pStock) std::memcpy(record.m_value, &m_pStock->m_Key, sizeof record.m_value);
      CopyField(record.m_szKey, sizeof record.m_szKey,
                JoinInfoKeyFields(m_strKeys[0], m_strKeys[1], m_strKeys[2], m_strKeys[3]));
    }
    // The favourites file is written here, so that the success told below is true.
    CString k1, k2, k3, k4;
    SplitInfoKeyFields(FieldText(record.m_szKey, sizeof record.m_szKey), k1, k2, k3, k4);
    // An entry already in the file is not appended again but still counts as handled. A failed
    // write skips both the notice and the count, so the message below appears if at least one
    // title is in the file.
    if (!IsInfoItemInFile(&record.m_entry, strFile) &&
        !AppendInfoItemToFile(&record.m_entry, record.m_value, k1, k2, k3, k4, strFile)) {
      WriteQuelboError(kInfoIndexSource, __LINE__, "CViewInfoIndex: the favourites file cannot be written");
      continue;
    }
    NotifyInfoModule(this, 1, &record);
    ++nHandled;
  }
  if (nHandled > 0)
    ShowPageMessage("\xB3\xC9\xB9\xA6\xBC\xD3\xC8\xEB\xD7\xCA\xD1\xB6\xCA\xD5\xB2\xD8\xBC\xD0!",  // 成功加入资讯收藏夹!
                    MB_OK | MB_ICONWARNING);
}

void CViewInfoIndex::DeleteSelected() {
  if (!m_pList || m_pList->GetSelectedCount() == 0) return;
  if (ShowPageMessage("\xCA\xC7\xB7\xF1\xC9\xBE\xB3\xFD\xD5\xE2\xD0\xA9\xCA\xFD\xBE\xDD?",  // 是否删除这些数据?
                      MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  // The path is copied because it is still needed after the notices and the list changes below.
  const CString strFile = m_strKeys[1];
  // What stays, in list order, written at once after the file opened.
  CByteArray kept;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    if (m_pList->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) continue;
    const auto* pRecord = reinterpret_cast<const BYTE*>(m_pList->GetItemData(i));
    if (!pRecord) continue;
    // Records are packed end to end: with three rows and one selected, kept ends up holding two
    // records.
    const INT_PTR at = kept.GetSize();
    kept.SetSize(at + INT_PTR(sizeof(InfoItemRecord)));
    std::memcpy(kept.GetData() + at, pRecord, sizeof(InfoItemRecord));
  }
  CFile file;
  // Opening with modeCreate empties the file, which is why the remaining records were collected
  // beforehand. If it cannot be opened, the list stays as it is.
  if (strFile.IsEmpty() ||
      !file.Open(strFile, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary))
    return;
  if (kept.GetSize() > 0) file.Write(kept.GetData(), UINT(kept.GetSize()));
  // Runs backwards, because deleting a row shifts the indices of those after it. The record is
  // freed while the row can still name it.
  for (int i = m_pList->GetItemCount() - 1; i >= 0; --i)
    if (m_pList->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) {
      FreeItemRecord(i);
      m_pList->DeleteItem(i);
    }
  if (auto* pBrowser = dynamic_cast<CViewInfo*>(FindInfoBrowser(3))) pBrowser->WriteInfoHtml("", -1, nullptr);
  const int nFocused = m_pList->GetNextItem(-1, LVNI_FOCUSED);
  // The focused row becomes selected, so that the next command has something to act on.
  if (nFocused >= 0) m_pList->SetItemState(nFocused, LVIS_SELECTED, LVIS_SELECTED);
  const BOOL bEmpty = kept.GetSize() == 0;
  file.Close();
  // The steps below are just for a file left without records. It is closed before this point so
  // that it can be removed.
  if (!bEmpty) return;
  CInfoMenuItem menuItem;
  menuItem.m_strCaption = strFile.Find("Favorites\\") >= 0 ? kMyFavourites : kMySearches;
  // The larger of the two separator positions wins: "D:\x\Favorites\abc.fav" gives "abc.fav" and
  // then "abc". Without a separator both searches return -1 and the whole name is used.
  CString strTitle = strFile.Mid(std::max(strFile.ReverseFind('\\'), strFile.ReverseFind('/')) + 1);
  // The test for a position above 0 keeps a name that begins with its only dot from becoming
  // empty.
  if (strTitle.ReverseFind('.') > 0) strTitle = strTitle.Left(strTitle.ReverseFind('.'));
  menuItem.m_strName = strTitle;
  menuItem.m_strPath = strTitle;
  NotifyInfoModule(this, 2, &menuItem);
  RemoveOrEmptyFile(strFile, TRUE);
}

void CViewInfoIndex::SelectAll() {
  if (!m_pList) return;
  // Each row receives the focus in turn, and as a list has a single focused row, it ends on the
  // last one.
  for (int i = 0; i < m_pList->GetItemCount(); ++i)
    m_pList->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_pList->Invalidate();
}

void CViewInfoIndex::ShowTableContextMenu(UINT, int x, int y) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_INFO_INDEX_MENU)) return;
  // The popup belongs to the local menu and is destroyed with it on return, so it must not be kept
  // beyond the tracking call.
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  TrackPageMenu(pPopup, CPoint(x, y));
}

void CViewInfoIndex::OnContextMenu(CWnd*, CPoint point) {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  // The point is passed on unchanged, in the screen coordinates that the context menu message
  // delivers.
  ShowTableContextMenu(0, point.x, point.y);
}
