/*
 * Turns script text into SimCommand values and builds the pattern payloads. ParseSimScript cuts
 * the text into lines and hands those that are neither blank nor a comment to ParseSimCommand,
 * which picks the kind by the first word and has a helper check the argument. Parsing touches no
 * connection; a command acts once a connection runs it. A known word with a wrong argument ends in
 * the same error as an unknown word.
 */
#include "sim/SimScript.h"

#include <cctype>
#include <sstream>

namespace {

// Blanks may stand anywhere, even inside a pair: "4 1 42" gives the bytes 0x41 0x42. An odd number
// of digits fails. Empty text succeeds with no bytes, so a bare "send" is a record with an empty
// payload.
bool ParseHex(const std::string& text, ByteBuffer& out) {
  out.clear();
  std::string digits;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    // Checked first because stoi would accept a pair such as "+5" and throw on "zz".
    if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
        !std::isxdigit(static_cast<unsigned char>(digits[i + 1])))
      return false;
    out.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return true;
}

bool ParseNumber(const std::string& text, long& value) {
  try {
    size_t used = 0;
    value = std::stol(text, &used);
    // stol stops at the first character it cannot use, so "20ms" is caught by comparing the
    // characters used with the length. Empty or overflowing text throws and ends in false as well.
    return used == text.size() && value >= 0;
  } catch (...) {
    return false;
  }
}

// "N" or "N MS": the cut and the milliseconds between the parts.
bool ParseSplit(const std::string& text, SimCommand& command) {
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return ParseNumber(text, command.value);
  const size_t gap = text.find_first_not_of(' ', blank);
  return ParseNumber(text.substr(0, blank), command.value) && gap != std::string::npos &&
         ParseNumber(text.substr(gap), command.gap);
}

}  // namespace

ByteBuffer SimPattern(size_t n) {
  ByteBuffer b(n);
  // The letters A to G over and over: nine bytes read ABCDEFGAB.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>('A' + i % 7);
  return b;
}

bool ParseSimCommand(const std::string& line, SimCommand& command, std::string& error) {
  std::istringstream in(line);
  std::string word, rest;
  in >> word;
  std::getline(in, rest);
  size_t start = rest.find_first_not_of(' ');
  rest = start == std::string::npos ? "" : rest.substr(start);
  command = SimCommand{};
  long n = 0;
  if ((word == "delay" || word == "wait" || word == "slow") && ParseNumber(rest, n)) {
    command.kind = word == "delay" ? SimCommand::kDelay : word == "wait" ? SimCommand::kWait : SimCommand::kSlow;
    command.value = n;
  } else if (word == "send" && ParseHex(rest, command.bytes)) {
    command.kind = SimCommand::kSend;
  } else if ((word == "send-size" || word == "send-plain") && ParseNumber(rest, n) && n <= kLargestRecord) {
    // No record longer than the wire carries: a script, or a client's control record, asks
    // for no gigabytes.
    command.kind = SimCommand::kSend;
    command.bytes = SimPattern(n);
    command.compress = word == "send-size";
  } else if (word == "split" && ParseSplit(rest, command)) {
    command.kind = SimCommand::kSplit;
  } else if (word == "trickle" && ParseNumber(rest, n)) {
    command.kind = SimCommand::kTrickle;
    command.value = n;
  } else if (word == "garbage" && ParseHex(rest, command.bytes)) {
    command.kind = SimCommand::kGarbage;
  } else if (word == "echo" && (rest == "on" || rest == "off")) {
    command.kind = SimCommand::kEcho;
    command.value = rest == "on";
  } else if (word == "drop" && rest.empty()) {
    command.kind = SimCommand::kDrop;
  } else if (word == "reset" && rest.empty()) {
    command.kind = SimCommand::kReset;
  } else if (word == "stall" && rest.empty()) {
    command.kind = SimCommand::kStall;
  } else if (word == "mute" && rest.empty()) {
    command.kind = SimCommand::kMute;
  } else {
    error = "bad script line: " + line;
    return false;
  }
  return true;
}

// Commands are appended, so those parsed before a bad line are still in the list when this returns
// false.
bool ParseSimScript(const std::string& text, std::vector<SimCommand>& commands, std::string& error) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    SimCommand c;
    if (!ParseSimCommand(line.substr(start), c, error)) return false;
    commands.push_back(std::move(c));
  }
  return true;
}
