// What the Windows halves of core/ share (file_nuovo_windows.cpp,
// blocco_cartella_windows.cpp): the system's failures in the tool's words and
// paths as the wide API takes them. Included by no file outside them.
#pragma once

#include <filesystem>
#include <string>

#include "core/guasti.h"

// The reason for Windows's error code `codice` (GetLastError) in Italian, with
// the code, for the failures a user can meet while files are read and written:
// a file held open by another program (32, 33, or 5 for one mapped or being
// deleted), a full or read-only disk, a missing folder, a name too long.
std::string motivo_windows(unsigned long codice);

// As guasto_file and guasto_cartella, for a Windows error code.
guasto_esecuzione guasto_file_windows(const std::string& operazione, const std::filesystem::path& percorso,
                                      unsigned long codice);
guasto_esecuzione guasto_cartella_windows(const std::string& operazione, const std::filesystem::path& percorso,
                                          unsigned long codice);

// `percorso` for the wide API: absolute, with backslashes, and with the
// "\\?\" prefix once it is too long for the API's 260 characters, so that
// files deep in a tree are written as any other.
std::wstring percorso_api(const std::filesystem::path& percorso);
