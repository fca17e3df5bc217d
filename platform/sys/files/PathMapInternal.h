// What the file functions need of the path mapping beyond QMapPath.
#pragma once

#include <string>

namespace qsys {
// The Linux form of a path of the system as it is written (separators, drive, "." and "..",
// UTF-8 names) without looking at the disk: what QMapPath gives when the path exists with
// the case it is written in. An opener can try it first and map only when it is missing.
std::string WrittenPath(const char* path);
// The first file named `name` in a folder of $PATH (/usr/bin:/bin when it is not set) that
// `accept` takes, by its Linux path; "" when none does.
std::string FindOnSearchPath(const std::string& name, bool (*accept)(const std::string& linuxPath));
// Whether a program name carries the platform's ".exe" ending (any case) after something.
bool HasExeEnding(const std::string& name);
}  // namespace qsys
