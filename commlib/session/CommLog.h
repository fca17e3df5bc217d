// Error lines of the communication library in the run log.
#pragma once

// One error line of the library's socket layer (module "RezuRur", file ".\DataSocket").
void CommLogSocketError(int line, const char* description);
// A plain line.
void CommLogText(const char* text);
