// A stand-in for the dial-up library, built as libRasAPI32.so for the tests: a phone book, the
// active connections and scripted dial outcomes, all set by the test through the Fake...
// functions. The tests load it by its full path before the library binds the dial-up entry
// points, so the loader's search finds it by name.
#pragma once

#include "commlib/session/RasApi.h"

extern "C" {
// The phone book (names copied); clears the stored dial parameters.
void FakeRasSetEntries(const char* const* names, int count);
// An active connection of an entry in the given state; returns its handle.
DWORD FakeRasAddConnection(const char* entry, DWORD state);
// What the next dial does: the states it reports in turn, then the error (0: connected;
// kFakeRasHold: nothing more, the dial never ends).
#define kFakeRasHold 0xFFFFFFFFu
void FakeRasScriptDial(const DWORD* states, int count, DWORD error);
// What was done: hang-ups, the parameters of the last dial and of the last stored set.
int FakeRasHangUps();
const RasDialParams* FakeRasLastDial();
const RasDialParams* FakeRasLastStored(BOOL* removedPassword);
void FakeRasSetStoredParams(const char* entry, const char* phone, const char* user, const char* password, BOOL saved);
void FakeRasReset();
}
