// The dial-up (remote access) layer as the library calls it: the eight entry points that
// CIniSettings::LoadRasLibrary binds from "RasAPI32.DLL", with the records they exchange.
// Linux has no such library, so by default nothing is available and every caller takes its
// "no dial-up" branch; a library of that name found by the loader provides them.
#pragma once

#include "platform/platform.h"

#pragma pack(push, 1)
// One phone-book entry (532 bytes).
struct RasEntryName {
  DWORD dwSize;
  char szEntryName[257];
  BYTE pad1[3];
  DWORD dwFlags;
  char szPhonebookPath[261];
  BYTE pad2[3];
};
static_assert(sizeof(RasEntryName) == 532, "phone-book entry layout");

// One active dial-up connection (704 bytes). The handle is the layer's 32-bit value.
struct RasConn {
  DWORD dwSize;
  DWORD hConnection;
  char szEntryName[257];
  char szDeviceType[17];
  char szDeviceName[129];
  BYTE pad1[1];
  char szPhonebook[260];
  DWORD dwSubEntry;
  BYTE guidEntry[16];
  DWORD dwFlags;
  BYTE luid[8];
};
static_assert(sizeof(RasConn) == 704, "connection layout");

// The state of a connection (288 bytes).
struct RasConnStatus {
  DWORD dwSize;
  DWORD dwState;
  DWORD dwError;
  char szDeviceType[17];
  char szDeviceName[129];
  char szPhoneNumber[129];
  BYTE pad1[1];
};
static_assert(sizeof(RasConnStatus) == 288, "connection status layout");

// The parameters of a dial (1060 bytes).
struct RasDialParams {
  DWORD dwSize;
  char szEntryName[257];
  char szPhoneNumber[129];
  char szCallbackNumber[129];
  char szUserName[257];
  char szPassword[257];
  char szDomain[16];
  BYTE pad1[3];
  DWORD dwSubEntry;
  DWORD dwCallbackId;
};
static_assert(sizeof(RasDialParams) == 1060, "dial parameters layout");
#pragma pack(pop)

#define RASCS_OpenPort 0
#define RASCS_PortOpened 1
#define RASCS_Authenticate 5
#define RASCS_StartAuthentication 19
#define RASCS_LogonNetwork 21
#define RASCS_Connected 0x2000
#define RASCS_Disconnected 0x2001
#define WM_RASDIALEVENT 0xCCCD

// The notifier of an asynchronous dial: (message, state, error).
typedef void(WINAPI* RasDialFunc)(UINT message, DWORD state, DWORD error);

typedef DWORD(WINAPI* PFN_RasEnumEntries)(LPCSTR reserved, LPCSTR phonebook, RasEntryName* entries, DWORD* bytes,
                                          DWORD* count);
typedef DWORD(WINAPI* PFN_RasGetEntryDialParams)(LPCSTR phonebook, RasDialParams* params, BOOL* passwordSaved);
typedef DWORD(WINAPI* PFN_RasSetEntryDialParams)(LPCSTR phonebook, RasDialParams* params, BOOL removePassword);
typedef DWORD(WINAPI* PFN_RasDial)(void* extensions, LPCSTR phonebook, RasDialParams* params, DWORD notifierType,
                                   void* notifier, DWORD* connection);
typedef DWORD(WINAPI* PFN_RasHangUp)(DWORD connection);
typedef DWORD(WINAPI* PFN_RasGetErrorString)(UINT error, LPSTR buffer, DWORD size);
typedef DWORD(WINAPI* PFN_RasEnumConnections)(RasConn* connections, DWORD* bytes, DWORD* count);
typedef DWORD(WINAPI* PFN_RasGetConnectStatus)(DWORD connection, RasConnStatus* status);

class CRasApi {
 public:
  // Binds the entry points once (all or none); FALSE when the layer is not there.
  static BOOL Available();
  static PFN_RasEnumEntries EnumEntries();
  static PFN_RasGetEntryDialParams GetEntryDialParams();
  static PFN_RasSetEntryDialParams SetEntryDialParams();
  static PFN_RasDial Dial();
  static PFN_RasHangUp HangUp();
  static PFN_RasGetErrorString GetErrorString();
  static PFN_RasEnumConnections EnumConnections();
  static PFN_RasGetConnectStatus GetConnectStatus();

  // The phone-book entry names (at most ten: the enumeration buffer holds no more).
  static int ListEntries(CStringArray& names);
};
