#include "platform/file_access.h"
#include "platform/registry_store.h"
#include "platform/wine_registry.h"
#include "run/errors.h"

namespace lw {

// No system registry here: the settings live in a registry file.
std::unique_ptr<RegistrySession> OpenUserRegistry() { return nullptr; }

std::unique_ptr<RegistrySession> OpenWineUserRegistry(const std::string& prefix) {
  const std::string path = prefix + "/user.reg";
  try {
    return ParseWineRegistry(ReadWholeFile(path), path);
  } catch (const AppError&) {
    // No prefix, or a file Wine has left in a form this doesn't read: Wine's
    // registry offers nothing, and the program's own store stays in charge.
    return nullptr;
  }
}

}  // namespace lw
