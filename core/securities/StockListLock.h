// The one lock of the security list.
//
// The list is read on the UI thread while the market-initialisation worker rewrites it.
// Every operation of the list (lookups, market records, their arrays and indexes) takes
// this process-wide recursive lock for its duration, and the worker holds it while it
// applies one packet to a market, so a reader never sees a market half rewritten. Records
// are reused by key across refreshes, so pointers handed out stay valid; a reader that
// reads several fields of records or walks an array should hold a CStockListLock meanwhile.
#pragma once

#include <mutex>

std::recursive_mutex& GetStockListMutex();

class CStockListLock {
 public:
  CStockListLock() : m_lock(GetStockListMutex()) {}
  CStockListLock(const CStockListLock&) = delete;
  CStockListLock& operator=(const CStockListLock&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> m_lock;
};
