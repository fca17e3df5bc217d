/*
 * Works out which program the desktop opens a kind of file with, by reading the XDG text files
 * afresh on each call. One entry point turns a file extension into a MIME type through the globs2
 * lists; the other turns a MIME type into the Exec line of a program's desktop file. Both walk
 * folders from the user's own to the system's, so an earlier folder wins. An empty string means
 * nothing was found, and unreadable files are passed over.
 */
#include "platform/sys/DesktopAssociations.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/sys/SysText.h"

namespace qsys {
namespace {

// Empty parts are dropped, so "a.desktop;b.desktop;" gives two parts and a trailing separator adds
// none.
std::vector<std::string> SplitXdgList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// A variable that is set but empty counts as unset and gives the fallback.
std::string XdgEnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string XdgUserHome() { return XdgEnvOr("HOME", "/"); }

// Data folders, the user's first.
std::vector<std::string> DataFolders() {
  std::vector<std::string> folders{XdgEnvOr("XDG_DATA_HOME", XdgUserHome() + "/.local/share")};
  for (const auto& f : SplitXdgList(XdgEnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) folders.push_back(f);
  return folders;
}

// The mimeapps.list files in the order of precedence.
std::vector<std::string> MimeAppsLists() {
  std::vector<std::string> files{XdgEnvOr("XDG_CONFIG_HOME", XdgUserHome() + "/.config") + "/mimeapps.list"};
  for (const auto& f : SplitXdgList(XdgEnvOr("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) files.push_back(f + "/mimeapps.list");
  for (const auto& f : DataFolders()) files.push_back(f + "/applications/mimeapps.list");
  return files;
}

// getline leaves the '\r' of a CRLF file in place; trimming it here lets section names and keys
// compare exactly.
std::string TrimDesktopLine(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The first program of `mimeType` in a section of a key file.
std::string FirstProgramIn(const std::string& file, const std::string& section, const std::string& mimeType) {
  std::ifstream in(file);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = TrimDesktopLine(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inSection = line == "[" + section + "]";
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos || TrimDesktopLine(line.substr(0, eq)) != mimeType) continue;
    const auto programs = SplitXdgList(TrimDesktopLine(line.substr(eq + 1)), ';');
    // A key with an empty list doesn't end the search; a later line may still name a program.
    if (!programs.empty()) return programs.front();
  }
  return {};
}

// The line comes back as written, with field codes such as %f still in it. A desktop file without
// an Exec line lets the next folder's file of the same name answer.
std::string ExecOfDesktopFile(const std::string& desktopFile) {
  for (const auto& folder : DataFolders()) {
    std::ifstream in(folder + "/applications/" + desktopFile);
    if (!in) continue;
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
      line = TrimDesktopLine(line);
      // Exec lines of other sections, such as "[Desktop Action new]", must not be taken for the
      // main command.
      if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
      else if (inEntry && line.rfind("Exec=", 0) == 0) return TrimDesktopLine(line.substr(5));
    }
  }
  return {};
}

}  // namespace

std::string DesktopMimeTypeOfExtension(const std::string& extension) {
  std::string ext = extension;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.empty()) return {};
  // Only whole "*.ext" patterns match: "gz" finds "*.gz" but not "*.tar.gz".
  const std::string wanted = "*." + FoldCase(ext);
  int bestWeight = -1;
  std::string best;
  for (const auto& folder : DataFolders()) {
    std::ifstream in(folder + "/mime/globs2");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // weight:type:pattern[:flags]
      const auto fields = SplitXdgList(TrimDesktopLine(line), ':');
      if (fields.size() < 3 || FoldCase(fields[2]) != wanted) continue;
      const int weight = std::atoi(fields[0].c_str());
      // Starting from -1 lets weight 0 win, and on equal weights the first line stays.
      if (weight > bestWeight) {
        bestWeight = weight;
        best = fields[1];
      }
    }
    // Weights compete only within one folder; a match here hides heavier ones in later folders.
    if (!best.empty()) break;
  }
  return best;
}

std::string DesktopOpenCommandOfMimeType(const std::string& mimeType) {
  if (mimeType.empty()) return {};
  for (const auto& file : MimeAppsLists()) {
    const std::string program = FirstProgramIn(file, "Default Applications", mimeType);
    if (!program.empty()) {
      const std::string exec = ExecOfDesktopFile(program);
      if (!exec.empty()) return exec;
    }
  }
  // The caches list programs that can handle the type, so they are asked only when no configured
  // default leads to a command.
  for (const auto& folder : DataFolders()) {
    const std::string program = FirstProgramIn(folder + "/applications/mimeinfo.cache", "MIME Cache", mimeType);
    if (!program.empty()) {
      const std::string exec = ExecOfDesktopFile(program);
      if (!exec.empty()) return exec;
    }
  }
  return {};
}

}  // namespace qsys
