/*
 * Keeps one entry per connection id, with a CCommConnection and, outside relay mode, a one-second
 * timer that holds the link up or moves on to another server. StartConnections makes the entries,
 * the timers connect them, and OnCommNotify takes the library's notices, updates handles and flags
 * and passes them to a CommSink. The menu functions build commands that OnConnectionsMenuCommand
 * decodes back to an id and a server name. Entries live in a map and their order in a list, which
 * must change together. Notices and timers set the process-wide connected flags only for
 * GetCommDataManager's own manager.
 */
#include "core/connections/CommDataManager.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/connections/QevComm.h"
#include "core/connections/CommConnection.h"
#include "core/base/FixedField.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/platform.h"

namespace {

const char kSourceName[] = "CommDataManager";
const char kSwitchSection[] = "\xCD\xA8\xD1\xB6\xC9\xE8\xD6\xC3-\xCA\xD0\xB3\xA1\xB7\xD6\xC0\xE0\xBF\xAA\xB9\xD8";  // 通讯设置-市场分类开关
const char kConnectedText[] = " \xD2\xD1\xC1\xAC\xBD\xD3";  //  已连接
const char kNotConnectedText[] = " \xC3\xBB\xD3\xD0\xC1\xAC\xBD\xD3";  //  没有连接
// The action words are put in front of server names in the menu and cut off again by
// ServerNameOfMenuText, so both sides must use these same bytes.
const char kDisconnectWord[] = "\xB6\xCF\xBF\xAA";  // 断开
const char kConnectWord[] = "\xC1\xAC\xBD\xD3";  // 连接

// Set only by GetCommDataManager. IsProcessWide compares against it, which keeps notices and
// timers of any other manager from writing the tables below.
CCommDataManager* g_pProcessWide = nullptr;
CString g_strSettingsFile;
CString g_strProfileFile;

// The process-wide tables, indexed by connection id; entry 0 stays 0.
int g_nConnected[7];
// One mask per connection id, apart from the mask each entry holds in m_wServedMarkets;
// IsOwnMarketServed reads this one, FindLiveConnection the entry's.
int g_nServedMarkets[7];

// Timers carry a registered id, looked up on every tick, so that a tick for an entry that is
// gone finds nothing.
std::map<UINT_PTR, CommThreadData*>& TimerEntries() {
  static std::map<UINT_PTR, CommThreadData*> entries;
  return entries;
}
// Raised before each use, so the first timer gets 0xC0A1 and a restarted timer gets a new id
// instead of its old one.
UINT_PTR g_nNextTimerId = 0xC0A0;

// The bit that stands for a connection in a served-markets mask. An id without a bit, such as
// CONNECTION_INFO, gives 0 and so never counts as served by any mask.
WORD ServedMarketBit(int nId) {
  switch (nId) {
    case CONNECTION_QUOTES: return 0x01;
    case CONNECTION_HK: return 0x02;
    case CONNECTION_OVERSEAS: return 0x04;
    case CONNECTION_FUTURES: return 0x08;
    case CONNECTION_FOREX: return 0x10;
    default: return 0;
  }
}

// Puts the caller's login values over those in the block; the server name is not touched. With
// bNonEmptyOnly, an empty text or a zero port keeps what the block has. Without it, empty values
// overwrite too, so an override with port 0 leaves the block with port 0.
void ApplyOverride(QevConnectBlock& block, const ServerOverride* pOverride, BOOL bNonEmptyOnly) {
  ServerOverride o;
  memcpy(&o, pOverride, sizeof o);
  // The length is bounded by the field size, so a field filled to its last byte without a
  // terminator is still read within its bounds.
  if (!bNonEmptyOnly || o.szUser[0]) FillField(block.user, sizeof block.user, o.szUser, strnlen(o.szUser, sizeof o.szUser));
  if (!bNonEmptyOnly || o.szPassword[0])
    FillField(block.password, sizeof block.password, o.szPassword, strnlen(o.szPassword, sizeof o.szPassword));
  if (!bNonEmptyOnly || o.szAddress[0])
    FillField(block.address, sizeof block.address, o.szAddress, strnlen(o.szAddress, sizeof o.szAddress));
  if (!bNonEmptyOnly || o.wPort) block.port = o.wPort;
}

// The server named by a menu text: the text itself, or what follows the action word.
CString ServerNameOfMenuText(LPCSTR pszText) {
  CString text(pszText ? pszText : "");
  for (LPCSTR word : {kDisconnectWord, kConnectWord}) {
    int n = static_cast<int>(strlen(word));
    // The text must be longer than the word: the four-byte word alone is returned whole, while the
    // word followed by "ABC" gives "ABC".
    if (text.GetLength() > n && strncmp(text, word, n) == 0) return text.Mid(n);
  }
  return text;
}

// The first entry, in the order the connections were made, for which the test holds (null
// when none); a test that never holds visits every entry. That order (quotes first) is the
// order of their timers, so the quotes connection logs in and gets its market list first.
template <typename Test>
CommThreadData* FindEntry(const CMapWordToPtr& entries, const std::vector<WORD>& order, Test&& test) {
  for (WORD wId : order) {
    void* p = nullptr;
    if (entries.Lookup(wId, p) && test(static_cast<CommThreadData*>(p))) return static_cast<CommThreadData*>(p);
  }
  return nullptr;
}

// The visitor's result is replaced by false, so FindEntry never stops early and each entry is
// visited.
template <typename Visit>
void ForEachEntry(const CMapWordToPtr& entries, const std::vector<WORD>& order, Visit&& visit) {
  FindEntry(entries, order, [&](CommThreadData* e) {
    visit(e);
    return false;
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Process-wide values

CCommDataManager* GetCommDataManager() {
  if (!g_pProcessWide) g_pProcessWide = new CCommDataManager;  // lives until the process ends
  return g_pProcessWide;
}

CCommConnection* GetConnection(int nId) { return GetCommDataManager()->GetConnection(nId); }

WORD GetConnectedConnectionCount() { return static_cast<WORD>(GetCommDataManager()->GetConnectedCount()); }

namespace {
// Lets the login getters take null to mean the quotes connection. The result is still null when
// there is no such connection, and the getters then return an empty string.
CCommConnection* ConnectionOrQuotes(CCommConnection* pConnection) {
  return pConnection ? pConnection : GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
}
}  // namespace

CString GetLoginUserName(CCommConnection* pConnection) {
  CCommConnection* c = ConnectionOrQuotes(pConnection);
  return c ? FieldText(c->Block().user, sizeof c->Block().user) : CString();
}

CString GetLoginPassword(CCommConnection* pConnection) {
  CCommConnection* c = ConnectionOrQuotes(pConnection);
  return c ? FieldText(c->Block().password, sizeof c->Block().password) : CString();
}


// The path is worked out on the first call and kept; a later change of the underlying path is not
// picked up while the kept string is not empty.
CString GetCommSettingsFile() {
  if (g_strSettingsFile.IsEmpty()) g_strSettingsFile = GetCommunicationIniPath();
  return g_strSettingsFile;
}

CString GetProgramProfileFile() {
  if (g_strProfileFile.IsEmpty()) g_strProfileFile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  return g_strProfileFile;
}

// One block shared by all entries. It starts as zeros, so until somebody fills it bAutoConnect is
// off and OnTimer goes straight to server rotation.
SiteBlock& GetProgramSiteBlock() {
  static SiteBlock site{};
  return site;
}

// Id -1 clears the whole table. Any other id outside 0 to 6 is ignored and gives 0; otherwise the
// stored value comes back.
int SetMarketConnected(int nId, int nValue) {
  if (nId == -1) {
    memset(g_nConnected, 0, sizeof g_nConnected);
    return 0;
  }
  if (nId < 0 || nId > 6) return 0;
  g_nConnected[nId] = nValue;
  return g_nConnected[nId];
}

// Id -1 clears the connected flags as well as the masks, unlike the same call on
// SetMarketConnected, which leaves the masks alone.
int SetServedMarkets(int nId, int nValue) {
  if (nId == -1) {
    memset(g_nConnected, 0, sizeof g_nConnected);
    memset(g_nServedMarkets, 0, sizeof g_nServedMarkets);
    return 0;
  }
  if (nId < 0 || nId > 6) return 0;
  g_nServedMarkets[nId] = nValue;
  return g_nServedMarkets[nId];
}

int GetMarketConnected(int nId) { return nId >= 0 && nId <= 6 ? g_nConnected[nId] : 0; }
int GetServedMarkets(int nId) { return nId >= 0 && nId <= 6 ? g_nServedMarkets[nId] : 0; }

// Tests the id's bit in a mask: 0x05 holds 0x01 and 0x04, so it covers CONNECTION_QUOTES and
// CONNECTION_OVERSEAS but not CONNECTION_HK.
BOOL IsMarketServed(int nId, int nFlags) { return (nFlags & ServedMarketBit(nId)) ? TRUE : FALSE; }

BOOL IsOwnMarketServed(int nId) {
  if (nId < 0 || nId > 6) return FALSE;
  return IsMarketServed(nId, g_nServedMarkets[nId]);
}

// ---------------------------------------------------------------------------------------------
// CommSink

LRESULT CommSink::ReconnectConnection(int nId, int, BOOL bDisconnectAll) {
  // Goes to the process-wide manager, whichever manager is delivering notices to this sink.
  GetCommDataManager()->ReconnectConnection(nId, bDisconnectAll);
  return 0;
}

LRESULT CommSink::OnMarketNotice(WPARAM, CommNotify*) { return 0; }
LRESULT CommSink::OnInfoNotice(WPARAM, CommNotify*) { return 0; }

// ---------------------------------------------------------------------------------------------
// CommThreadData

CommThreadData::CommThreadData(WORD wId, HWND hOwner, DWORD dwLoginType, const ServerOverride* pOverride,
                               CCommDataManager* pManager)
    : m_hOwner(hOwner), m_wId(wId), m_dwLoginType(dwLoginType), m_pManager(pManager) {
  CreateConnection(hOwner, dwLoginType, pOverride, pManager);
  // The timer comes after CreateConnection, since EnableTimer asks the connection for its state.
  // Relay mode has no timer, and m_bStartTimers is off while the settings window is open.
  if (!pManager->IsRelayMode() && pManager->m_bStartTimers) EnableTimer(TRUE);
}

CommThreadData::~CommThreadData() {
  // The timer and any worker end before the connection they use is deleted. Stop also has to run
  // here because the base destructor no longer reaches this class's override.
  Stop();
  delete m_pConnection;
}

BOOL CommThreadData::Stop() {
  KillWatchTimer();
  return CWorkThread::Stop();
}

// KillTimer does not take back a tick already in the message queue. Erasing the map entry as well
// means that such a late tick finds no object to call.
void CommThreadData::KillWatchTimer() {
  if (!m_nTimerId) return;
  KillTimer(m_hOwner, m_nTimerId);
  TimerEntries().erase(m_nTimerId);
  m_nTimerId = 0;
}

// Gives 1 when a connection is already there or in relay mode, 0 without an owner window or when
// the library refuses to start, and otherwise the result of the settings lookup. A lookup that
// finds nothing keeps the connection, but a failed CommInit deletes it, so an entry can exist with
// a null m_pConnection and callers must test for that.
int CommThreadData::CreateConnection(HWND hOwner, DWORD dwLoginType, const ServerOverride* pOverride,
                                     CCommDataManager* pManager) {
  if (m_pConnection) return 1;
  if (!hOwner) return 0;
  m_pConnection = new CCommConnection;
  QevConnectBlock& block = m_pConnection->Block();
  block.owner = hOwner;
  block.flags = 8;
  block.saveMark = 0;
  block.port = 0;
  block.connectionCode = dwLoginType;
  // In relay mode the library is not started here and no server is loaded; OnCommNotify later sets
  // the handle from the relayed notice.
  if (pManager->IsRelayMode()) return 1;

  CString file = GetCommSettingsFile();
  if (!m_pConnection->CommInit(file)) {
    delete m_pConnection;
    m_pConnection = nullptr;
    return 0;
  }
  int nResult = m_pConnection->LoadCurrentServer(m_wId, nullptr, file);
  // Applied after the lookup so that the caller's values win over the stored ones, empty ones
  // included.
  if (pOverride) ApplyOverride(block, pOverride, FALSE);
  return nResult;
}

void CommThreadData::MarkConnected(BOOL bConnected) {
  if (m_pManager->IsProcessWide()) SetMarketConnected(m_wId, bConnected ? 1 : 0);
}

// Removes the old timer first, so repeated calls leave at most one per entry. Switching on or off
// also brings the connected flag in line with what the library reports now.
void CommThreadData::EnableTimer(BOOL bOn) {
  KillWatchTimer();
  if (bOn) {
    UINT_PTR nId = ++g_nNextTimerId;
    // The id is recorded only when the system accepts the timer; on failure m_nTimerId stays 0 and
    // KillWatchTimer has nothing to do.
    if (SetTimer(m_hOwner, nId, 1000, TimerProc)) {
      m_nTimerId = nId;
      TimerEntries()[nId] = this;
    }
  }
  MarkConnected(m_pConnection && m_pConnection->IsConnected());
}

// The system passes only the timer id, so the map leads back to the object.
void CALLBACK CommThreadData::TimerProc(HWND, UINT, UINT_PTR nTimerId, DWORD) {
  auto it = TimerEntries().find(nTimerId);
  if (it != TimerEntries().end()) it->second->OnTimer();
}

// One step per second: wait out the countdown, leave a connect in progress alone, probe a live
// link, and otherwise connect again. A dead link is handled by the automatic first start once, and
// by rotation to the next server after that.
void CommThreadData::OnTimer() {
  try {
    CCommConnection* c = m_pConnection;
    if (!c || !c->Block().port || !c->Block().address[0]) return;
    // A countdown of 10 uses up ten ticks and the eleventh does the work, so the next look comes
    // about eleven seconds later; 3 gives about four.
    if (m_nCountdown > 0) {
      --m_nCountdown;
      return;
    }
    int nStatus = c->GetConnectStatus(0);
    // Connecting again now would drop the handle of the attempt still under way, since Connect
    // releases a held handle first.
    if (nStatus == COMM_STATE_HANDSHAKE || nStatus == COMM_STATE_CONNECTING) return;

    if (c->IsConnected()) {
      m_nCountdown = 10;
      // The send doubles as a probe of the link. A zero result counts as a dead link: it is
      // closed, and control falls through to connect again within this same tick.
      if (c->SendData(nullptr, -1)) {
        MarkConnected(TRUE);
        return;
      }
      m_nCountdown = 0;
      c->Disconnect();
    }
    MarkConnected(FALSE);

    CString file = GetCommSettingsFile();
    CIniSettings settings;
    SiteBlock& site = GetProgramSiteBlock();
    // The flag is set before anything is tried, so a failed lookup does not repeat this branch;
    // the next working tick rotates instead. ToggleConnection clears the flag when it disconnects,
    // which allows another automatic start.
    if (!m_bRandomStartDone && site.bAutoConnect) {
      // The first attempt of an automatic start: a random or the current server.
      m_bRandomStartDone = 1;
      if (GetSiteRandomFlag(&site, m_wId)) {
        ServerRecord record{};
        // When no server can be picked, the block keeps its server and the connect below uses that
        // one.
        if (settings.PickRandomServer(&record, m_wId, file)) {
          c->CopyServerRecord(&record, &site);
          settings.SaveCurrentServer(c->GetServerName(), m_wId, file);
        }
      } else if (!c->LoadCurrentServer(m_wId, nullptr, file)) {
        return;
      }
      // Later rotations go on after the server taken now.
      m_strServerName = c->GetServerName();
      // A shorter wait than the 10 used for rotation, so a failed first attempt moves on sooner.
      m_nCountdown = 3;
      c->Connect();
      return;
    }

    // Rotate to the next server of the kind.
    if (m_strServerName.IsEmpty()) m_strServerName = GetSiteServerName(&site, m_wId);
    ServerRecord record{};
    // Each success stores the new name, so the next call goes on from there. If no next server is
    // found, the same block is simply tried again.
    if (settings.SelectNextServer(m_strServerName, &record, m_wId, file)) {
      m_strServerName = FieldText(record.szName, sizeof record.szName);
      c->CopyServerRecord(&record, &site);
      settings.SaveCurrentServer(m_strServerName, m_wId, file);
    }
    m_nCountdown = 10;
    c->Connect();
    // Cleared only on this path: the automatic start above returns earlier, so IsFirstAttempt
    // still holds after it.
    m_bFirstAttempt = 0;
  } catch (...) {
    // Exceptions are logged and end here, because they must not pass through the system code that
    // calls the timer procedure. The timer goes on and the next tick tries again.
    WriteCoreError(kSourceName, __LINE__, "CommThreadData::TimerProc->\xD5\xE2\xC0\xEF\xB3\xF6\xB4\xED\xC1\xCB");  // CommThreadData::TimerProc->这里出错了
  }
}

// ---------------------------------------------------------------------------------------------
// CCommDataManager

CCommDataManager::CCommDataManager() : m_dwMainThreadId(GetCurrentThreadId()) {
  // Fills both cached paths up front; the calls are made for that effect and their results
  // dropped.
  GetCommSettingsFile();
  GetProgramProfileFile();
}

CCommDataManager::~CCommDataManager() { ReleaseAll(); }

BOOL CCommDataManager::IsProcessWide() const { return this == g_pProcessWide; }

int CCommDataManager::StartConnections(HWND hOwner, UINT, BOOL bQuotes, BOOL bInfo, BOOL bFutures, BOOL bForex,
                                       BOOL bHongKong, BOOL bOverseas, BOOL bRelay,
                                       const ServerOverride* pOverride) {
  // Set before any entry is made, because the CommThreadData constructor reads it to decide on the
  // library and the timer.
  m_bRelay = bRelay ? 1 : 0;
  CString profile = GetProgramProfileFile();
  auto switchedOn = [&](int nId) {
    // A switch missing from the profile counts as 1, so a kind is off only when the profile says
    // 0. Quotes do not pass through this test.
    return ReadIniIntDefault(kSwitchSection, GetConnectionKindWord(nId), 1, profile) != 0;
  };
  // Added first so that quotes lead m_order and the searches that follow it.
  if (bQuotes) AddConnection(CONNECTION_QUOTES, hOwner, LOGIN_QUOTES, pOverride);
  const struct {
    BOOL bOn;
    int nId;
    WORD wLoginType;
  } kinds[] = {{bInfo, CONNECTION_INFO, LOGIN_INFO},
               {bFutures, CONNECTION_FUTURES, LOGIN_FUTURES},
               {bForex, CONNECTION_FOREX, LOGIN_FOREX},
               {bHongKong, CONNECTION_HK, LOGIN_HK},
               {bOverseas, CONNECTION_OVERSEAS, LOGIN_OVERSEAS}};
  for (const auto& k : kinds)
    if (k.bOn && switchedOn(k.nId)) AddConnection(static_cast<WORD>(k.nId), hOwner, k.wLoginType, pOverride);
  return static_cast<int>(m_entries.GetCount());
}

int CCommDataManager::AddConnection(WORD wId, HWND hOwner, DWORD dwLoginType, const ServerOverride* pOverride) {
  if (!hOwner) return 0;
  // Checked first: a second entry would load the library, start a timer and clear the
  // connected flag of the id's live connection before it is thrown away.
  if (GetEntry(wId)) return 1;
  // The entry is stored even if its connection could not be made, and the result is still 1. Map
  // and order list are extended together, since FindEntry walks the list and looks up in the map.
  m_entries.SetAt(wId, new CommThreadData(wId, hOwner, dwLoginType, pOverride, this));
  m_order.push_back(wId);
  return 1;
}

CommThreadData* CCommDataManager::GetEntry(int nId) const {
  void* p = nullptr;
  // The range is checked before the cast, as 0x10001 would otherwise shrink to 1 and find the
  // wrong entry.
  if (nId < 0 || nId > 0xFFFF || !m_entries.Lookup(static_cast<WORD>(nId), p)) return nullptr;
  return static_cast<CommThreadData*>(p);
}

CCommConnection* CCommDataManager::GetConnection(int nId, CommThreadData** ppEntry) const {
  CommThreadData* pEntry = GetEntry(nId);
  if (ppEntry) *ppEntry = pEntry;
  return pEntry ? pEntry->m_pConnection : nullptr;
}

// Login types are not keys, so this walks the entries and takes the first match in creation order.
CCommConnection* CCommDataManager::GetConnectionByLoginType(DWORD dwLoginType, CommThreadData** ppEntry) const {
  CommThreadData* pEntry = FindEntry(m_entries, m_order, [&](CommThreadData* e) { return e->m_dwLoginType == dwLoginType; });
  if (ppEntry) *ppEntry = pEntry;
  return pEntry ? pEntry->m_pConnection : nullptr;
}

// Finds a link that can serve the id now: its own connection if that is up, or else another live
// one whose m_wServedMarkets holds the id's bit. For CONNECTION_HK, a live quotes entry with mask
// 0x03 would do. If neither exists, both results are null, even when the id has an entry of its
// own.
CCommConnection* CCommDataManager::FindLiveConnection(int nId, CommThreadData** ppEntry) const {
  CommThreadData* pEntry = GetEntry(nId);
  if (pEntry && pEntry->m_pConnection && pEntry->m_pConnection->IsConnected()) {
    if (ppEntry) *ppEntry = pEntry;
    return pEntry->m_pConnection;
  }
  CommThreadData* pOther = FindEntry(m_entries, m_order, [&](CommThreadData* e) {
    CCommConnection* c = e->m_pConnection;
    return e != pEntry && c && c->IsConnected() && IsMarketServed(nId, e->m_wServedMarkets);
  });
  if (ppEntry) *ppEntry = pOther;
  return pOther ? pOther->m_pConnection : nullptr;
}

BOOL CCommDataManager::IsEntryOfId(const CommThreadData* pEntry, int nId) {
  return pEntry && pEntry->m_wId == nId;
}

CCommConnection* CCommDataManager::FindConnectionByHandle(QEVHANDLE hHandle, int* pnId,
                                                          CommThreadData** ppEntry) const {
  // A null handle is turned away first, because connections that are not open hold null too and
  // the first of them would match.
  CommThreadData* pEntry = hHandle ? FindEntry(m_entries, m_order, [&](CommThreadData* e) {
    return e->m_pConnection && e->m_pConnection->GetHandle() == hHandle;
  }) : nullptr;
  if (pnId) *pnId = pEntry ? pEntry->m_wId : -1;
  if (ppEntry) *ppEntry = pEntry;
  return pEntry ? pEntry->m_pConnection : nullptr;
}

// Hands out entries that EnableTimers marked as pending and that have no handle yet. The mark is
// cleared on the way out, so repeated calls give each such id once and then -1.
int CCommDataManager::TakeUnstartedConnection() {
  CommThreadData* pEntry = FindEntry(m_entries, m_order, [](CommThreadData* e) {
    return e->m_pConnection && !e->m_pConnection->GetHandle() && e->m_bStartPending;
  });
  if (!pEntry) return -1;
  pEntry->m_bStartPending = 0;
  return pEntry->m_wId;
}

int CCommDataManager::GetConnectedCount(int* pnConfiguredUnconnected) const {
  int nConnected = 0;
  if (pnConfiguredUnconnected) *pnConfiguredUnconnected = 0;
  // Used as a plain walk: the test returns false throughout. Connected is read from the
  // process-wide table, without asking the library; the optional second count takes unconnected
  // entries whose block has both a port and a server name.
  FindEntry(m_entries, m_order, [&](CommThreadData* e) {
    if (e->m_wId <= 6 && g_nConnected[e->m_wId]) {
      ++nConnected;
    } else if (pnConfiguredUnconnected && e->m_pConnection) {
      const QevConnectBlock& block = e->m_pConnection->Block();
      if (block.port && block.serverName[0]) ++*pnConfiguredUnconnected;
    }
    return false;
  });
  return nConnected;
}

BOOL CCommDataManager::IsFirstAttempt(int nId) const {
  CommThreadData* pEntry = GetEntry(nId);
  return pEntry && pEntry->m_pConnection ? pEntry->m_bFirstAttempt : FALSE;
}

BOOL CCommDataManager::IsFirstAttemptByHandle(QEVHANDLE hHandle) const {
  CommThreadData* pEntry = nullptr;
  FindConnectionByHandle(hHandle, nullptr, &pEntry);
  return pEntry ? pEntry->m_bFirstAttempt : FALSE;
}

// Drops the present link, takes the override or the stored server, and connects. Here the override
// replaces every login field, so empty values count, whereas ReconnectWithServer keeps the block's
// values for them.
void CCommDataManager::ConnectServer(int nId, BOOL, const ServerOverride* pOverride, WORD wExtraFlags) {
  CommThreadData* pEntry = nullptr;
  CCommConnection* c = GetConnection(nId, &pEntry);
  if (!c) return;
  if (c->GetHandle()) c->Disconnect();
  if (pOverride) {
    ApplyOverride(c->Block(), pOverride, FALSE);
  } else if (!c->LoadCurrentServer(nId, nullptr, GetCommSettingsFile())) {
    return;
  }
  // The extra bits are added to those already in the block and are not taken out after the
  // connect.
  c->Block().flags = static_cast<SHORT>(c->Block().flags | wExtraFlags);
  // Holds the timer back for three ticks so that it does not rotate to another server while this
  // attempt is starting.
  pEntry->m_nCountdown = 3;
  c->Connect();
}

void CCommDataManager::ReconnectWithServer(CCommConnection* pConnection, const ServerOverride* pOverride) {
  if (!pConnection) return;
  if (pConnection->GetHandle()) pConnection->Disconnect();
  if (pOverride) ApplyOverride(pConnection->Block(), pOverride, TRUE);
  // Marks the new login values as unsaved. OnCommNotify writes them to the settings file on the
  // first connected or received notice, so values that never connect are not stored.
  pConnection->Block().saveMark = kSaveRecordMark;
  pConnection->Connect();
}

void CCommDataManager::ReconnectConnection(int nId, BOOL bDisconnectAll) {
  CommThreadData* pEntry = nullptr;
  CCommConnection* c = GetConnection(nId, &pEntry);
  if (!c) return;
  // This also clears the handle of the connection itself, so the check below then finds nothing
  // left to close.
  if (bDisconnectAll) ToggleConnection(-1, nullptr);
  if (c->GetHandle()) c->Disconnect();
  if (c->LoadCurrentServer(nId, nullptr, GetCommSettingsFile())) {
    pEntry->m_nCountdown = 3;
    c->Connect();
  }
}

// Id -1 disconnects all entries. Otherwise a menu text naming a different server switches to it
// and connects, while the current server's own text closes a live link or opens a dead one.
void CCommDataManager::ToggleConnection(int nId, LPCSTR pszServerName) {
  if (nId == -1) {
    ForEachEntry(m_entries, m_order, [](CommThreadData* e) {
      if (!e->m_pConnection) return;
      // Without this reset, a timer still running or started later would skip the automatic start
      // and go straight to rotation.
      e->m_bRandomStartDone = 0;
      e->m_wServedMarkets = 0;
      e->m_pConnection->Disconnect();
      e->MarkConnected(FALSE);
    });
    return;
  }
  // Accepts a whole menu command: the low four bits hold the id and the bits above them the
  // server's place in the list.
  nId &= 0x0F;
  CommThreadData* pEntry = nullptr;
  CCommConnection* c = GetConnection(nId, &pEntry);
  if (!c) return;

  // Another server is chosen only by its whole name; a block without a name never switches.
  CString current = c->GetServerName();
  CString wanted = ServerNameOfMenuText(pszServerName);
  // Disconnecting clears the handle, so after a switch the test further down takes the connect
  // branch. If the wanted record cannot be read, the block is unchanged and the old server is
  // connected again.
  if (pszServerName && !current.IsEmpty() && wanted.CompareNoCase(current) != 0) {
    c->Disconnect();
    CIniSettings settings;
    CString file = GetCommSettingsFile();
    ServerRecord record{};
    if (settings.ReadServerRecord(wanted, &record, nId, file)) {
      pEntry->m_strServerName = wanted;
      c->CopyServerRecord(&record, &GetProgramSiteBlock());
      settings.SaveCurrentServer(wanted, nId, file);
    }
  }
  if (c->IsConnected()) {
    // This branch does not start the timer. A menu command has already switched it off, so the
    // link stays down as the user asked.
    pEntry->m_bRandomStartDone = 0;
    pEntry->m_wServedMarkets = 0;
    c->Disconnect();
    pEntry->MarkConnected(FALSE);
  } else {
    pEntry->m_nCountdown = 3;
    c->Connect();
    // Starts the watch again, which the menu handler stopped before calling here.
    pEntry->EnableTimer(TRUE);
  }
}

// Id -1 means all entries, and also marks each one pending for TakeUnstartedConnection, even when
// bOn is FALSE. A single id, or a login type with bByLoginType, changes the timer alone.
void CCommDataManager::EnableTimers(BOOL bOn, int nId, BOOL bByLoginType) {
  if (nId == -1) {
    ForEachEntry(m_entries, m_order, [&](CommThreadData* e) {
      if (!e->m_pConnection) return;
      e->EnableTimer(bOn);
      e->m_bStartPending = 1;
    });
    return;
  }
  CommThreadData* pEntry = nullptr;
  if (bByLoginType)
    GetConnectionByLoginType(static_cast<DWORD>(nId), &pEntry);
  else
    pEntry = GetEntry(nId);
  if (pEntry) pEntry->EnableTimer(bOn);
}

LRESULT CCommDataManager::OnCommNotify(CommSink* pSink, WPARAM wParam, LPARAM lParam) {
  // The application's main thread; without an application object, the manager's own.
  const CWinApp* pApp = AfxGetApp();
  const DWORD dwMainThread = pApp && pApp->m_nThreadID ? pApp->m_nThreadID : m_dwMainThreadId;
  // Outside relay mode, a call on any other thread is dropped, which keeps the entries and their
  // order list in the hands of one thread.
  if (!m_bRelay && GetCurrentThreadId() != dwMainThread) return 0;
  if (!lParam) return 0;
  if (wParam == COMM_REQUEST_CONNECT || wParam == COMM_REQUEST_IS_CONNECTED || wParam == COMM_REQUEST_DISCONNECT) {
    // Only a connection of this manager is acted on.
    auto* pWanted = reinterpret_cast<CCommConnection*>(lParam);
    // Only the pointer value is compared, so an address that belongs to no entry is never
    // followed.
    if (!FindEntry(m_entries, m_order, [&](CommThreadData* e) { return e->m_pConnection == pWanted; })) return 0;
    if (wParam == COMM_REQUEST_CONNECT) return pWanted->Connect();
    if (wParam == COMM_REQUEST_IS_CONNECTED) return pWanted->IsConnected();
    return pWanted->Disconnect();
  }

  auto* pNotify = reinterpret_cast<CommNotify*>(lParam);
  if (m_bRelay && pNotify->kind == COMM_CONNECTED) {
    CommThreadData* pEntry = GetEntry(static_cast<int>(pNotify->connectionCode));
    if (!pEntry || !pEntry->m_pConnection) return 0;
    // A relayed notice arrives with the connection id in connectionCode. It is swapped for the
    // login type before the sink sees it, and the handle is stored now because the search by
    // handle below depends on it.
    pNotify->connectionCode = pEntry->m_dwLoginType;
    pEntry->m_pConnection->SetHandle(pNotify->handle);
  }
  if (!pSink) return 0;

  int nId = -1;
  CCommConnection* c = FindConnectionByHandle(pNotify->handle, &nId);
  // A handle that no entry holds cannot be sorted by kind, so both sink methods get the notice.
  if (!c) {
    pSink->OnMarketNotice(wParam, pNotify);
    pSink->OnInfoNotice(wParam, pNotify);
    return 0;
  }
  // nId was found before this clears the handle, so the flag update and the routing below still
  // work for the closed link.
  if (pNotify->kind == COMM_DISCONNECTED && pNotify->code != 0) c->ReleaseHandle();
  if (pNotify->kind == COMM_CONNECTED && IsProcessWide()) SetMarketConnected(nId, 1);
  // Cleared as the link goes, not at the watch timer's next look some seconds later: the link
  // light, which the frame repaints on this notice, must not show a dead link as live.
  if (pNotify->kind == COMM_DISCONNECTED && IsProcessWide()) SetMarketConnected(nId, 0);
  if ((pNotify->kind == COMM_CONNECTED || pNotify->kind == COMM_RECEIVED) && c->Block().saveMark == kSaveRecordMark) {
    // Cleared before the write for two reasons: FillRecord copies the mark into the record, and a
    // later notice must not store it again.
    c->Block().saveMark = 0;
    c->WriteServerRecord(GetCommSettingsFile());
  }
  // Tested before the range check, so an info notice goes to its own handler whatever ids that
  // range spans.
  if (nId == CONNECTION_INFO) return pSink->OnInfoNotice(wParam, pNotify);
  if (nId >= CONNECTION_QUOTES && nId <= CONNECTION_OVERSEAS) return pSink->OnMarketNotice(wParam, pNotify);
  return 0;
}

// Works in two passes: each entry leaves the map and the order list, is stopped and disconnected,
// and only then are the objects deleted. A lookup made during a disconnect therefore no longer
// finds the entry, while the object itself still exists.
void CCommDataManager::ReleaseAll() {
  m_destroy.RemoveAll();
  while (!m_entries.IsEmpty()) {
    // The walk starts afresh each round, because removing a key makes an earlier position useless.
    POSITION pos = m_entries.GetStartPosition();
    WORD wId = 0;
    void* p = nullptr;
    m_entries.GetNextAssoc(pos, wId, p);
    m_entries.RemoveKey(wId);
    std::erase(m_order, wId);
    auto* pEntry = static_cast<CommThreadData*>(p);
    pEntry->Stop();
    CCommConnection* c = pEntry->m_pConnection;
    if (c && c->GetHandle()) {
      CString name = c->GetServerName();
      if (c->Disconnect() != 0) WriteCoreError(kSourceName, __LINE__, name);
    }
    m_destroy.Add(pEntry);
  }
  for (INT_PTR i = 0; i < m_destroy.GetSize(); ++i) delete static_cast<CommThreadData*>(m_destroy[i]);
  m_destroy.RemoveAll();
}

// ---------------------------------------------------------------------------------------------
// Status text and the connections menu

CString CCommDataManager::GetStatusText() {
  // One line per entry, giving the name and either the connected word with a non-zero status
  // number or the stored status text, with the disconnect word as fallback. Each block is first
  // reloaded from the settings file, so asking for the text also refreshes the block.
  CString text;
  CString file = GetCommSettingsFile();
  ForEachEntry(m_entries, m_order, [&](CommThreadData* pEntry) {
    CCommConnection* c = pEntry->m_pConnection;
    if (!c || !c->LoadCurrentServer(pEntry->m_wId, nullptr, file)) return;
    CString line = c->GetServerName() + "\xA3\xBA";  // ：
    if (c->IsConnected()) {
      line += kConnectWord;
      if (c->Block().statusNumber) {
        CString number;
        number.Format(" %i", static_cast<int>(c->Block().statusNumber));
        line += number;
      }
    } else {
      line += pEntry->m_strStatusText.IsEmpty() ? CString(kDisconnectWord) : pEntry->m_strStatusText;
    }
    if (!text.IsEmpty()) text += "\r\n";
    text += line;
  });
  return text;
}

// Adds an item for each connection whose current server can be loaded and returns how many are
// connected. The fixed commands at the end are optional.
int CCommDataManager::BuildConnectionsMenu(CommMenu& menu, BOOL bAddFixed) {
  int nConnected = 0;
  CString file = GetCommSettingsFile();
  ForEachEntry(m_entries, m_order, [&](CommThreadData* pEntry) {
    CCommConnection* c = pEntry->m_pConnection;
    if (!c || !c->LoadCurrentServer(pEntry->m_wId, nullptr, file)) return;
    BOOL bConnected = c->IsConnected();
    if (bConnected) ++nConnected;
    CommMenuItem item;
    // The word names what a click will do, so a connected server gets the disconnect word. Only a
    // popup has the state added to its own text, as its action word sits on an item inside.
    BuildServerSubmenu(item, pEntry->m_wId, c->GetServerName(), bConnected ? kDisconnectWord : kConnectWord);
    if (item.nFlags & CommMenuItem::ITEM_POPUP) item.strText += bConnected ? kConnectedText : kNotConnectedText;
    menu.push_back(std::move(item));
  });
  if (bAddFixed) {
    if (!menu.empty()) menu.push_back(CommMenuItem{"", 0, CommMenuItem::ITEM_SEPARATOR, {}});
    // With a single link up, that connection's own item already does the same job.
    if (nConnected > 1) menu.push_back(CommMenuItem{"\xB6\xCF\xBF\xAA\xCB\xF9\xD3\xD0", COMM_MENU_DISCONNECT_ALL, 0, {}});  // 断开所有
    menu.push_back(CommMenuItem{"\xCD\xA8\xD1\xB6\xC9\xE8\xD6\xC3...", COMM_MENU_SETTINGS, 0, {}});  // 通讯设置...
    menu.push_back(CommMenuItem{"\xC8\xAB\xB2\xBF\xD6\xD8\xD0\xC2\xC1\xAC\xBD\xD3...", COMM_MENU_RECONNECT_ALL, 0, {}});  // 全部重新连接...
  }
  return nConnected;
}

// Two or more stored servers give a popup with one item each. With fewer, the item itself carries
// the action word, and its command is just the id.
void CCommDataManager::BuildServerSubmenu(CommMenuItem& item, int nId, LPCSTR pszCurrentName,
                                          LPCSTR pszActionWord) {
  CStringArray servers;
  CIniSettings settings;
  settings.ListServers(servers, nId, GetCommSettingsFile());
  CString current(pszCurrentName ? pszCurrentName : "");
  if (servers.GetSize() >= 2) {
    item.strText = current;
    item.nCommand = 0;
    item.nFlags = CommMenuItem::ITEM_POPUP;
    item.submenu.clear();
    for (INT_PTR i = 0; i < servers.GetSize(); ++i) {
      CommMenuItem server;
      // Index and id share one number: server 2 of id 3 is the base plus 35, and 35 & 15 gives
      // back 3. This needs ids below 16 and a base whose low four bits are zero.
      server.nCommand = COMM_MENU_SERVER_BASE + 16 * static_cast<UINT>(i) + static_cast<UINT>(nId);
      if (servers[i].CompareNoCase(current) == 0) {
        // ToggleConnection strips this word again and sees the current name, so the click toggles
        // the link instead of switching servers.
        server.strText = CString(pszActionWord) + servers[i];
        server.nFlags = CommMenuItem::ITEM_CHECKED;
      } else {
        server.strText = servers[i];
      }
      item.submenu.push_back(std::move(server));
    }
  } else {
    item.strText = CString(pszActionWord) + current;
    item.nCommand = static_cast<UINT>(nId);
    item.nFlags = 0;
    item.submenu.clear();
  }
}

BOOL CCommDataManager::OnConnectionsMenuCommand(UINT nCommand, LPCSTR pszMenuText) {
  switch (nCommand) {
    case COMM_MENU_DISCONNECT_ALL:
      // Timers go first; otherwise a tick could open the links again after they are closed.
      EnableTimers(FALSE, -1, FALSE);
      ToggleConnection(-1, nullptr);
      return TRUE;
    case COMM_MENU_SETTINGS: {
      CCommConnection* c = GetConnection(GetMainConnectionId());
      if (!c) return TRUE;
      // While the settings window is open, a new entry gets no timer of its own. The old value is
      // put back afterwards, so a setting that was already off stays off.
      BYTE bStartTimers = m_bStartTimers;
      m_bStartTimers = 0;
      c->OpenSettings(2, nullptr);
      m_bStartTimers = bStartTimers;
      return TRUE;
    }
    case COMM_MENU_RECONNECT_ALL:
      // Reported as not handled, which leaves the full reconnect to the caller.
      return FALSE;
    default:
      // Stopped so that no tick interferes with the toggle; ToggleConnection starts the timer
      // again only if it connects.
      EnableTimers(FALSE, static_cast<int>(nCommand & 15), FALSE);
      ToggleConnection(static_cast<int>(nCommand), pszMenuText);
      return TRUE;
  }
}

#include "platform/win/Menu.h"

// AppendItems passes the checked flag to AppendMenu as it is, so the values must agree with the
// system's.
static_assert(CommMenuItem::ITEM_CHECKED == MF_CHECKED && CommMenuItem::ITEM_POPUP == MF_POPUP &&
              CommMenuItem::ITEM_SEPARATOR == MF_SEPARATOR);

namespace {
void AppendItems(HMENU hMenu, const CommMenu& items) {
  for (const CommMenuItem& item : items) {
    if (item.nFlags & CommMenuItem::ITEM_POPUP) {
      HMENU hSubmenu = CreatePopupMenu();
      // Nested items are added by recursion. Once appended, the submenu belongs to its parent and
      // is destroyed along with it.
      AppendItems(hSubmenu, item.submenu);
      AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hSubmenu), item.strText);
    } else if (item.nFlags & CommMenuItem::ITEM_SEPARATOR) {
      AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(hMenu, MF_STRING | (item.nFlags & CommMenuItem::ITEM_CHECKED), item.nCommand, item.strText);
    }
  }
}
}  // namespace

int CCommDataManager::BuildConnectionsMenu(HMENU* phMenu, BOOL bAddFixed) {
  CommMenu menu;
  int nConnected = BuildConnectionsMenu(menu, bAddFixed);
  *phMenu = CreatePopupMenu();
  // The finished menu is handed over through phMenu, and destroying it is up to the caller.
  AppendItems(*phMenu, menu);
  return nConnected;
}

BOOL CCommDataManager::OnConnectionsMenuCommand(UINT nCommand, HMENU hMenu) {
  char text[256] = {};
  // The text is needed because the command gives only a list position, while ToggleConnection
  // picks a server by name. At most 255 bytes and the terminator fit.
  GetMenuString(hMenu, nCommand, text, sizeof text, MF_BYCOMMAND);
  return OnConnectionsMenuCommand(nCommand, text);
}
