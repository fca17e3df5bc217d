// Automation types of the layer's COM objects: BSTR strings, tagged VARIANT values and
// IDispatch, the results and options of command targets. Separate from Ole.h so that only
// what talks to such objects (the HTML components) sees them.
#pragma once

#include "platform/afx/ole/Ole.h"
#include "platform/base/String.h"

#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)
#define OLECMDERR_E_NOTSUPPORTED ((HRESULT)0x80040100L)
#define OLECMDERR_E_DISABLED ((HRESULT)0x80040101L)
#define OLECMDERR_E_CANCELED ((HRESULT)0x80040103L)
#define OLECMDERR_E_UNKNOWNGROUP ((HRESULT)0x80040104L)

// Command targets: how a command runs, and what its status says.
#define OLECMDEXECOPT_DODEFAULT 0
#define OLECMDEXECOPT_PROMPTUSER 1
#define OLECMDEXECOPT_DONTPROMPTUSER 2
#define OLECMDF_SUPPORTED 0x1
#define OLECMDF_ENABLED 0x2

extern const IID IID_IDispatch;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IOleCommandTarget;

// The base of the scriptable objects. Nothing calls them by name here: callers reach the
// objects through their own interfaces, so this only marks what a VARIANT may carry.
struct IDispatch : IUnknown {};
typedef IDispatch* LPDISPATCH;

// Counted UTF-16 strings: the length in bytes is kept just before the characters and the
// characters end with a zero. A null BSTR is the empty string.
typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef const OLECHAR* LPCOLESTR;
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text may be null: zeros
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
// The layer's own helpers: a BSTR from text in the system's code page, and back.
BSTR SysAllocStringA(LPCSTR text);
CString BstrToString(BSTR text);

typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
typedef LONG SCODE;
typedef unsigned short VARTYPE;
#define VT_EMPTY 0
#define VT_NULL 1
#define VT_I2 2
#define VT_I4 3
#define VT_BSTR 8
#define VT_DISPATCH 9
#define VT_ERROR 10
#define VT_BOOL 11
#define VT_UNKNOWN 13
#define VT_UI4 19
#define VT_INT 22
#define VT_UINT 23

// A tagged value. VariantClear frees what it holds (the BSTR, a reference on the object).
struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  WORD wReserved1 = 0, wReserved2 = 0, wReserved3 = 0;
  union {
    LONGLONG llVal = 0;
    LONG lVal;
    INT intVal;
    UINT uintVal;
    ULONG ulVal;
    SHORT iVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
  };
};
typedef VARIANT VARIANTARG;
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* to, const VARIANT* from);

