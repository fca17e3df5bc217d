// Reference handling shared by the wrappers over the editing component's interfaces.
#pragma once

#include "htmleditor/DomElement.h"

namespace domref {

// `slot` takes a reference on `value` and drops the one it held.
template <class T>
void Retake(T*& slot, T* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

template <class T>
void Drop(T*& slot) {
  if (slot) slot->Release();
  slot = nullptr;
}

// The interface `iid` of `from` with a reference, or null.
template <class T>
T* Query(IUnknown* from, const IID& iid) {
  T* out = nullptr;
  if (from && FAILED(from->QueryInterface(iid, reinterpret_cast<void**>(&out)))) out = nullptr;
  return out;
}

// A text as a BSTR VARIANT (the caller clears it); VT_ERROR when no BSTR could be had.
inline VARIANT TextVariant(LPCSTR text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = AnsiToBstr(text ? text : "");
  if (!v.bstrVal) {
    v.vt = VT_ERROR;
    v.scode = E_OUTOFMEMORY;
  }
  return v;
}

}  // namespace domref
