// Helpers of the fuzz targets that hand records to windows as the communication layer does: a
// complete answer's notice over a record, and the thread's messages taken afterwards.
#pragma once

#include <vector>

#include "core/connections/QevComm.h"
#include "platform/platform.h"

namespace fuzz {

inline CommNotify ReceivedNotice(const std::vector<BYTE>& record) {
  CommNotify n{};
  n.size = sizeof n;
  n.kind = COMM_RECEIVED;
  n.code = COMM_COMPLETE;
  n.total = n.done = static_cast<DWORD>(record.size());
  n.data = record.empty() ? nullptr : record.data();
  return n;
}

inline void TakeMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

}  // namespace fuzz
