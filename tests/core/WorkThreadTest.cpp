/*
 * Takes a small worker through start, a refused second start, stop and restart, watching the
 * running flag and a wake counter.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/base/WorkThread.h"

namespace {

class CCountingWorker : public CWorkThread {
 public:
  // The thread must end here, while m_nWakes and this class's Run still exist; a base destructor
  // would be too late.
  ~CCountingWorker() override { Stop(); }
  BOOL Begin(BOOL* pbRunning) { return Start(pbRunning); }
  std::atomic<int> m_nWakes{0};

 protected:
  DWORD Run() override {
    while (!WaitForStop(5)) ++m_nWakes;
    return 0;
  }
};

TEST(WorkThread, StopEndsTheWorker) {
  CCountingWorker w;
  EXPECT_FALSE(w.Stop());  // no thread yet
  BOOL bRunning = FALSE;
  ASSERT_TRUE(w.Begin(&bRunning));
  EXPECT_TRUE(bRunning);
  EXPECT_FALSE(w.Begin(&bRunning));  // one worker at most
  // Two wakes show that Run is looping before it is stopped.
  while (w.m_nWakes < 2) {
  }
  EXPECT_TRUE(w.Stop());
  EXPECT_FALSE(bRunning);
  EXPECT_EQ((DWORD)CWorkThread::STATE_STOPPING, w.GetState());
  EXPECT_FALSE(w.IsRunning());
  const int n = w.m_nWakes;
  EXPECT_FALSE(w.Stop());
  EXPECT_EQ(n, w.m_nWakes);

  ASSERT_TRUE(w.Begin(nullptr));  // again, without a running flag
  EXPECT_TRUE(w.Stop());
}

}  // namespace
