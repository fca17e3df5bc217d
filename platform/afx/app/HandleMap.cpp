#include "platform/afx/app/HandleMap.h"

#include <algorithm>

#include "platform/afx/app/AfxState.h"

CHandleMapBase::CHandleMapBase() { AfxGetThreadState()->m_maps.push_back(this); }

CHandleMapBase::~CHandleMapBase() { std::erase(AfxGetThreadState()->m_maps, this); }

void AfxLockTempMaps() { ++AfxGetThreadState()->m_nTempMapLock; }

BOOL AfxUnlockTempMaps(BOOL bDeleteTemps) {
  AFX_THREAD_STATE* state = AfxGetThreadState();
  if (state->m_nTempMapLock > 0) --state->m_nTempMapLock;
  if (state->m_nTempMapLock != 0 || !bDeleteTemps) return FALSE;
  auto maps = state->m_maps;
  for (CHandleMapBase* map : maps) map->DeleteTemp();
  return TRUE;
}

// The state and the maps of a thread outlive the thread's own clean-up (objects destroyed at
// program exit may still look themselves up); when the thread ends only its temporary
// objects are deleted.
namespace {
struct ThreadCleanup {
  AFX_THREAD_STATE* state;
  ~ThreadCleanup() {
    state->m_nTempMapLock = 0;
    for (CHandleMapBase* map : state->m_maps) map->DeleteTemp();
  }
};
}  // namespace

AFX_THREAD_STATE* AfxGetThreadState() {
  static thread_local AFX_THREAD_STATE* state = nullptr;
  if (!state) {
    state = new AFX_THREAD_STATE;
    static thread_local ThreadCleanup cleanup{state};
    (void)cleanup;
  }
  return state;
}
