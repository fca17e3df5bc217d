// Connection settings: Communication.ini (server lists, user and proxy keys) and
// Communication_Default.ini (the user's copy of the site block), the letter-pair text in which
// binary values are stored, the saved-password form, and the rules that pick a server.
// Linked into the program and into the communication library.
#pragma once

#include <string>

#include "platform/platform.h"

struct QevConnectBlock;

#pragma pack(push, 1)

// The 830-byte server record as it is stored (letter pairs) under its own section of
// Communication.ini: the 828-byte connect block as the 32-bit program laid it out, then two zero
// bytes. Only the fields the settings code reads and writes are named; the rest stays zero.
struct ServerRecord {
  char szName[128];       // +0: begins with the kind word
  BYTE reserved1[64];     // +128
  BYTE bSavePassword;     // +192
  char szUser[64];        // +193
  char szPassword[64];    // +257
  BYTE reserved2[17];     // +321
  WORD wPort;             // +338
  BYTE reserved3[10];     // +340
  BYTE bOperator;         // +350: broadband operator index
  BYTE reserved4[7];      // +351
  char szAddress[128];    // +358
  BYTE reserved5[2];      // +486
  WORD wTradingMarker;    // +488
  BYTE reserved6[340];    // +490
};
static_assert(sizeof(ServerRecord) == 830, "server record layout");

// One proxy entry as the library's proxy pages keep it.
struct ProxyEntry {
  char szUser[64];
  char szPassword[64];
  char szAddress[128];
  INT32 nPort;
  INT32 nType;
};
static_assert(sizeof(ProxyEntry) == 264, "proxy entry layout");

// The 1606-byte site block "\xD5\xBE\xB5\xE3\xB9\xAB\xB9\xB2\xD0\xC5\xCF\xA2".  // 站点公共信息
struct SiteBlock {
  char szServerName[6][128];    // +0: current server of kinds 1..6
  BYTE bAutoConnect;            // +768
  BYTE bCommonUser;             // +769
  BYTE bRandomServer[6];        // +770
  BYTE bMainMarket[6];          // +776: at most one set, holding its own kind number
  BYTE bFastestSite;            // +782
  BYTE bAutoReconnect;          // +783
  BYTE bUseBrowserSettings;     // +784
  BYTE bUseDialUp;              // +785
  char szDialEntry[128];        // +786
  BYTE bUseProxy;               // +914
  char szOldProxyUser[64];      // +915: earlier form of the current proxy entry
  char szOldProxyPassword[64];  // +979
  char szOldProxyAddress[17];   // +1043
  INT32 nOldProxyPort;          // +1060
  INT32 nOldProxyType;          // +1064
  char szCommonUser[64];        // +1068
  char szCommonPassword[64];    // +1132
  BYTE bCommonSavePassword;     // +1196
  BYTE bLoginWindow;            // +1197
  BYTE bSaveAccount;            // +1198
  BYTE bOperator;               // +1199: 0 电信宽带, 1 网通宽带, 2 其他
  BYTE bAskOperator;            // +1200
  BYTE bRegisteredUser;         // +1201: bit 0
  BYTE reserved;                // +1202
  BYTE bTradingRandom;          // +1203
  BYTE bTradingChoice;          // +1204
  BYTE bTradingRow;             // +1205
  DWORD dwTradingWindow;        // +1206: 32-bit window id of the trading window
  INT32 nProxyPresent;          // +1210
  ProxyEntry proxy;             // +1214
  char szTradingServer[128];    // +1478
};
static_assert(sizeof(SiteBlock) == 1606, "site block layout");

#pragma pack(pop)

static_assert(offsetof(ServerRecord, wPort) == 338 && offsetof(ServerRecord, szAddress) == 358);
static_assert(offsetof(SiteBlock, proxy) == 1214 && offsetof(SiteBlock, szCommonUser) == 1068);

struct ProxySettings {
  CString strUser;
  CString strPassword;
  CString strAddress;
  int nPort = 0;
  int nType = 0;
};

struct ServerEntry {
  CString strName;
  CString strAddress;
  CString strVirtualPath;
  int nPort = 0;
};

struct UserEntry {
  CString strUser;
  CString strPassword;
  int nSavePassword = 0;
};

// Server kinds beyond the six connection ids.
enum { SERVER_KIND_TRADING = 7, SERVER_KIND_ANY = 20 };

// Letter pairs and saved passwords.
int DecodeIniBinary(const char* text, int textLength, BYTE* buffer, int bufferLength);
CString EncodeIniBinary(const BYTE* data, int length);
int ReadIniBinary(LPCSTR section, LPCSTR key, void* buffer, int length, LPCSTR file);
BOOL WriteIniBinary(LPCSTR section, LPCSTR key, const void* data, int length, LPCSTR file);
CString EncodePassword(const CString& text);
CString DecodePassword(const CString& text);
CString EncodeSavedPassword(const CString& text);
CString DecodeSavedPassword(const CString& text);

// The key prefix that every entry key starts with ("Socket/Http/Https").
LPCSTR GetIniKeyPrefix();

CString GetSiteServerName(const SiteBlock* site, int kind);
BYTE GetSiteRandomFlag(const SiteBlock* site, int kind);
int GetMainConnectionId();

// Why the bytes cannot be Communication.ini as the settings code writes it: not an ini text,
// or a stored record (the site block, a server) cut or grown, which would be read as a server
// with half its fields. "" when they can.
CString FindCommunicationIniDamage(const std::string& bytes);
// Run at start, before the settings are read: a damaged Communication.ini is moved aside to
// Communication.ini.damaged and the settings start again from Communication_Default.ini (its
// copy takes the file's place when it is there), with a line in the run log. Returns what the
// user is told, "" when the file is sound or missing.
CString CheckCommunicationIni();
// A settings file that keeps saved passwords (Communication.ini, its default file, or the
// profile the communication library is handed in its place): marked so that every write from
// now on leaves it readable by its owner alone (0600), an existing one made so at once (a line
// in the run log when that fails). Returns the path, for the caller's reads and writes.
CString KeepPasswordFile(const CString& path);
// Communication.ini of the settings folder, kept so: every writer of the file takes its path
// from here.
CString GetCommunicationIniPath();

class CIniSettings {
 public:
  CIniSettings();
  virtual ~CIniSettings();

  virtual int GetInt(LPCSTR section, LPCSTR key, int defaultValue);
  virtual BOOL WriteInt(LPCSTR section, LPCSTR key, int value);
  virtual CString GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue);
  virtual BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR text);
  // Decodes the letter pairs into a new buffer the caller frees with delete[].
  virtual BOOL GetBinary(LPCSTR section, LPCSTR key, BYTE** data, UINT* length);
  virtual BOOL WriteBinary(LPCSTR section, LPCSTR key, const BYTE* data, UINT length);
  virtual CString GetFileName();

  // File-taking methods: a null file means GetFileName().
  int ReadSiteBlock(SiteBlock* block, LPCSTR file = nullptr);
  BOOL WriteSiteBlock(const SiteBlock* block, LPCSTR file = nullptr);
  int ReadServerRecord(LPCSTR section, ServerRecord* record, int kind, LPCSTR file = nullptr);
  BOOL WriteServerRecord(LPCSTR name, const ServerRecord* record, LPCSTR file = nullptr);
  int ListServers(CStringArray& names, int kind, LPCSTR file = nullptr);
  int PickRandomServer(ServerRecord* record, int kind, LPCSTR file = nullptr);
  int SelectNextServer(LPCSTR current, ServerRecord* record, int kind, LPCSTR file = nullptr);
  BOOL SaveCurrentServer(LPCSTR name, int kind, LPCSTR file = nullptr);
  // Fills the record of the kind's current server; the caller copies it into its connect block.
  int LoadCurrentServer(ServerRecord* record, int kind, SiteBlock* site, LPCSTR file = nullptr);
  // The same into the library's connect block (core/connections/QevComm.h). Without a settings file,
  // 1 when the block already names an address and a port.
  int LoadCurrentServer(QevConnectBlock* block, int kind, SiteBlock* site, LPCSTR file = nullptr);
  int ReadServerEntry(LPCSTR section, ServerEntry* entry, int index, LPCSTR file = nullptr);
  int ReadUserEntry(LPCSTR section, UserEntry* entry, int index, LPCSTR file = nullptr);
  int ReadProxySettings(LPCSTR section, ProxySettings* proxy, LPCSTR file = nullptr);
  BOOL UseBrowserProxy();
  int ReadBrowserProxy(ProxySettings* proxy, int kind);

  BOOL LoadRasLibrary();
  void FreeRasLibrary();

 private:
  CString FileOrDefault(LPCSTR file);
  HMODULE m_hRasLibrary = nullptr;
  CString m_strFileName;
};

// The dial-up entry points bound by LoadRasLibrary, in this order: RasEnumEntriesA,
// RasGetEntryDialParamsA, RasSetEntryDialParamsA, RasDialA, RasHangUpA, RasGetErrorStringA,
// RasEnumConnectionsA, RasGetConnectStatusA. All null until a library with all eight is loaded.
extern void* g_RasEntryPoints[8];

// Copies name, address, port and the credentials (the site's common user when it is switched
// on) from a stored server record into another record of the same layout.
void CopyServerRecord(ServerRecord* target, const ServerRecord* record, const SiteBlock* site);
// The same from a stored record into the library's connect block; the block's other fields
// (owner, handle slot, flags, connection code...) are left as they are.
void CopyServerRecord(QevConnectBlock* block, const ServerRecord* record, const SiteBlock* site);
