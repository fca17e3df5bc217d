// CException and the class library's exception macros over C++ exceptions. Exceptions
// are thrown as pointers to heap objects; whoever catches one calls Delete() unless it
// was caught by CATCH/CATCH_ALL, which delete it at the end of the handler.
#pragma once

#include "platform/base/Object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  void Delete();
  // Copies the message into lpszError (at most nMaxError bytes with the terminator).
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
  // Shows the message in a message box of type nType (AfxMessageBox); an exception without a
  // message shows the string nMessageID, or "No error message is available." when that is 0.
  // Answers the button chosen.
  virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0);

  BOOL m_bAutoDelete;

 protected:
  static BOOL CopyMessage(LPCSTR text, LPSTR lpszError, UINT nMaxError);
};

class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  using CException::CException;
};

class CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  using CSimpleException::CSimpleException;
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  using CSimpleException::CSimpleException;
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)
 public:
  using CSimpleException::CSimpleException;
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

// Thrown after the user has already been told (or cancelled): handlers stay silent.
class CUserException : public CSimpleException {
  DECLARE_DYNAMIC(CUserException)
 public:
  using CSimpleException::CSimpleException;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowUserException();

// Deletes the caught exception when its handler ends, unless THROW_LAST passed it on.
class QCaughtException {
 public:
  explicit QCaughtException(CException* e) : m_e(e) {}
  ~QCaughtException() {
    if (m_e) m_e->Delete();
  }
  void Release() { m_e = nullptr; }
  QCaughtException(const QCaughtException&) = delete;
  QCaughtException& operator=(const QCaughtException&) = delete;

 private:
  CException* m_e;
};

#define TRY try {
#define CATCH(class_name, e) \
  }                          \
  catch (class_name * e) {   \
    QCaughtException quelboCaught_(e);
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL }
#define THROW(e) throw e
#define THROW_LAST() (quelboCaught_.Release(), throw)
