// The connection manager: one entry per server kind (connection id), each with a connection
// to the communication library and a 1000 ms timer that watches the link, makes the idle
// call that keeps it alive and reconnects to the next server of the kind after a drop. It
// fills the connect blocks from the settings files, passes every notice of the library on
// to the page frame's sink, keeps the tables of connected flags and served markets, and
// builds the connections menu and the status text.
#pragma once

#include <vector>

#include "core/connections/QevComm.h"
#include "core/base/WorkThread.h"
#include "platform/base/base.h"

struct SiteBlock;
class CCommConnection;
class CCommDataManager;

// wParam values of OnCommNotify that act on a connection given as lParam.
enum : WPARAM { COMM_REQUEST_CONNECT = 0x400, COMM_REQUEST_IS_CONNECTED = 0x401, COMM_REQUEST_DISCONNECT = 0x402 };

// Commands of the connections menu.
enum : UINT {
  COMM_MENU_DISCONNECT_ALL = 100,
  COMM_MENU_SETTINGS = 110,
  COMM_MENU_RECONNECT_ALL = 200,
  COMM_MENU_SERVER_BASE = 0x1000,  // + 16 x the server's position + the connection id
};

#pragma pack(push, 1)
// Login values that replace those of a server's record (a page frame's or the download
// windows'); only these fields are read.
struct ServerOverride {
  BYTE reserved[6];
  char szUser[64];      // +6
  char szPassword[64];  // +70
  WORD wPort;           // +134
  char szAddress[128];  // +136
};
static_assert(sizeof(ServerOverride) == 264, "server override layout");
#pragma pack(pop)

// The page frame's side of the notices; every page frame carries one. The base versions of
// the two handlers answer 0.
class CommSink {
 public:
  virtual ~CommSink() = default;
  // Reconnects the connection of the id (on the process-wide manager) to its current
  // server; with the flag, every connection is disconnected first.
  virtual LRESULT ReconnectConnection(int nId, int nUnused, BOOL bDisconnectAll);
  // The notices of the market connections (1, 2, 4, 5, 6) and of the info connection (3).
  virtual LRESULT OnMarketNotice(WPARAM wParam, CommNotify* pNotify);
  virtual LRESULT OnInfoNotice(WPARAM wParam, CommNotify* pNotify);
};

// One entry of the manager. It derives from the worker base without ever starting a thread:
// its work runs on the owner window's timer.
class CommThreadData : public CWorkThread {
 public:
  CommThreadData(WORD wId, HWND hOwner, DWORD dwLoginType, const ServerOverride* pOverride,
                 CCommDataManager* pManager);
  ~CommThreadData() override;

  // Kills the timer, then the base's Stop.
  BOOL Stop() override;
  // Makes the connection: 1 with a connection whose current server loaded (or in relay
  // mode), 0 without one.
  int CreateConnection(HWND hOwner, DWORD dwLoginType, const ServerOverride* pOverride, CCommDataManager* pManager);
  // On: (re)starts the 1000 ms timer; off: kills it. The process-wide manager's connected
  // flag of the id follows the link either way.
  void EnableTimer(BOOL bOn);
  // One tick of the timer.
  void OnTimer();

  HWND m_hOwner;
  WORD m_wId;
  DWORD m_dwLoginType;
  BYTE m_bFirstAttempt = 1;
  BYTE m_bStartPending = 1;
  CCommConnection* m_pConnection = nullptr;
  UINT_PTR m_nTimerId = 0;
  CString m_strServerName;  // the section of the server in use
  BYTE m_bRandomStartDone = 0;
  signed char m_nCountdown = 0;  // timer ticks to skip before the next check
  CCommDataManager* m_pManager;
  CString m_strStatusText;  // set by the page frame
  WORD m_wServedMarkets = 0;  // from the login answer, set by the page frame

 private:
  friend class CCommDataManager;
  static void CALLBACK TimerProc(HWND hWnd, UINT nMsg, UINT_PTR nTimerId, DWORD dwTime);
  void KillWatchTimer();
  // The process-wide manager's connected flag of the id.
  void MarkConnected(BOOL bConnected);
};

// An item of the connections menu as it is built; AddConnectionsMenu turns it into a menu.
struct CommMenuItem {
  enum : UINT { ITEM_CHECKED = 0x8, ITEM_POPUP = 0x10, ITEM_SEPARATOR = 0x800 };
  CString strText;
  UINT nCommand = 0;
  UINT nFlags = 0;
  std::vector<CommMenuItem> submenu;
};
using CommMenu = std::vector<CommMenuItem>;

class CCommDataManager {
 public:
  CCommDataManager();
  virtual ~CCommDataManager();
  CCommDataManager(const CCommDataManager&) = delete;
  CCommDataManager& operator=(const CCommDataManager&) = delete;

  // The library's notices (the message "QEV Comm Data") and the requests 0x400-0x402.
  virtual LRESULT OnCommNotify(CommSink* pSink, WPARAM wParam, LPARAM lParam);

  // Adds the switched-on connections; the info, futures, forex, Hong Kong and overseas
  // ones only when the profile's switch of the kind is on too. The number of entries.
  int StartConnections(HWND hOwner, UINT nUnusedMessage, BOOL bQuotes, BOOL bInfo, BOOL bFutures,
                       BOOL bForex, BOOL bHongKong, BOOL bOverseas, BOOL bRelay,
                       const ServerOverride* pOverride);
  // 0 for a null window, else 1 (an id already present keeps its first entry).
  int AddConnection(WORD wId, HWND hOwner, DWORD dwLoginType, const ServerOverride* pOverride);

  CCommConnection* GetConnection(int nId, CommThreadData** ppEntry = nullptr) const;
  CCommConnection* GetConnectionByLoginType(DWORD dwLoginType, CommThreadData** ppEntry = nullptr) const;
  CommThreadData* GetEntry(int nId) const;
  // The id's own connection when it is up, else the first other connected one that serves
  // the id's market; null when none.
  CCommConnection* FindLiveConnection(int nId, CommThreadData** ppEntry = nullptr) const;
  static BOOL IsEntryOfId(const CommThreadData* pEntry, int nId);
  CCommConnection* FindConnectionByHandle(QEVHANDLE hHandle, int* pnId = nullptr,
                                          CommThreadData** ppEntry = nullptr) const;
  // The id of the first entry without handle whose start is pending (the flag is taken),
  // else -1.
  int TakeUnstartedConnection();
  int GetConnectedCount(int* pnConfiguredUnconnected = nullptr) const;
  BOOL IsFirstAttempt(int nId) const;
  BOOL IsFirstAttemptByHandle(QEVHANDLE hHandle) const;

  void ConnectServer(int nId, BOOL bUnused, const ServerOverride* pOverride, WORD wExtraFlags);
  void ReconnectWithServer(CCommConnection* pConnection, const ServerOverride* pOverride);
  // Reconnects the id's connection to its current server (CommSink's base operation).
  void ReconnectConnection(int nId, BOOL bDisconnectAll);
  // -1: disconnects everything. Otherwise switches the id's connection to the named server
  // when that is another one, then connects it when it is down or disconnects it when up.
  void ToggleConnection(int nId, LPCSTR pszServerName);
  void EnableTimers(BOOL bOn, int nId, BOOL bByLoginType);
  void ReleaseAll();

  CString GetStatusText();
  // The connections menu; with the fixed items (disconnect all, settings, reconnect all).
  // The number of connected connections.
  int BuildConnectionsMenu(CommMenu& menu, BOOL bAddFixed);
  // The item of one connection: a popup of its kind's servers when there are at least two.
  void BuildServerSubmenu(CommMenuItem& item, int nId, LPCSTR pszCurrentName, LPCSTR pszActionWord);
  // The manager's commands of the connections menu; FALSE for a command that is not its
  // own (reconnect all goes to the active page frame).
  BOOL OnConnectionsMenuCommand(UINT nCommand, LPCSTR pszMenuText);
  // The connections menu as a new popup menu, which the caller tracks and destroys, and a
  // command chosen from it (its menu text is read from the menu).
  int BuildConnectionsMenu(HMENU* phMenu, BOOL bAddFixed);
  BOOL OnConnectionsMenuCommand(UINT nCommand, HMENU hMenu);

  BOOL IsRelayMode() const { return m_bRelay; }
  BOOL IsProcessWide() const;
  BYTE m_bStartTimers = 1;  // the first page frame clears it before it starts the connections

 private:
  friend class CommThreadData;
  CMapWordToPtr m_entries{10};
  std::vector<WORD> m_order;  // the ids of m_entries in the order they were added
  CPtrArray m_destroy;
  BYTE m_bRelay = 0;
  DWORD m_dwMainThreadId;  // the thread that made the manager
};

// The process-wide manager, made on the first call; it lives until the process ends.
CCommDataManager* GetCommDataManager();
CCommConnection* GetConnection(int nId);
// The number of connected connections.
WORD GetConnectedConnectionCount();
// The user and password of a connection's connect block (null: the quotes connection); empty
// when there is no such connection.
CString GetLoginUserName(CCommConnection* pConnection);
CString GetLoginPassword(CCommConnection* pConnection);

// The settings file of every connection operation and the program profile.
CString GetCommSettingsFile();
CString GetProgramProfileFile();
// The program's copy of the site block (read by the first page frame); the timers take the
// automatic-start byte and the current servers from it.
SiteBlock& GetProgramSiteBlock();

// The process-wide tables by connection id (0 to 6). Id -1 clears (SetServedMarkets clears
// both tables); the id's entry, 0 for an id outside 0 to 6.
int SetMarketConnected(int nId, int nValue);
int SetServedMarkets(int nId, int nValue);
int GetMarketConnected(int nId);
int GetServedMarkets(int nId);
// The served-market bit of the id in the flags (0 for the info connection and unknown ids).
BOOL IsMarketServed(int nId, int nFlags);
BOOL IsOwnMarketServed(int nId);
