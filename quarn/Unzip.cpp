// UnZip(archive, folder): unpacks a standard zip archive into an existing folder. Paths are
// the system's Linux paths (the program maps its own before calling); backslashes in them
// and in entry names count as separators. An archive with an entry that would land outside
// the folder (an absolute name, a drive, a ".." part) is refused as a whole before anything
// is written. Entry names are GBK unless the entry is marked as UTF-8; they land on disk in
// UTF-8, the form the program's own paths take there. Answers 1 on success, 0 on any failure.
#include <iconv.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Slashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// The entry's name relative to the folder, or empty when it must not be unpacked.
bool SafeEntryName(const std::string& raw, std::string& name) {
  name = Slashes(raw);
  if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':')) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// A GBK name in UTF-8; empty when it is no valid GBK.
std::string GbkNameInUtf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == iconv_t(-1)) return {};
  std::string out(gbk.size() * 3 / 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char* to = out.data();
  size_t toLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  if (rc == size_t(-1) || inLeft != 0) return {};
  out.resize(out.size() - toLeft);
  return out;
}

bool MakeFolders(const std::string& path) {
  for (size_t k = 1; k <= path.size(); ++k) {
    if (k < path.size() && path[k] != '/') continue;
    const std::string prefix = path.substr(0, k);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The general-purpose flag that marks an entry's name as UTF-8.
constexpr unsigned long kUtf8Name = 0x800;

bool ForEachEntry(unzFile zip, bool (*step)(unzFile, const std::string&, void*), void* context) {
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info info{};
    char raw[1024];
    if (unzGetCurrentFileInfo(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.size_filename >= sizeof raw) return false;
    std::string name = raw;
    if (!(info.flag & kUtf8Name)) {
      name = GbkNameInUtf8(name);
      if (name.empty() && raw[0]) return false;
    }
    if (!step(zip, name, context)) return false;
  }
  return true;
}

bool CheckEntry(unzFile, const std::string& raw, void*) {
  std::string name;
  return SafeEntryName(raw, name);
}

bool ExtractEntry(unzFile zip, const std::string& raw, void* context) {
  const std::string& folder = *static_cast<const std::string*>(context);
  std::string name;
  if (!SafeEntryName(raw, name)) return false;
  const std::string target = folder + "/" + name;
  if (name.back() == '/') return MakeFolders(target.substr(0, target.size() - 1));
  const size_t slash = target.rfind('/');
  if (!MakeFolders(target.substr(0, slash))) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  FILE* out = std::fopen(target.c_str(), "wb");
  bool ok = out != nullptr;
  std::vector<char> buffer(65536);
  while (ok) {
    const int read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
    if (read == 0) break;
    ok = read > 0 && std::fwrite(buffer.data(), 1, size_t(read), out) == size_t(read);
  }
  if (out && std::fclose(out) != 0) ok = false;
  // A damaged entry shows as a CRC error when it is closed.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  return ok;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int UnZip(const char* archivePath, const char* destinationFolder) {
  if (!archivePath || !destinationFolder || !*archivePath || !*destinationFolder) return 0;
  std::string folder = Slashes(destinationFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  unzFile zip = unzOpen64(Slashes(archivePath).c_str());
  if (!zip) return 0;
  const bool ok = ForEachEntry(zip, CheckEntry, nullptr) && ForEachEntry(zip, ExtractEntry, &folder);
  unzClose(zip);
  return ok ? 1 : 0;
}
