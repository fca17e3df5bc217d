// The OTHER folder of a market: the path rule of its stored answer files (data type
// 0x0205) and the mass data file 901.MSS (data type 0x0901), which holds 24-byte records
// of the securities of one market and is replaced whole when new records arrive.
#pragma once

#include "platform/base/base.h"

class CFile;
struct MemBlock;

#define MASS_FILE_MAGIC 20031005
#define MASS_FILE_VERSION 2003
#define MASS_RECORD_SIZE 24

#pragma pack(push, 1)
struct MassFileHeader {
  INT32 m_nMagic;    // MASS_FILE_MAGIC
  DWORD m_dwDate;    // the market's trading date
  INT32 m_nVersion;  // MASS_FILE_VERSION
  INT32 m_nReserved;
};
static_assert(sizeof(MassFileHeader) == 16);

// A record of the file; the market type at offset 4 groups the records by market, the rest
// is carried unchanged.
struct MassRecord {
  DWORD m_dwFirst;
  WORD m_wMarketType;
  BYTE m_Rest[18];
};
static_assert(sizeof(MassRecord) == MASS_RECORD_SIZE);
#pragma pack(pop)

// Data root + market folder + "\OTHER\" (made when missing); then for 0x0205 the market
// type as "%X" and ".GEN" (the caller appends a file number), for 0x0901 "901.MSS", for
// any other type nothing.
CString GetOtherDataPath(WORD wMarketType, WORD wDataType);

class CMassDataFile {
 public:
  // Opens (creates, never truncates) the market's file; renews the header when asked, or
  // when the file's header is not this market's of today. 1 when the file is open.
  static int OpenMassDataFile(CFile& file, WORD wMarketType, BOOL bReset);
  // The market's records into pBlock; 1 when the block holds data.
  static int LoadMassData(MemBlock* pBlock, WORD wMarketType);
  // Replaces the file of every market that the records name with that market's records,
  // in the order given. 1 done, 0 when a file failed.
  static int SaveMassData(const MassRecord* pRecords, int nCount);
};
