// The one-shot flag between a chart object that opens an editor of its own for a key and the
// page frame's handling of typed characters.
#pragma once

#include "platform/platform.h"

// Set by a chart object that took a key to open an editor of its own (the text note's edit
// box): the character the same key produces must not also open the page frame's keyboard
// wizard. The frame's typed-character handler clears it and drops that one character.
BOOL& KeySwallowFlag();
