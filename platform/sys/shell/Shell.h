// Handing a file, a folder or an address to the desktop, and starting programs by name.
// Addresses, folders and documents go to the desktop's opener (xdg-open); a program file is
// started through CreateProcess with the parameters as its command line. The start itself is
// done by a runner that tests replace, so that they see the request instead of a browser.
#pragma once

#include <functional>
#include <string>

#include "platform/base/WinTypes.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// What the shell decided to do with a request.
struct QShellRequest {
  enum Kind { Address, Folder, Document, Program } kind = Address;
  std::string verb;        // "open" when none was given
  std::string target;      // an address as given; a file or folder in Linux form
  std::string parameters;  // for programs: the rest of the command line
  std::string directory;   // Linux form, empty for the current folder
  INT showCommand = 0;
};
// Starts what a request names; answers the shell's result (above 32 on success, else an
// SE_ERR_ value). The default runner uses xdg-open and CreateProcess; with the headless
// backend it starts only programs and reports the rest on stderr.
using QShellRunner = std::function<INT_PTR(const QShellRequest&)>;
// Installs a runner (an empty one restores the default) and returns the previous one.
QShellRunner QSetShellRunner(QShellRunner runner);

// Verbs: NULL, "open" and "explore" (folders); any other verb gives SE_ERR_NOASSOC. A file
// that does not exist gives ERROR_FILE_NOT_FOUND (2), a missing folder of it
// ERROR_PATH_NOT_FOUND (3), an empty name SE_ERR_FNF.
HINSTANCE ShellExecute(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                       LPCSTR directory, INT showCommand);
inline HINSTANCE ShellExecuteA(HWND w, LPCSTR o, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
  return ShellExecute(w, o, f, p, d, s);
}
