// CCommandLineInfo: what the program's command line asks for (a file to open or print, a
// new document, nothing), filled by CWinApp::ParseCommandLine one parameter at a time and
// carried out by CWinApp::ProcessShellCommand.
#pragma once

#include "platform/base/String.h"

class CCommandLineInfo {
 public:
  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;

  // One parameter: a flag ("/p", "-nologo" without its sign) or a file name.
  virtual void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast);

  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 protected:
  void ParseParamFlag(LPCSTR pszParam);
  void ParseParamNotFlag(LPCSTR pszParam);
  void ParseLast(BOOL bLast);
};
