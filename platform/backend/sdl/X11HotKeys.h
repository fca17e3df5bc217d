// Keys taken from the whole X11 desktop for the program's hot keys: each key is grabbed on
// the root window over a connection of its own, so that its presses come here whichever
// program has the focus. The X headers stay inside the .cpp (their macros clash with the
// window system's names).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class QX11HotKeys {
 public:
  struct Press {
    UINT modifiers;  // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN
    UINT vk;
    bool repeat;  // held down: the keyboard repeats it
  };

  // Null when no X display can be opened.
  static std::unique_ptr<QX11HotKeys> Open();
  virtual ~QX11HotKeys() = default;

  // Grabs the key with exactly these modifiers (Caps Lock and Num Lock do not matter). False,
  // with the reason in *error, when the key has no key code here or another program holds it.
  virtual bool Grab(UINT modifiers, UINT vk, std::string* error) = 0;
  virtual void Release(UINT modifiers, UINT vk) = 0;
  // Gives every key back (at exit: the desktop gets its keys even before the connection ends).
  virtual void ReleaseAll() = 0;
  // Reads what the X server sent and appends the presses of grabbed keys. Safe from any thread.
  virtual void Poll(std::vector<Press>* presses) = 0;
  // The connection's descriptor, readable when events wait.
  virtual int Fd() const = 0;
};
