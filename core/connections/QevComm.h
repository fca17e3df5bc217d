// The communication library's face to the program: the connect block through which the
// program describes a connection, the notice record that reports every event of a
// connection, and the exported functions, bound by name.
//
// Both records are in-process records with natural (not packed) fields, one definition that
// the program and the library both compile. The 32-bit design kept the owner window, the
// handle slot and the extra-data pointer in 32-bit fields of the 828-byte block; here they
// are pointer-sized fields of their own, and nothing may depend on the size of either record.
// What goes into files keeps its bytes: the stored server record (830 bytes,
// core/settings/IniSettings.h ServerRecord) is converted field by field (CopyServerRecord). The colour
// record of SetControlColor is the caller's CGlobalGdi (core/base/GlobalGdi.h), read by field.
#pragma once

#include "platform/base/WinTypes.h"

class CGlobalGdi;
typedef void* QEVHANDLE;

// The registered message of every notice ("QEV Comm Data").
inline constexpr char kCommDataMessageName[] = "QEV Comm Data";

// Session flags of the connect block.
enum : DWORD {
  QEV_FLAG_IDENTITY = 0x1,         // send the 48-byte identity record instead of the login
  QEV_FLAG_RAW_SEND = 0x2,         // the handle's SendData passes data through unframed
  QEV_FLAG_NO_NOTICE = 0x4,        // no notices to the owner (the disconnected one still)
  QEV_FLAG_RAW = 0x10,             // received bytes are neither framed nor delivered
  QEV_FLAG_NO_LOGIN = 0x200,       // no login, no framing on receive; first data = ready
  QEV_FLAG_CONNECT_TEST = 0x400,   // close as soon as the connection succeeded
  QEV_FLAG_OWN_USER = 0x800,       // use the block's own user and password
  QEV_FLAG_LOGIN_OPTION = 0x1000,  // option bit 0x08 of the login packet
  QEV_FLAG_NO_COMPRESS = 0x2000,   // never compress outgoing payloads
  QEV_FLAG_INFLATE = 0x4000,       // inflate received compressed records
  QEV_FLAG_NO_FRAMING = 0x8000,    // no framing on send; ready when connected, no login
};

// Notice kinds and codes.
enum : DWORD {
  COMM_CONNECTING = 0x1,
  COMM_FAILED = 0x2,
  COMM_CONNECTED = 0x4,
  COMM_DISCONNECTED = 0x8,
  COMM_RECEIVED = 0x20,
  COMM_SENT = 0x40,
};
enum : DWORD { COMM_START = 1, COMM_PROGRESS = 2, COMM_COMPLETE = 4 };

// Connection states of QevGetConnectStatus.
enum : int { COMM_STATE_CLOSED = 0, COMM_STATE_HANDSHAKE = 1, COMM_STATE_CONNECTING = 2,
             COMM_STATE_READY = 3 };

struct QevConnectBlock {
  char serverName[128];    // +0 in the stored image
  char settingsPrefix[64]; // +128, the prefix of the settings keys ("Socket/Http/Https")
  BYTE savePassword;       // +192
  char user[64];           // +193, used with QEV_FLAG_OWN_USER
  char password[64];       // +257, used with QEV_FLAG_OWN_USER
  WORD port;               // +338; 0 refuses the connection
  SHORT flags;             // +340; read sign-extended
  BYTE operatorIndex;      // +350
  WORD saveMark;           // +352, the program's own
  DWORD connectionCode;    // +354, the login type of the connection (0x102 quotes ...)
  char address[128];       // +358, host name or dotted address; empty refuses
  WORD statusNumber;       // +486, the program's own
  WORD tradingMarker;      // +488
  WORD extraLength;        // +490, the program's own
  HWND owner;              // (+342) receives every notice of the connection
  QEVHANDLE* handleSlot;   // (+346) receives the handle, 0 on failure
  void* extraData;         // (+492) the program's own
};

// lParam of "QEV MEK HqjyData" (wParam 0), sent to the trading window named in the site block
// when the communication settings sheet opens and after it has closed. Both sides are this
// system's own, so the record has natural fields: size (sizeof the record), the handle slot of
// the caller's connect block, the event and the block's connection code.
inline constexpr char kTradingNoticeName[] = "QEV MEK HqjyData";
#define QEV_TRADING_SHEET_OPEN 0x4000
#define QEV_TRADING_SHEET_CLOSED 0x8000
struct QevTradingNotice {
  DWORD size;
  QEVHANDLE* handleSlot;
  DWORD event;  // QEV_TRADING_SHEET_OPEN or QEV_TRADING_SHEET_CLOSED
  DWORD connectionCode;
};

// lParam of "QEV Comm Data" (wParam 0). The record and what it points to belong to the
// library and are valid only while the message is handled; the disconnected notice is
// posted and its record stays valid until that message has been handled.
struct CommNotify {
  DWORD size;              // 16, 20, 24 or 36: how far the fields below are meaningful
  QEVHANDLE handle;        // the connection
  DWORD kind;              // COMM_...
  DWORD connectionCode;
  DWORD code;              // failed: 0 connect failed, 1 refused; disconnected: 1 when lost
                           // by itself; received/sent: COMM_START, _PROGRESS, _COMPLETE
  const void* info;        // failed: the reason text or null; connected: the login answer
  DWORD subKind;           // received/sent: the proxy kind of sends (0 direct), 3 for
                           // progress of the HTTP tunnel reader
  DWORD total;             // received/sent: bytes of the record; connected: answer length
  DWORD done;              // received/sent: bytes done
  const BYTE* data;        // received/sent: the record's bytes
};

#define QEV_EXPORT extern "C" __attribute__((visibility("default")))

QEV_EXPORT int QevCommInit(const char* profilePath, void* reserved);
QEV_EXPORT int QevConnect(QevConnectBlock* block);
QEV_EXPORT int QevIsConnect(QEVHANDLE handle);
QEV_EXPORT int QevDisconnect(QEVHANDLE handle);
// Data null and length -1 is the idle call: a keep-alive (or idle) record when nothing is
// queued; 0 when the server has been silent for more than 50 seconds.
QEV_EXPORT int QevSendData(QEVHANDLE handle, const void* data, int length);
QEV_EXPORT int QevSendFile(QEVHANDLE handle, int ignored);
QEV_EXPORT int QevGetLastError(char* buffer, int size);
QEV_EXPORT int QevGetConnectStatus(QEVHANDLE handle, int what);
// Library windows and the monitor. Handle form (reserved, caption and block all null): flags
// 5 shows the monitor window, the window argument then being a CPtrArray* of {handle, int*
// test-record switch or null[, parent HWND]}; any other flags go to the session named by the
// window argument (a handle): 0 closes the monitor window, other values set the record dump
// mode. Window form: flags 0x1 login window, 0x2 settings sheet, 0x4 re-read the site block,
// 0x8 speed test, 0x10 advanced settings.
QEV_EXPORT int QevSetCommOptions(void* reserved, const char* caption, HWND window, int flags,
                                 QevConnectBlock* block);
// The server speed test of the servers listed in the file.
QEV_EXPORT int QevSrvTest(const char* listFile, int sessionFlags, void* comboSlot, int connectionId);
// Kind 1 keeps the record's address; other kinds copy its face and slot colours.
QEV_EXPORT void SetControlColor(int kind, const CGlobalGdi* record);

// Entry points kept for callers of an older interface; they do nothing.
QEV_EXPORT int PtwInterFace(void*, void*, void*, void*);
QEV_EXPORT int PtwReadRecvData(void*, void*, void*);
QEV_EXPORT int Qev_Ptw(void*, void*, void*);
QEV_EXPORT int PtwConnect(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                          void*, void*);
QEV_EXPORT int PtwSetCommOptions(void*, void*, void*, void*, void*, void*);
QEV_EXPORT int QevDelphiConnect(void*);
