// The market-initialisation worker: the servers describe each market with an answer of
// type 0x0101 (name, date, sub-types, securities); the page frames queue copies of these
// packets, and one worker thread applies them to the security list, one packet per
// wake-up, saves each market to "<market type>.int" in the InitDat folder and writes a
// summary to the run log. At the next start the saved markets are loaded before any
// connection exists (ReadStockByFile).
#pragma once

#include <memory>

#include "core/securities/MarketInfo.h"
#include "core/securities/MarketInitPacket.h"
#include "core/connections/RequestHeader.h"
#include "core/base/WorkThread.h"

#define MARKET_FILE_VERSION 1000

#pragma pack(push, 1)
// One security of a saved market file; a block-market record adds its long name.
struct MarketFileRecord {
  INT32 m_nUnused;       // written 0, ignored when read
  StockKey m_Key;
  char m_szName[16];
  char m_szPinyin[16];
  INT32 m_lPrevClose;
  UINT32 m_dwAvgVolume;
};
struct MarketFileBlockRecord : MarketFileRecord {
  char m_szLongName[32];
};
#pragma pack(pop)
static_assert(sizeof(MarketFileRecord) == 52);
static_assert(sizeof(MarketFileBlockRecord) == 84);

// The bytes of a market block starting at `p` with `len` bytes left: 36 + 80n + 32m, or 0
// when the block is cut short (or its counts are negative).
size_t GetInitMarketBlockSize(const BYTE* p, size_t len);

// A queued packet: the connection it came in on and an owned copy of the packet.
struct InitPacketHolder {
  enum { STATE_DONE = 0, STATE_QUEUED = 1, STATE_APPLYING = -2 };
  HANDLE m_hConnection = NULL;
  int m_nConnectionCode = 0;
  int m_nState = STATE_QUEUED;
  int m_nLength = 0;
  int m_nMarker = 1;  // non-zero: a packet from a page frame
  std::unique_ptr<BYTE[]> m_pPacket;

  // A holder around a copy of `nLength` bytes.
  static std::unique_ptr<InitPacketHolder> Copy(const void* pPacket, int nLength, HANDLE hConnection = NULL,
                                                int nConnectionCode = 0);
};

// Queues a packet for the worker (one of the quotes login ahead of the other logins' packets);
// starts the worker on first use and waits until it runs.
void EnqueueInitPacket(std::unique_ptr<InitPacketHolder> pHolder);
// Starts the worker unless it was started before, and waits until it runs (UI thread).
void StartInitWorker();
// Packets queued and not yet taken by the worker.
int GetQueuedInitPacketCount();
// TRUE when nothing is queued and no packet is being applied.
BOOL IsInitWorkerIdle();
// Called on the worker thread after every applied packet (the page frame rebuilds the
// keyboard wizard's list there); null for none.
typedef void (*INITPACKETHOOK)();
void SetInitPacketAppliedHook(INITPACKETHOOK pfnHook);

// The local data store's share of saving an applied market (its intraday store, rebuilt
// with bReload TRUE), called after the stale minute file is deleted; null for none.
typedef BOOL (*PFN_SAVE_MARKET_STORE)(MarketInfo* pInfo, BOOL bReload);
void SetMarketStoreSaver(PFN_SAVE_MARKET_STORE pfn);

// Applies a whole packet to the security list under the list's lock, saves its markets
// and writes the summary to the run log; the number of market blocks applied, -1 for a
// packet that was dropped.
int ApplyInitPacket(const BYTE* pPacket, int nLength);

// Copies a block's header and sub-type records into a market record (at most 60 sub-types);
// returns 32 + 80n with n as sent.
int ApplyMarketHeader(MarketInfo* pInfo, const BYTE* pBlock);
// Applies one block of `nBlockLength` bytes holding `nEntries` securities to its market
// record; TRUE when applied (`ppInfo` then receives the record), FALSE when refused.
BOOL ApplyInitPacketMarket(const BYTE* pBlock, int nBlockLength, int nEntries, MarketInfo** ppInfo,
                           BOOL bAvgVolume);

// The saved market file of a record: the folder of the path type, the table type as a
// signed decimal number, a point and the extension (0x8100 -> "-32512.int").
CString GetMarketFilePath(const MarketInfo* pInfo, LPCSTR pszExt);
CString GetMarketMinuteFilePath(const MarketInfo* pInfo, LPCSTR pszExt);
// Writes the saved market file; TRUE when records were written.
BOOL SaveMarketInitFileOfMarket(MarketInfo* pInfo);
BOOL SaveMarketInitFileOfType(WORD wType);
// Reads the saved market file of the record's type; TRUE when loaded. A file of another
// version or a damaged file is left as it is and not loaded.
BOOL LoadMarketInitFile(MarketInfo* pInfo);
// Loads every saved market file of a folder (empty: the InitDat folder); 0.
int ReadStockByFile(LPCSTR pszFolder);
// Deletes the market's minute-data file ("<type>.fen" in FenshiDat) when its date is not the
// market's trading date; TRUE.
BOOL DeleteStaleMinuteFile(MarketInfo* pInfo);

// The worker thread: wakes every second and applies at most one queued packet. It runs
// from the first queued packet until the process ends.
class CMarketInitWorker : public CWorkThread {
 public:
  ~CMarketInitWorker() override;
  BOOL StartWorker();

 protected:
  DWORD Run() override;
};
