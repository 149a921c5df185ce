// Datula run under Wine keeps its accounts in the Wine prefix's registry:
// $WINEPREFIX/user.reg (default ~/.wine), Wine's own text format. This reads
// that file, never writes it, and maps the Windows folders it names (C:\...)
// to this system's paths through the prefix's dosdevices/ links.
//
//   WINE REGISTRY Version 2
//   [Software\\OnSystems\\Datula\\Properties] 1700000000
//   #time=1da2b3c4d5e6f70
//   "rootPath"="C:\\Datula"
//   "caption"="\x4ed5\x4e8b"
//
// Key paths in the file are relative to the current user's root; the session
// takes them with "HKEY_CURRENT_USER\" before them, like every other store.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry_store.h"

namespace lw {

// A read-only session over the text of a Wine registry file; creating or
// setting anything throws StoreError. A line that can't be read throws
// StoreError naming `fileName` and the line.
std::unique_ptr<RegistrySession> ParseWineRegistry(std::string_view text, const std::string& fileName);

// The Wine prefix Datula would run in: $WINEPREFIX, else ~/.wine.
std::string WinePrefixFolder();

// The user registry of the Wine prefix, when it has one; nothing on Windows,
// where the system registry is the one Datula writes.
std::unique_ptr<RegistrySession> OpenWineUserRegistry(const std::string& prefix);

// The host path of a Windows path in the prefix: the drive through
// dosdevices/<drive>:, then each folder, matched without regard to letter
// case where no folder has the exact name (as Wine finds it). Nothing when
// the path has no drive or the drive isn't mapped.
std::optional<std::string> WinePathToHost(const std::string& prefix, std::string_view windowsPath);

}  // namespace lw
