// The reference count and QueryInterface shared by the layer's own COM objects.
#pragma once

#include <atomic>

#include "platform/afx/ole/Ole.h"

// An object that offers one interface besides IUnknown. It starts with one reference and
// deletes itself with its last one; its destructor frees what it holds.
template <class Interface>
class QComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == iid_) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  explicit QComObject(const IID& iid) : iid_(iid) {}
  virtual ~QComObject() = default;

 private:
  const IID& iid_;
  std::atomic<ULONG> refs_{1};
};
