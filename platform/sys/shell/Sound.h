// Sounds: PlaySound and MessageBeep over SDL2 audio with WAV files. Aliases ("MenuPopup",
// "SystemDefault") name WAV files through a small table of the layer, empty by default, so
// an alias nobody mapped plays nothing. Every request is recorded, so tests (and headless
// runs, which stay silent) can see what would have sounded.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

#define SND_SYNC 0x00000000
#define SND_ASYNC 0x00000001
#define SND_NODEFAULT 0x00000002
#define SND_MEMORY 0x00000004
#define SND_LOOP 0x00000008
#define SND_NOSTOP 0x00000010
#define SND_PURGE 0x00000040
#define SND_APPLICATION 0x00000080
#define SND_NOWAIT 0x00002000
#define SND_ALIAS 0x00010000
#define SND_FILENAME 0x00020000
#define SND_RESOURCE 0x00040004
#define SND_ALIAS_ID 0x00110000

// `name` is a file (SND_FILENAME, a path of the system), an alias (SND_ALIAS), WAV bytes
// (SND_MEMORY) or, without those flags, an alias and failing that a file. A null name (or
// SND_PURGE) stops the sound that plays. SND_SYNC returns when the sound has ended;
// SND_ASYNC at once; SND_LOOP repeats until stopped and needs SND_ASYNC; SND_NOSTOP gives
// FALSE while another sound plays. A sound that cannot be found or read plays the
// "SystemDefault" alias instead unless SND_NODEFAULT is given, and the result is FALSE.
BOOL PlaySound(LPCSTR name, HMODULE module, DWORD flags);
inline BOOL PlaySoundA(LPCSTR name, HMODULE module, DWORD flags) { return PlaySound(name, module, flags); }
// The alias sound of the type (MB_ICONHAND -> "SystemHand" ...; 0xFFFFFFFF and MB_OK ->
// "SystemDefault"), asynchronous. TRUE even when the alias is not mapped.
BOOL MessageBeep(UINT type);

// Maps an alias to a WAV file (Linux or system path); an empty file removes the alias.
void QSetSoundAlias(const std::string& alias, const std::string& file);

// What was asked of the sound system, in order.
struct QSoundEvent {
  enum Action { Play, Stop, Beep } action = Play;
  std::string name;   // the file played (Linux form), "(memory)", or empty for Stop
  std::string alias;  // the alias asked for, when the request named one
  DWORD flags = 0;    // PlaySound's flags; MessageBeep's type
  DWORD bytes = 0;    // length of the sound's samples
};
std::vector<QSoundEvent> QSoundRecord();
void QClearSoundRecord();
// Whether an asynchronous sound (a loop above all) is playing now.
bool QSoundPlaying();
