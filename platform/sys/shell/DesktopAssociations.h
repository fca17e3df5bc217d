// The desktop's file associations, read from the same files as xdg-mime: the MIME type of a
// file extension (mime/globs2 of the XDG data folders) and the command of the program that
// opens that type (mimeapps.list of the XDG config and data folders, else the data folders'
// applications/mimeinfo.cache, then the Exec line of the program's .desktop file). The
// registry shows them under HKEY_CLASSES_ROOT as ".ext" -> class -> shell\open\command
// (the registry stand-in implements these readers beside its HKEY_CLASSES_ROOT answers).
#pragma once

#include <string>

namespace qsys {

// The MIME type of an extension (".pdf" or "pdf", case ignored); empty when none is known.
std::string DesktopMimeTypeOfExtension(const std::string& extension);
// The Exec command of the program that opens the type; empty when none is set.
std::string DesktopOpenCommandOfMimeType(const std::string& mimeType);

}  // namespace qsys
