/*
 * Reads and patches icons in program files held wholly in memory. ReadWholeFile loads the bytes,
 * and ParsePe walks the section table and resource tree through the bounds-checked Reader to find
 * the file offsets of the main group and its images. ReplaceProgramIcon tests the .ico against
 * that result, then overwrites the images in place, so nothing in the program moves. The two
 * export functions go the other way and build an .ico. ParsePe must have succeeded before its
 * offsets are used, because the later reads leave Reader's answers untested.
 */
#include "core/files/ProgramIcon.h"

#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "core/base/Folders.h"

namespace {

// The numbers by which the root resource directory lists RT_GROUP_ICON and RT_ICON.
constexpr DWORD kGroupIconType = 14;
constexpr DWORD kIconType = 3;
// A group and an .ico file share the 6-byte header (reserved word, type, count) and the first 12
// bytes of an entry. A group entry then ends in a 2-byte icon id, an .ico entry in a 4-byte file
// offset, hence 14 against 16.
constexpr size_t kGroupHeader = 6, kGroupEntry = 14, kIcoEntry = 16;

using Bytes = std::vector<BYTE>;

// With keep, the file stays open in the caller's object, so ReplaceProgramIcon can write back
// through the same handle; otherwise it closes on return. A file above 0x40000000 bytes is refused
// before memory is taken for it, and a short read counts as failure.
bool ReadWholeFile(LPCSTR path, Bytes& bytes, bool writable, CFile* keep = nullptr) {
  CFile local;
  CFile& file = keep ? *keep : local;
  const UINT mode = writable ? CFile::modeReadWrite | CFile::shareDenyWrite : CFile::modeRead | CFile::shareDenyNone;
  if (!path || !file.Open(path, mode)) return false;
  const ULONGLONG length = file.GetLength();
  if (length > 0x40000000) return false;
  bytes.resize(size_t(length));
  return file.Read(bytes.data(), UINT(length)) == length;
}

// Little-endian reads that fail instead of leaving the buffer.
struct Reader {
  const Bytes& b;
  // The subtraction is reached only when offset is within the buffer, so nothing wraps: of 100
  // bytes, offset 98 leaves 2, and a size of 4 fails.
  bool Fits(size_t offset, size_t size) const { return offset <= b.size() && size <= b.size() - offset; }
  // On failure v keeps its former value, so callers that skip the result depend on how they
  // initialised it.
  bool U16(size_t offset, DWORD& v) const {
    if (!Fits(offset, 2)) return false;
    v = DWORD(b[offset]) | DWORD(b[offset + 1]) << 8;
    return true;
  }
  bool U32(size_t offset, DWORD& v) const {
    if (!Fits(offset, 4)) return false;
    v = DWORD(b[offset]) | DWORD(b[offset + 1]) << 8 | DWORD(b[offset + 2]) << 16 | DWORD(b[offset + 3]) << 24;
    return true;
  }
};

void PutU16(BYTE* p, DWORD v) { p[0] = BYTE(v), p[1] = BYTE(v >> 8); }
void PutU32(BYTE* p, DWORD v) { PutU16(p, v), PutU16(p + 2, v >> 16); }

struct Blob {
  size_t offset = 0;  // in the file
  DWORD size = 0;
};

// The main group icon and the icon images of a PE file's resource section.
struct PeIcons {
  Blob group;
  // Holds every numbered icon of the file by id, not only those the main group names.
  std::map<DWORD, Blob> icons;
};

// The resource section from the section table: its file offset, virtual address and size.
bool FindResourceSection(const Reader& r, DWORD& fileOffset, DWORD& virtualAddress, DWORD& rawSize) {
  DWORD magic = 0, peOffset = 0, signature = 0, sections = 0, optionalSize = 0;
  // 0x5A4D is "MZ" read little-endian; the DOS header keeps the offset of the PE header at 0x3C.
  if (!r.U16(0, magic) || magic != 0x5A4D || !r.U32(0x3C, peOffset)) return false;
  if (!r.U32(peOffset, signature) || signature != 0x4550) return false;
  if (!r.U16(size_t(peOffset) + 6, sections) || !r.U16(size_t(peOffset) + 20, optionalSize)) return false;
  // Past the 4-byte signature and the 20-byte file header comes the optional header, then the
  // section table. With peOffset 0x80 and an optional header of 0xF0 bytes the table starts at
  // 0x80 + 0x18 + 0xF0 = 0x188.
  const size_t table = size_t(peOffset) + 24 + optionalSize;
  for (DWORD k = 0; k < sections; ++k) {
    const size_t entry = table + size_t(k) * 40;
    if (!r.Fits(entry, 40)) return false;
    // A section name fills 8 bytes padded with zeros; comparing all 8 keeps a longer name such as
    // .rsrc1 from matching.
    if (std::memcmp(&r.b[entry], ".rsrc\0\0\0", 8) != 0) continue;
    // Once this holds, the section's raw data lies inside the file and has room for at least the
    // 16-byte header of the root directory.
    return r.U32(entry + 12, virtualAddress) && r.U32(entry + 16, rawSize) && r.U32(entry + 20, fileOffset) &&
           r.Fits(fileOffset, rawSize) && rawSize >= 16;
  }
  return false;
}

// The entries of one resource directory as (id or name, offset with the sub-directory bit).
bool ReadDirectory(const Reader& r, size_t section, DWORD sectionSize, DWORD dirOffset,
                   std::vector<std::pair<DWORD, DWORD>>& entries) {
  DWORD named = 0, ids = 0;
  if (dirOffset >= sectionSize || !r.U16(section + dirOffset + 12, named) || !r.U16(section + dirOffset + 14, ids))
    return false;
  // The last two words of the 16-byte header count the named and the numbered entries, and 8 bytes
  // follow for each entry. One named and two numbered entries at dirOffset 0 end at 16 + 3 * 8 =
  // 40, which must not pass sectionSize.
  const size_t first = section + dirOffset + 16, count = size_t(named) + ids;
  if (!r.Fits(first, count * 8) || first + count * 8 > section + sectionSize) return false;
  for (size_t k = 0; k < count; ++k) {
    DWORD id = 0, offset = 0;
    // The whole table was checked above, so these reads cannot fail.
    r.U32(first + k * 8, id), r.U32(first + k * 8 + 4, offset);
    entries.emplace_back(id, offset);
  }
  return true;
}

// The data of each id below a type's directory (through the first language), mapped to the
// file. False when the type is missing or its tree points outside the section or file.
bool ReadType(const Reader& r, size_t section, DWORD sectionSize, DWORD virtualAddress, DWORD type,
              std::map<DWORD, Blob>& out) {
  // The tree has three levels: type, id, language. The high bit of an entry's offset marks a
  // further directory, a clear bit a data entry; directory offsets count from the start of the
  // section.
  std::vector<std::pair<DWORD, DWORD>> root, ids;
  if (!ReadDirectory(r, section, sectionSize, 0, root)) return false;
  DWORD typeDir = 0;
  bool found = false;
  for (auto& [id, offset] : root)
    if (id == type && (offset & 0x80000000)) typeDir = offset & 0x7FFFFFFF, found = true;
  if (!found || !ReadDirectory(r, section, sectionSize, typeDir, ids)) return false;
  for (auto& [id, offset] : ids) {
    if (id & 0x80000000) continue;  // named entries are not icons of ours
    std::vector<std::pair<DWORD, DWORD>> languages;
    if (!(offset & 0x80000000) || !ReadDirectory(r, section, sectionSize, offset & 0x7FFFFFFF, languages) ||
        languages.empty() || (languages[0].second & 0x80000000))
      return false;
    const size_t dataEntry = section + languages[0].second;
    DWORD rva = 0, size = 0;
    if (languages[0].second >= sectionSize || !r.U32(dataEntry, rva) || !r.U32(dataEntry + 4, size)) return false;
    if (rva < virtualAddress) return false;
    // A data entry gives a virtual address, but the bytes are needed by file offset: with the
    // section at address 0x5000 and file offset 0x3000, 0x5120 becomes 0x3120. The test above
    // keeps the subtraction from wrapping.
    const size_t at = size_t(rva - virtualAddress) + section;
    if (!r.Fits(at, size)) return false;
    out[id] = {at, size};
  }
  return true;
}

// The first step that fails decides the code, so the order of the steps is part of the result.
// After ICON_REPLACE_OK callers may walk the group's entries and look up icons by id without
// further tests; an id missing from the map would otherwise be inserted by operator[] with offset
// 0.
int ParsePe(const Bytes& bytes, PeIcons& icons) {
  const Reader r{bytes};
  DWORD section = 0, virtualAddress = 0, sectionSize = 0;
  if (!FindResourceSection(r, section, virtualAddress, sectionSize)) return ICON_REPLACE_NO_RESOURCES;
  std::map<DWORD, Blob> groups;
  if (!ReadType(r, section, sectionSize, virtualAddress, kGroupIconType, groups)) return ICON_REPLACE_NO_GROUPS;
  if (!ReadType(r, section, sectionSize, virtualAddress, kIconType, icons.icons)) return ICON_REPLACE_NO_ICONS;
  auto main = groups.find(PROGRAM_ICON_GROUP_ID);
  if (main == groups.end()) return ICON_REPLACE_NO_MAIN_ICON;
  icons.group = main->second;
  DWORD count = 0;
  // Three images, for example, need a group of at least 6 + 3 * 14 = 48 bytes.
  if (icons.group.size < kGroupHeader || !r.U16(icons.group.offset + 4, count) ||
      kGroupHeader + count * kGroupEntry > icons.group.size)
    return ICON_REPLACE_NO_MAIN_ICON;
  // Every image the group names must be there, at least as large as the group says.
  for (DWORD k = 0; k < count; ++k) {
    const size_t entry = icons.group.offset + kGroupHeader + k * kGroupEntry;
    DWORD size = 0, id = 0;
    r.U32(entry + 8, size), r.U16(entry + 12, id);
    auto icon = icons.icons.find(id);
    if (icon == icons.icons.end() || icon->second.size < size) return ICON_REPLACE_NO_ICONS;
  }
  return ICON_REPLACE_OK;
}

BOOL WriteIconFile(LPCSTR path, const Bytes& data) {
  if (!path || !*path) return FALSE;
  const CString folder = GetFolderOfPath(path);
  // modeCreate makes the file but not the folders above it, so they must exist before Open.
  if (!folder.IsEmpty()) CreatePathFolders(folder, TRUE);
  CFile out;
  if (!out.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite)) return FALSE;
  out.Write(data.data(), UINT(data.size()));
  out.Close();
  return TRUE;
}

}  // namespace

// Works in two passes over the images. The first only compares sizes, so a misfit in the last
// image still returns before a byte of the program has changed; the second patches the copy in
// memory, which is then written in one go. An early return closes programFile through its
// destructor.
int ReplaceProgramIcon(LPCSTR lpszProgramFile, LPCSTR lpszIconFile) {
  if (!lpszProgramFile || !*lpszProgramFile || !lpszIconFile || !*lpszIconFile) return ICON_REPLACE_BAD_ARGUMENT;
  Bytes program, ico;
  CFile programFile;
  try {
    // Opened for reading and writing from the start, so a program that cannot be opened for
    // writing ends here, before any parsing.
    if (!ReadWholeFile(lpszProgramFile, program, true, &programFile)) return ICON_REPLACE_NO_PROGRAM;
  } catch (const std::bad_alloc&) {
    return ICON_REPLACE_NO_MEMORY;
  }
  PeIcons icons;
  const int parsed = ParsePe(program, icons);
  if (parsed != ICON_REPLACE_OK) return parsed;
  if (!ReadWholeFile(lpszIconFile, ico, false)) return ICON_REPLACE_NO_ICON_FILE;

  const Reader pr{program}, ir{ico};
  DWORD groupType = 0, groupCount = 0, icoType = 0, icoCount = 0;
  pr.U16(icons.group.offset + 2, groupType), pr.U16(icons.group.offset + 4, groupCount);
  // Images are exchanged one for one by position and the group cannot gain or lose entries, so
  // type and count must be equal.
  if (!ir.U16(2, icoType) || !ir.U16(4, icoCount) || icoType != groupType || icoCount != groupCount ||
      !ir.Fits(kGroupHeader, groupCount * kIcoEntry))
    return ICON_REPLACE_COUNT_DIFFERS;
  // Image data is taken to begin right behind the directory, at 6 + 3 * 16 = 54 for three images;
  // the offsets stored in the .ico entries are not consulted.
  size_t image = kGroupHeader + groupCount * kIcoEntry;
  for (DWORD k = 0; k < groupCount; ++k) {
    const size_t entry = icons.group.offset + kGroupHeader + k * kGroupEntry;
    DWORD oldSize = 0, newSize = 0;
    pr.U32(entry + 8, oldSize), ir.U32(kGroupHeader + k * kIcoEntry + 8, newSize);
    // The new image must fit the room of the old one: where the entry says 1128, 1100 bytes pass
    // and 1200 do not. The limit is the size the entry holds now, so after a smaller icon has gone
    // in, a later one is held to that smaller size.
    if (newSize > oldSize) return ICON_REPLACE_TOO_LARGE;
    // The images follow the directory one after another; a file that ends early is not
    // an icon of this shape.
    if (!ir.Fits(image, newSize)) return ICON_REPLACE_COUNT_DIFFERS;
    image += newSize;
  }
  // Back to the first image, since the checking pass moved the position to the end of the last
  // one.
  image = kGroupHeader + groupCount * kIcoEntry;
  for (DWORD k = 0; k < groupCount; ++k) {
    BYTE* entry = &program[icons.group.offset + kGroupHeader + k * kGroupEntry];
    const BYTE* source = &ico[kGroupHeader + k * kIcoEntry];
    std::memcpy(entry, source, 4);
    // The new size goes into the entry, but the id at byte 12 stays the program's own, because the
    // resource tree knows the image by it.
    std::memcpy(entry + 8, source + 8, 4);
    DWORD size = 0, id = 0;
    ir.U32(kGroupHeader + k * kIcoEntry + 8, size), pr.U16(icons.group.offset + kGroupHeader + k * kGroupEntry + 12, id);
    std::memcpy(&program[icons.icons[id].offset], &ico[image], size);
    image += size;
  }
  // The patched bytes are as many as were read, so writing from the start covers the old content
  // exactly and no truncation is needed.
  programFile.SeekToBegin();
  programFile.Write(program.data(), UINT(program.size()));
  programFile.Close();
  return ICON_REPLACE_OK;
}

// The case labels are the ICON_REPLACE_ codes by value. Codes -1 and -2 share one text because the
// caller's lpszFile tells which file is meant; the texts for 0 and -5 have no %s and ignore it. An
// unknown code returns before Format is reached.
CString GetReplaceIconMessage(int nCode, LPCSTR lpszFile) {
  LPCSTR format = nullptr;
  switch (nCode) {
    case 0: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA\xB2\xCE\xCA\xFD\xB2\xBB\xBA\xCF\xB7\xA8\xA3\xA1"; break;  // 更改失败：参数不合法！
    case 1: format = "\xB8\xFC\xB8\xC4\xB3\xC9\xB9\xA6\xA3\xAC\xB8\xFC\xB8\xC4\xBA\xF3\xB5\xC4\xCE\xC4\xBC\xFE\xCA\xC7\xA3\xBA%s!"; break;  // 更改成功，更改后的文件是：%s!
    case -1:
    case -2: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA%s\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA\xBB\xF2\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA!"; break;  // 更改失败：%s文件不存在或不能打开!
    case -3: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA%s\xCE\xC4\xBC\xFE\xB2\xBB\xBA\xCF\xB7\xA8(\xCE\xDE\xD7\xCA\xD4\xB4\xB6\xCE)!"; break;  // 更改失败：%s文件不合法(无资源段)!
    case -4: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA%s\xCE\xC4\xBC\xFE\xB2\xBB\xBA\xCF\xB7\xA8(\xCE\xDE\xD7\xE9\xCD\xBC\xB1\xEA)!"; break;  // 更改失败：%s文件不合法(无组图标)!
    case -5: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3!"; break;  // 更改失败：内存不足!
    case -6: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA%s\xCE\xC4\xBC\xFE\xB2\xBB\xBA\xCF\xB7\xA8(\xCE\xDE\xCD\xBC\xB1\xEA)!"; break;  // 更改失败：%s文件不合法(无图标)!
    case -7: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA%s\xCE\xC4\xBC\xFE\xB2\xBB\xBA\xCF\xB7\xA8(\xCE\xDE\xD6\xF7\xCD\xBC\xB1\xEA)!"; break;  // 更改失败：%s文件不合法(无主图标)!
    case -8: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA%s\xCE\xC4\xBC\xFE\xB2\xBB\xBA\xCF\xB7\xA8(\xD3\xEB\xD2\xAA\xC7\xF3\xB5\xC4\xD7\xE9\xCD\xBC\xB1\xEA\xB7\xD6\xC0\xE0\xCA\xFD\xB2\xBB\xD2\xBB\xB6\xD4)!"; break;  // 更改失败：%s文件不合法(与要求的组图标分类数不一对)!
    case -9: format = "\xB8\xFC\xB8\xC4\xCA\xA7\xB0\xDC\xA3\xBA%s\xCE\xC4\xBC\xFE\xB2\xBB\xBA\xCF\xB7\xA8(\xCD\xBC\xB1\xEA\xCA\xFD\xBE\xDD\xB3\xA4\xB6\xC8\xB2\xBB\xD2\xBB\xD6\xC1)!"; break;  // 更改失败：%s文件不合法(图标数据长度不一至)!
    default: return "\xCE\xB4\xD6\xAA\xB5\xC4\xB7\xB5\xBB\xD8";  // 未知的返回
  }
  CString text;
  text.Format(format, lpszFile ? lpszFile : "");
  return text;
}

// Builds the .ico in two passes: the directory with its computed offsets, then the images. Both
// passes follow the group's order, without which the offsets would point at the wrong images.
BOOL ExportProgramIconFrom(LPCSTR lpszProgramFile, LPCSTR lpszIconFile) {
  Bytes program;
  PeIcons icons;
  if (!ReadWholeFile(lpszProgramFile, program, false) || ParsePe(program, icons) != ICON_REPLACE_OK) return FALSE;
  const Reader r{program};
  DWORD count = 0;
  r.U16(icons.group.offset + 4, count);
  Bytes ico(program.begin() + icons.group.offset, program.begin() + icons.group.offset + kGroupHeader);
  ico.resize(kGroupHeader + count * kIcoEntry);
  DWORD offset = DWORD(ico.size());
  for (DWORD k = 0; k < count; ++k) {
    const size_t entry = icons.group.offset + kGroupHeader + k * kGroupEntry;
    BYTE* out = &ico[kGroupHeader + k * kIcoEntry];
    std::memcpy(out, &program[entry], 4);
    DWORD size = 0;
    r.U32(entry + 8, size);
    PutU32(out + 8, size);
    // For two images of 1000 and 500 bytes the directory takes 6 + 2 * 16 = 38 bytes, so the
    // offsets are 38 and 1038.
    PutU32(out + 12, offset);
    offset += size;
  }
  for (DWORD k = 0; k < count; ++k) {
    const size_t entry = icons.group.offset + kGroupHeader + k * kGroupEntry;
    DWORD size = 0, id = 0;
    r.U32(entry + 8, size), r.U16(entry + 12, id);
    const size_t at = icons.icons[id].offset;
    ico.insert(ico.end(), program.begin() + at, program.begin() + at + size);
  }
  return WriteIconFile(lpszIconFile, ico);
}

BOOL ExportProgramIcon(LPCSTR lpszIconFile) {
  // The running program's resource table holds the icon as the picture file it was made
  // from: an .ico file is written as it is, any other picture (a PNG) as the one image of
  // a one-entry icon directory.
  const void* data = nullptr;
  DWORD size = 0;
  if (!QFindResourceData(nullptr, MAKEINTRESOURCE(PROGRAM_ICON_GROUP_ID), RT_GROUP_ICON, &data, &size) || !size)
    return FALSE;
  const Bytes picture(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  const Reader r{picture};
  // reserved starts at 1 so that a picture too short to hold the word fails the .ico test below.
  DWORD reserved = 1, type = 0, count = 0;
  r.U16(0, reserved), r.U16(2, type), r.U16(4, count);
  if (reserved == 0 && type == 1 && count > 0 && r.Fits(kGroupHeader, count * kIcoEntry))
    return WriteIconFile(lpszIconFile, picture);
  Bytes ico(kGroupHeader + kIcoEntry, 0);
  PutU16(&ico[2], 1), PutU16(&ico[4], 1);
  DWORD width = 0, height = 0;
  // A PNG stores width and height big-endian at bytes 16 and 20, hence the need for 24 bytes; 00
  // 00 01 00 reads as 256. For another format both stay 0.
  if (size >= 24 && std::memcmp(picture.data(), "\x89PNG", 4) == 0) {
    width = DWORD(picture[16]) << 24 | DWORD(picture[17]) << 16 | DWORD(picture[18]) << 8 | picture[19];
    height = DWORD(picture[20]) << 24 | DWORD(picture[21]) << 16 | DWORD(picture[22]) << 8 | picture[23];
  }
  // The directory has one byte for each dimension, and 0 stands for 256: 48 is stored as 48, 256
  // as 0.
  ico[6] = BYTE(width < 256 ? width : 0), ico[7] = BYTE(height < 256 ? height : 0);
  PutU16(&ico[10], 1), PutU16(&ico[12], 32);
  // The image offset is the size of ico before the picture is appended, 6 + 16 = 22, so this must
  // precede the insert.
  PutU32(&ico[14], size), PutU32(&ico[18], DWORD(ico.size()));
  ico.insert(ico.end(), picture.begin(), picture.end());
  return WriteIconFile(lpszIconFile, ico);
}
