// A hash of bytes that is the same in every run, on every platform and in
// every build (std::hash promises none of that): what a file records to
// recognise content later, and what an identifier derived from content is
// made of.
#pragma once

#include <cstdint>
#include <string_view>

namespace lw {

// 64-bit FNV-1a; `seed` starts a second, independent sequence where 64 bits
// are not enough.
constexpr std::uint64_t ContentHash(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull) {
  std::uint64_t hash = seed;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace lw
