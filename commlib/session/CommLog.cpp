/*
 * Forwards to the run log writers, with socket errors under one fixed source name.
 */
#include "commlib/session/CommLog.h"

#include "core/base/Paths.h"

void CommLogSocketError(int line, const char* description) {
  WriteCommLibError(".\\DataSocket", line, description);
}

void CommLogText(const char* text) { WriteRunLog(text); }
