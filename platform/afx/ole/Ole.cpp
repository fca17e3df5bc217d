/*
 * Supplies the small part of COM used here: byte streams over global memory, per-thread
 * initialisation counts, BSTR allocation and VARIANT lifetime. A stream comes from
 * CreateStreamOnHGlobal and deletes itself at its last Release; GetHGlobalFromStream gets the
 * block back out of it. The init and uninit calls share one counter per thread. Clearing and
 * copying a VARIANT build on the BSTR calls, so a BSTR must come from SysAllocStringLen, directly
 * or through its callers here.
 */
#include "platform/afx/ole/Ole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/afx/ole/OleAuto.h"
#include "platform/afx/ole/OleObject.h"
#include "platform/base/Mbcs.h"
#include "platform/sys/process/LastError.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

class GlobalStream final : public QComObject<IStream> {
 public:
  GlobalStream(HGLOBAL g, bool own) : QComObject(IID_IStream), global_(g), own_(own) {}

  HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && size) return E_POINTER;
    SIZE_T have = GlobalSize(global_);
    // A position at or past the end reads nothing. In a 10-byte block at position 8, a request for
    // 4 gives n = 2 and S_FALSE; the two bytes and the count are still delivered.
    ULONG n = pos_ >= have ? 0 : (ULONG)std::min<ULONGLONG>(size, have - pos_);
    if (n) {
      const BYTE* p = static_cast<const BYTE*>(GlobalLock(global_));
      if (!p) return E_FAIL;
      memcpy(buffer, p + pos_, n);
      GlobalUnlock(global_);
      pos_ += n;
    }
    if (read) *read = n;
    return n == size ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* data, ULONG size, ULONG* written) override {
    if (written) *written = 0;
    if (!data && size) return E_POINTER;
    ULONGLONG end = pos_ + size;
    if (end > GlobalSize(global_)) {
      // Position 8 plus 4 bytes in a 10-byte block grows it to 12. The returned handle replaces
      // the stored one; on failure the handle and the position stay as they were.
      HGLOBAL g = GlobalReAlloc(global_, (SIZE_T)end, GMEM_MOVEABLE);
      if (!g) return STG_E_MEDIUMFULL;
      global_ = g;
    }
    if (size) {
      BYTE* p = static_cast<BYTE*>(GlobalLock(global_));
      if (!p) return E_FAIL;
      memcpy(p + pos_, data, size);
      GlobalUnlock(global_);
    }
    pos_ = end;
    if (written) *written = size;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    LONGLONG base = origin == STREAM_SEEK_SET ? 0
                    : origin == STREAM_SEEK_CUR ? (LONGLONG)pos_
                    : origin == STREAM_SEEK_END ? (LONGLONG)GlobalSize(global_)
                                                : -1;
    if (base < 0) return STG_E_INVALIDFUNCTION;
    LONGLONG to = base + move.QuadPart;
    // Only positions before the start are refused. One beyond the end is accepted, and the next
    // Write grows the block to reach it.
    if (to < 0) return STG_E_INVALIDFUNCTION;
    pos_ = (ULONGLONG)to;
    if (newPosition) newPosition->QuadPart = pos_;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    HGLOBAL g = GlobalReAlloc(global_, (SIZE_T)size.QuadPart, GMEM_MOVEABLE);
    if (!g) return STG_E_MEDIUMFULL;
    global_ = g;
    return S_OK;
  }
  HGLOBAL Global() const { return global_; }

 private:
  // Private, so the object can end only through Release, which deletes it from the base class.
  ~GlobalStream() override {
    if (own_) GlobalFree(global_);
  }
  HGLOBAL global_;
  bool own_;
  ULONGLONG pos_ = 0;
};

thread_local int t_comInit = 0;

// Every call counts, also those answering S_FALSE, so each needs its own uninitialise call: after
// two inits and two uninits the next init answers S_OK again.
HRESULT InitThread() { return t_comInit++ == 0 ? S_OK : S_FALSE; }

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL deleteOnRelease, LPSTREAM* stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!global) {
    global = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!global) return E_OUTOFMEMORY;
  } else if (GlobalSize(global) == 0 && GlobalFlags(global) == GMEM_INVALID_HANDLE) {
    // GlobalSize is 0 for an empty block as well as for a bad handle, so the flags tell the two
    // apart and an empty block is accepted.
    return E_INVALIDARG;
  }
  *stream = new GlobalStream(global, deleteOnRelease != FALSE);
  return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* global) {
  auto* s = dynamic_cast<GlobalStream*>(stream);
  if (!s || !global) return E_INVALIDARG;
  *global = s->Global();
  return S_OK;
}

HRESULT CoInitialize(LPVOID) { return InitThread(); }
HRESULT CoInitializeEx(LPVOID, DWORD) { return InitThread(); }
void CoUninitialize() {
  if (t_comInit > 0) --t_comInit;
}
HRESULT OleInitialize(LPVOID) { return InitThread(); }
void OleUninitialize() { CoUninitialize(); }
BOOL AfxOleInit() {
  InitThread();
  return TRUE;
}
void AfxEnableControlContainer() {}

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IOleCommandTarget = {0xB722BCCB, 0x4E68, 0x101B, {0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70}};

// The block is the 32-bit byte count followed by the characters and a zero character;
// the BSTR points at the characters.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The limit keeps the byte count within 32 bits: 0x3FFFFFF0 characters make 0x7FFFFFE0 bytes.
  if (length > 0x3FFFFFF0u) return nullptr;
  // "ab" takes 4 + 3 * 2 = 10 bytes, with 4 stored as the count, since the closing zero is not
  // counted.
  auto* block = static_cast<BYTE*>(std::malloc(sizeof(DWORD) + (size_t(length) + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  DWORD bytes = length * sizeof(OLECHAR);
  memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(DWORD));
  if (text)
    memcpy(chars, text, bytes);
  else
    memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<BYTE*>(text) - sizeof(DWORD));
}

UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  DWORD bytes;
  memcpy(&bytes, reinterpret_cast<BYTE*>(text) - sizeof(DWORD), sizeof bytes);
  return bytes / sizeof(OLECHAR);
}

BSTR SysAllocStringA(LPCSTR text) {
  if (!text || !*text) return SysAllocStringLen(nullptr, 0);
  // With length -1 the count includes the closing zero: "abc" gives n = 4, so 3 characters are
  // allocated and the second conversion writes its zero into the slot kept for it.
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return SysAllocStringLen(nullptr, 0);
  BSTR b = SysAllocStringLen(nullptr, UINT(n - 1));
  if (b) MultiByteToWideChar(CP_ACP, 0, text, -1, b, n);
  return b;
}

CString BstrToString(BSTR text) {
  UINT n = SysStringLen(text);
  if (!n) return CString();
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, int(n), nullptr, 0, nullptr, nullptr);
  CString out;
  if (bytes > 0) {
    char* p = out.GetBuffer(bytes);
    WideCharToMultiByte(CP_ACP, 0, text, int(n), p, bytes, nullptr, nullptr);
    out.ReleaseBuffer(bytes);
  }
  return out;
}

void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      // The object pointers share the union and IDispatch derives from IUnknown, so one Release
      // serves both tags.
      if (v->punkVal) v->punkVal->Release();
      break;
    default: break;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* to, const VARIANT* from) {
  if (!to || !from) return E_INVALIDARG;
  if (to == from) return S_OK;
  VARIANT copy = *from;
  if (from->vt == VT_BSTR && from->bstrVal) {
    copy.bstrVal = SysAllocStringLen(from->bstrVal, SysStringLen(from->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((from->vt == VT_DISPATCH || from->vt == VT_UNKNOWN) && from->punkVal) {
    from->punkVal->AddRef();
  }
  // The new string or reference is taken before the old value goes, so a failed allocation leaves
  // `to` intact and an object held by both survives.
  VariantClear(to);
  *to = copy;
  return S_OK;
}
