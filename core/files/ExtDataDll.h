// A plug-in data library loaded by file name, called through its one export GetOutData
// (OutDataBuffer.h). A library that cannot be loaded or lacks the export makes every call
// answer 0.
#pragma once

#include "core/files/OutDataBuffer.h"
#include "platform/platform.h"

class CExtDataDll {
 public:
  explicit CExtDataDll(LPCSTR lpszFileName);
  ~CExtDataDll() { Free(); }
  CExtDataDll(const CExtDataDll&) = delete;
  CExtDataDll& operator=(const CExtDataDll&) = delete;

  // TRUE at once when loaded; FALSE when the library cannot be loaded; else TRUE when the
  // export is found (the library stays loaded without it).
  BOOL Load(LPCSTR lpszFileName);
  int GetOutData(COutDataBuffer* pInput, void* pContext, intptr_t nCode);
  void Free();

  HMODULE m_hModule = nullptr;
  GetOutDataProc m_pfnGetOutData = nullptr;
};

// The info library's loader, made on first use (its file name "Sarnet.dll"); freed at exit.
CExtDataDll* GetInfoDataDll();
// The loader of a configured command's library, one per file name, made on first use;
// every one is freed at exit.
CExtDataDll* GetCommandDataDll(LPCSTR lpszFileName);
