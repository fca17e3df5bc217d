// CTkSoundPlayer: the menu sounds. Each request plays the system sound on a short-lived
// worker thread, so that the user interface never waits for the audio device; a request made
// while the previous one is still being started (or a synchronous one still sounds) is dropped.
#pragma once

#include "platform/platform.h"

// Sound kinds.
#define TKSOUND_NONE 0
#define TKSOUND_MENU_EXPANDED 1  // a menu showed its rarely used items
#define TKSOUND_MENU_POPUP 2     // a menu's opening animation ended
#define TKSOUND_MENU_COMMAND 3   // a command was chosen in a menu

class CTkSoundPlayer : public CObject {
  DECLARE_DYNCREATE(CTkSoundPlayer)
 public:
  CTkSoundPlayer() = default;
  ~CTkSoundPlayer() override = default;

  virtual void PlayMenuSound(int nKind);

  // What the worker thread calls to sound: PlaySound.
  virtual BOOL PlaySystemSound(LPCSTR lpszName, HMODULE hModule, DWORD dwFlags);
};

// The process's sound player.
CTkSoundPlayer* TkSoundPlayer();
// Puts another player in the process's place (null: the process's own again); the previous one.
CTkSoundPlayer* TkSetSoundPlayer(CTkSoundPlayer* pPlayer);
