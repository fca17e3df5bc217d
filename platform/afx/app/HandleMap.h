// Handle maps: which C++ wrapper object stands for a handle (a window, a device context, a
// drawing object, a menu) in the calling thread.
//  - Permanent objects were attached by their owner (Create, Attach, SubclassWindow) and live
//    as long as the owner keeps them.
//  - Temporary objects are made by FromHandle for a handle that has no permanent object;
//    one per handle and wrapper class. They belong to the map and are deleted, without
//    touching the handle, when the thread goes idle (AfxUnlockTempMaps), so a caller never
//    keeps a pointer to one beyond the message it is handling.
#pragma once

#include <map>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "platform/base/WinTypes.h"

// Keeps temporary objects alive while the count is above zero; unlocking to zero with
// bDeleteTemps deletes every temporary object of the calling thread.
void AfxLockTempMaps();
BOOL AfxUnlockTempMaps(BOOL bDeleteTemps = TRUE);

// The part of a map that the thread's idle processing sees.
class CHandleMapBase {
 public:
  CHandleMapBase();
  virtual ~CHandleMapBase();
  CHandleMapBase(const CHandleMapBase&) = delete;
  CHandleMapBase& operator=(const CHandleMapBase&) = delete;
  virtual void DeleteTemp() = 0;
};

template <class B, class H>
class CHandleMap : public CHandleMapBase {
 public:
  using Release = void (*)(B*);  // clears the wrapper's handle so deleting it leaves the handle alone

  explicit CHandleMap(Release release) : m_release(release) {}
  ~CHandleMap() override { DeleteTemp(); }

  B* LookupPermanent(H h) const {
    auto it = m_permanent.find(h);
    return it == m_permanent.end() ? nullptr : it->second;
  }
  void SetPermanent(H h, B* p) { m_permanent[h] = p; }
  void RemoveHandle(H h) { m_permanent.erase(h); }

  // The permanent object if it is a T, else the temporary T of this handle (made by `make`).
  template <class T, class Make>
  T* FromHandle(H h, Make make) {
    if (!h) return nullptr;
    if (B* p = LookupPermanent(h)) {
      if (T* t = dynamic_cast<T*>(p)) return t;
    }
    auto key = std::make_pair(h, std::type_index(typeid(T)));
    auto it = m_temporary.find(key);
    if (it != m_temporary.end()) return static_cast<T*>(it->second);
    T* t = make(h);
    m_temporary.emplace(key, t);
    return t;
  }
  bool IsTemporary(const B* p) const {
    for (const auto& [key, value] : m_temporary)
      if (value == p) return true;
    return false;
  }

  void DeleteTemp() override {
    auto temps = std::move(m_temporary);
    m_temporary.clear();
    for (auto& [key, p] : temps) {
      m_release(p);
      delete p;
    }
  }

 private:
  Release m_release;
  std::unordered_map<H, B*> m_permanent;
  std::map<std::pair<H, std::type_index>, B*> m_temporary;
};
