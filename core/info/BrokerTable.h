// The broker seat table: each broker's names, telephone and 4-character seat codes from
// broker.ini, found by seat code, name or second name.
#pragma once

#include <cstddef>

#include "platform/platform.h"

#pragma pack(push, 1)
// One broker: the fixed part, then m_nCount seat codes of 4 characters (not terminated).
struct BrokerInfo {
  char m_szSecondName[36];  // NE
  char m_szName[36];        // NC
  char m_szTelephone[16];   // TEL
  INT32 m_nCount;           // number of seat codes that follow

  const char* GetSeatCode(int i) const { return reinterpret_cast<const char*>(this + 1) + 4 * i; }
  char* GetSeatCode(int i) { return reinterpret_cast<char*>(this + 1) + 4 * i; }
  size_t GetSize() const { return sizeof(BrokerInfo) + 4 * (size_t)m_nCount; }
};
#pragma pack(pop)
static_assert(sizeof(BrokerInfo) == 92, "broker record layout");

#define BROKER_MAX_SEATS 200

class CBrokerTable {
 public:
  CBrokerTable() = default;
  ~CBrokerTable() { Free(); }
  CBrokerTable(const CBrokerTable&) = delete;
  CBrokerTable& operator=(const CBrokerTable&) = delete;

  // Reads the brokers of the file (null: broker.ini of the settings folder); the number of
  // brokers in the table, -1 when NUM cannot be read, -2 when memory runs out.
  int Load(LPCSTR pszFile);
  // Takes the record (allocated by NewBrokerInfo); FALSE, leaving it to the caller, when a
  // broker of the same name is already there.
  BOOL Add(BrokerInfo* pInfo);
  // The broker stored under a seat code, a name or a second name, or null.
  BrokerInfo* Find(LPCSTR pszText) const;
  int GetCount() const { return (int)m_records.GetSize(); }
  BrokerInfo* GetAt(int i) const { return static_cast<BrokerInfo*>(m_records[i]); }
  void Free();

 private:
  CPtrArray m_records;
  CMapStringToPtr m_map;
};

// A zeroed record with room for n seat codes (m_nCount set), freed by FreeBrokerInfo; null
// when memory runs out.
BrokerInfo* NewBrokerInfo(int nSeats);
void FreeBrokerInfo(BrokerInfo* pInfo);

// The process-wide table, loaded from broker.ini at the first call.
CBrokerTable* GetBrokerTable();
int LoadBrokerTable(LPCSTR pszFile);
BOOL AddBrokerInfo(BrokerInfo* pInfo);
BrokerInfo* FindBrokerInfo(LPCSTR pszText);
void FreeBrokerTable(BOOL bDestroy);
