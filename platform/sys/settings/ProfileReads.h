// How many times the profile functions read an ini file from disk and parsed it since the
// start of the process (their parsed copies spare the rest): for tests and diagnostics.
#pragma once

unsigned long QProfileFileReads();
