/*
 * Builds one lookup table of brokers from an ini file. Load turns each broker's numbered keys into
 * one variable-length record and hands it to Add, which stores it in m_records, the owning list,
 * and enters it in m_map under its name, second name and seat codes. The free functions share the
 * table in g_pTable; GetBrokerTable creates and loads it on first use, while FindBrokerInfo finds
 * nothing until that has happened.
 */
#include "core/info/BrokerTable.h"

#include <cstring>
#include <new>

#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
CBrokerTable* g_pTable = nullptr;


}  // namespace

BrokerInfo* NewBrokerInfo(int nSeats) {
  if (nSeats < 0) return nullptr;
  // The seat codes lie directly behind the 92-byte fixed part, so 3 seats take 92 + 12 = 104
  // bytes.
  const size_t size = sizeof(BrokerInfo) + 4 * (size_t)nSeats;
  BYTE* bytes = new (std::nothrow) BYTE[size];
  if (!bytes) return nullptr;
  std::memset(bytes, 0, size);
  auto* info = reinterpret_cast<BrokerInfo*>(bytes);
  info->m_nCount = nSeats;
  return info;
}

// The cast back to BYTE matches the array form of the allocation in NewBrokerInfo.
void FreeBrokerInfo(BrokerInfo* pInfo) { delete[] reinterpret_cast<BYTE*>(pInfo); }

// Records already in the table stay, so a second Load adds to them.
int CBrokerTable::Load(LPCSTR pszFile) {
  const CString file = pszFile ? CString(pszFile) : GetPathOfType(PATH_SETTING) + "broker.ini";
  int count = 0;
  if (!ReadIniInt("BROKER", "NUM", count, file)) return -1;
  for (int i = 0; i < count; ++i) {
    auto value = [&](const char* name) {
      CString key;
      key.Format("%s%01d", name, i);
      return GetIniString("DETAIL", key, "", file);
    };
    const CString name = value("NC"), second = value("NE"), tel = value("TEL");
    const int first = atoi(value("CS")), last = atoi(value("CE"));
    CStringArray pieces, others;
    const CString list = value("CO");
    if (!list.IsEmpty()) SplitString(list, ",", pieces);
    for (INT_PTR k = 0; k < pieces.GetSize(); ++k) {
      CString code = pieces[k];
      code.Trim();
      if (!code.IsEmpty()) others.Add(code.Left(4));
    }
    // The record holds the codes actually written: a range whose end lies below its start
    // gives none of its own.
    const long long range = last >= first ? (long long)last - first + 1 : 0;
    // CS=10, CE=12 and CO="0456,0789" give 3 + 2 = 5 seats: 0010, 0011, 0012, 0456, 0789. The
    // 64-bit sum lets the limit below refuse a huge range before it is narrowed to int.
    const long long seats = range + others.GetSize();
    if (seats <= 0 || seats > BROKER_MAX_SEATS) continue;
    BrokerInfo* info = NewBrokerInfo((int)seats);
    if (!info) return -2;
    FillField(info->m_szName, sizeof info->m_szName, name);
    FillField(info->m_szSecondName, sizeof info->m_szSecondName, second);
    FillField(info->m_szTelephone, sizeof info->m_szTelephone, tel);
    int slot = 0;
    for (long long n = first; n <= last; ++n) {
      char text[24];  // room for any long long: the formatting is never cut short
      std::snprintf(text, sizeof text, "%04lld", n);
      std::memcpy(info->GetSeatCode(slot++), text, 4);
    }
    for (INT_PTR k = 0; k < others.GetSize(); ++k) FillField(info->GetSeatCode(slot++), 4, others[k]);
    if (!Add(info)) FreeBrokerInfo(info);
  }
  return GetCount();
}

// The name is looked up among all keys, so it also collides with a stored second name or seat
// code. A second name or code that is already a key passes to the newer broker.
BOOL CBrokerTable::Add(BrokerInfo* pInfo) {
  if (!pInfo) return FALSE;
  const CString name = FieldText(pInfo->m_szName, sizeof pInfo->m_szName);
  const CString second = FieldText(pInfo->m_szSecondName, sizeof pInfo->m_szSecondName);
  void* existing = nullptr;
  if (!name.IsEmpty() && m_map.Lookup(name, existing)) return FALSE;
  m_records.Add(pInfo);
  if (!name.IsEmpty()) m_map.SetAt(name, pInfo);
  if (!second.IsEmpty()) m_map.SetAt(second, pInfo);
  for (int i = 0; i < pInfo->m_nCount; ++i) m_map.SetAt(FieldText(pInfo->GetSeatCode(i), 4), pInfo);
  return TRUE;
}

BrokerInfo* CBrokerTable::Find(LPCSTR pszText) const {
  void* found = nullptr;
  if (!pszText || !*pszText || !m_map.Lookup(pszText, found)) return nullptr;
  return static_cast<BrokerInfo*>(found);
}

void CBrokerTable::Free() {
  // The map holds the same pointers, so records are deleted through the list alone, once each.
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) FreeBrokerInfo(static_cast<BrokerInfo*>(m_records[i]));
  m_records.RemoveAll();
  m_map.RemoveAll();
}

CBrokerTable* GetBrokerTable() {
  if (!g_pTable) {
    g_pTable = new (std::nothrow) CBrokerTable;
    if (g_pTable) g_pTable->Load(nullptr);
  }
  return g_pTable;
}

// GetBrokerTable reads the default broker.ini at its first call, so the named file's brokers join
// those.
int LoadBrokerTable(LPCSTR pszFile) {
  CBrokerTable* table = GetBrokerTable();
  return table ? table->Load(pszFile) : -2;
}

BOOL AddBrokerInfo(BrokerInfo* pInfo) {
  CBrokerTable* table = GetBrokerTable();
  return table && table->Add(pInfo);
}

BrokerInfo* FindBrokerInfo(LPCSTR pszText) { return g_pTable ? g_pTable->Find(pszText) : nullptr; }

// Without bDestroy an empty table remains, and GetBrokerTable does not read broker.ini again for
// it.
void FreeBrokerTable(BOOL bDestroy) {
  if (!g_pTable) return;
  g_pTable->Free();
  if (bDestroy) {
    delete g_pTable;
    g_pTable = nullptr;
  }
}
