// Hands the simulator's records to a chart page as its view does, for the tests of pages
// against quelbo-sim.
#pragma once

#include <chrono>
#include <functional>

#include "chartlib/objects/KPBase.h"
#include "core/connections/QevComm.h"
#include "tests/sim/SimClient.h"

namespace simpagepump {

// Every record that arrives within `ms` goes to the page's answer operation (`idle` runs
// between reads); true as soon as one of the type `until` came (0: reads for the whole time).
inline bool PumpSimToPage(SimClient& client, CKPBase& page, int ms, WORD until, const std::function<void()>& idle) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    idle();
    ByteBuffer r;
    if (!client.ReadInflated(r, 50)) continue;
    CommNotify n{};
    n.code = COMM_COMPLETE;
    n.data = r.data();
    n.done = n.total = (DWORD)r.size();
    page.OnAnswer(&n, nullptr);
    if (until && WORD(r[0] | r[1] << 8) == until) return true;
  }
  return false;
}

}  // namespace simpagepump
