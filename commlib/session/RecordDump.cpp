/*
 * Appends records to a diagnostic file that is opened by the first record to be dumped and then
 * stays open until CloseFile or the destructor. A failed open is remembered, so later records are
 * dropped without another attempt until CloseFile clears the mark.
 */
#include "commlib/session/RecordDump.h"

#include <algorithm>
#include <cstring>
#include <ctime>

CRecordDump::~CRecordDump() { CloseFile(); }

void CRecordDump::CloseFile() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_openFailed = false;
}

void CRecordDump::DumpRecord(char direction, const BYTE* record, size_t length) {
  if (m_mode <= 0 || m_mode >= 5 || length == 0 || m_openFailed) return;
  if (!m_file) {
    std::string name = m_name.empty() ? "CommData.dat" : m_name;
    // Keep the dump of the previous connection instead of silently erasing it.
    std::rename(name.c_str(), (name + ".bak").c_str());
    m_file = std::fopen(name.c_str(), "wb");
    if (!m_file) {
      m_openFailed = true;
      return;
    }
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  // Packed as decimal digits without a leading zero: 09:05:03 becomes 90503.
  int time = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
  char head[96];
  int n = std::snprintf(head, sizeof head, "%c: %d-%d : %zu :", direction, date, time, length);
  std::fwrite(head, 1, static_cast<size_t>(n), m_file);
  // The header keeps the full length even when the record is cut: in mode 1 a 500-byte record says
  // 500 but 13 bytes follow.
  std::fwrite(record, 1, m_mode == 2 ? length : std::min(length, kHeadBytes), m_file);
  static const BYTE kTrailer[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::fwrite(kTrailer, 1, sizeof kTrailer, m_file);
  std::fflush(m_file);
}
