// Script lines of the simulator, run on each connection once its login has been answered:
//   delay MS          later lines run MS milliseconds later, and so does everything the
//                     connection sends meanwhile
//   wait MS           later lines run MS milliseconds later; the connection's answers and
//                     pushes go out meanwhile as usual
//   send HEX          one framed record with these payload bytes
//   send-size N       one framed record of N pattern bytes (compressed above 148 bytes), N below
//                     the record limit
//   send-plain N      the same, never compressed
//   split N [MS]      the next framed record is written in two parts, cut after N bytes, MS
//                     milliseconds apart (20 unless given); what is sent meanwhile waits behind
//                     the second part, as behind a server that stalls in the middle of a record
//   trickle MS        the next framed record is written one byte at a time, MS milliseconds apart
//                     (its first kTrickleMax bytes; the rest in one write)
//   garbage HEX       raw bytes without a frame
//   echo on|off       echo every record received after the login
//   drop              close the connection
//   reset             abort the connection (the peer reads a reset, not an orderly close)
//   stall             stop reading from the connection (its buffers fill up)
//   slow MS           every record sent from now on (answers, pushes) goes out MS milliseconds
//                     after it was due, as from a slow server; 0 ends it
//   mute              nothing sent from now on goes out (answers, pushes, script records),
//                     while the connection goes on reading and keeps its socket, as a server
//                     that hangs without closing; a drop or reset still closes it
#pragma once

#include <string>
#include <vector>

#include "commlib/wire/WireRecords.h"

struct SimCommand {
  enum Kind { kDelay, kWait, kSend, kSplit, kTrickle, kGarbage, kEcho, kDrop, kReset, kStall, kSlow, kMute } kind;
  long value = 0;     // milliseconds, split position, trickle gap, echo switch
  long gap = 20;      // milliseconds between the two parts of a split record
  ByteBuffer bytes;   // payload or garbage
  bool compress = true;
};

// Parses one line; false with an error text when it is not a command.
bool ParseSimCommand(const std::string& line, SimCommand& command, std::string& error);
// Parses a whole script text; blank lines and lines starting with '#' are skipped.
bool ParseSimScript(const std::string& text, std::vector<SimCommand>& commands, std::string& error);

// The most bytes of a record that a trickle writes one at a time.
inline constexpr size_t kTrickleMax = 4096;

// n bytes of a fixed repeating pattern.
ByteBuffer SimPattern(size_t n);
