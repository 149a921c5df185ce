#include "logimport/content_message_id.h"

#include <cstdio>

#include "encoding/content_hash.h"

namespace lw {

std::string ContentMessageId(std::string_view message, std::string_view mailDomain) {
  // Two independent 64-bit hashes: 128 bits leave no room for two messages
  // of one archive to meet by chance.
  char digits[33];
  std::snprintf(digits, sizeof digits, "%016llx%016llx", static_cast<unsigned long long>(ContentHash(message)),
                static_cast<unsigned long long>(ContentHash(message, 0x84222325cbf29ce4ull)));
  std::string id = "<";
  id.append(digits).append(".logwright@").append(mailDomain).append(">");
  return id;
}

}  // namespace lw
