#include "platform/registry_store.h"

namespace lw {

// No system registry here: the settings live in a registry file.
std::unique_ptr<RegistrySession> OpenUserRegistry() { return nullptr; }

}  // namespace lw
