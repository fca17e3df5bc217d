// The common part of the loaders of the outside libraries (formula, download, chat, trading
// window and resource components): a library found by its plain file name through the
// system's search, exports bound by name, the library freed when the loader goes. The
// libraries are not part of the program: without them every wrapper answers 0 or null.
#pragma once

#include "platform/platform.h"

class COutsideLibrary {
 public:
  explicit COutsideLibrary(LPCSTR pszFileName) : m_pszFileName(pszFileName) {}
  virtual ~COutsideLibrary() { Free(); }
  COutsideLibrary(const COutsideLibrary&) = delete;
  COutsideLibrary& operator=(const COutsideLibrary&) = delete;

  BOOL IsLoaded() const { return m_hModule != nullptr; }
  HMODULE GetModule() const { return m_hModule; }
  LPCSTR GetFileName() const { return m_pszFileName; }

 protected:
  // Loads the library when it is not loaded yet; FALSE when it cannot be found.
  BOOL LoadModule() {
    if (!m_hModule) m_hModule = ::LoadLibrary(m_pszFileName);
    return m_hModule != nullptr;
  }
  // An export of the loaded library, null when missing.
  template <class F>
  void Bind(F& pfn, LPCSTR pszExport) {
    pfn = m_hModule ? reinterpret_cast<F>(::GetProcAddress(m_hModule, pszExport)) : nullptr;
  }
  void Free() {
    if (m_hModule) ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
  }

 private:
  LPCSTR m_pszFileName;
  HMODULE m_hModule = nullptr;
};
