// Holds the calling thread to some of the cores it may run on, and gives it back its own set
// when it goes. A job takes one thread per core its starting thread may run on, so a test or a
// benchmark picks the job's thread count this way, as a user does who starts the program on
// fewer cores; never a core outside the set the process was given.
#pragma once

#include <sched.h>

class HeldCores {
 public:
  // The cores the calling thread may run on now.
  static int Available() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  }
  // 0: all of them (nothing changes).
  explicit HeldCores(int cores) {
    m_bOk = sched_getaffinity(0, sizeof m_saved, &m_saved) == 0;
    if (!m_bOk || cores <= 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    int n = 0;
    for (int c = 0; c < CPU_SETSIZE && n < cores; ++c)
      if (CPU_ISSET(c, &m_saved)) {
        CPU_SET(c, &set);
        ++n;
      }
    m_bOk = n == cores && sched_setaffinity(0, sizeof set, &set) == 0;
    m_bChanged = m_bOk;
  }
  ~HeldCores() {
    if (m_bChanged) sched_setaffinity(0, sizeof m_saved, &m_saved);
  }
  HeldCores(const HeldCores&) = delete;
  HeldCores& operator=(const HeldCores&) = delete;
  // FALSE when the thread may not run on that many cores.
  bool Ok() const { return m_bOk; }

 private:
  cpu_set_t m_saved;
  bool m_bOk = false;
  bool m_bChanged = false;
};
