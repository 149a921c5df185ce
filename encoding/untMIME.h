// MIME encoded words (RFC 2047) in a header value, decoded to raw bytes in
// whatever code each word carried.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace lw {

// A "Q" word's "=" escape that is no hexadecimal byte. The decoder only
// reports it; the converter that asked decides what it costs the run.
class BadQEscape : public std::runtime_error {
 public:
  explicit BadQEscape(std::string asNumber)
      : std::runtime_error("bad Q escape " + asNumber), asNumber_(std::move(asNumber)) {}
  // The escape as the hexadecimal number it failed to be: "$" and the two
  // characters after the "=", or as many as the text still had ("$G1", "$").
  const std::string& asNumber() const { return asNumber_; }

 private:
  std::string asNumber_;
};

// Decodes every "=?charset?enc?text?=" word of a header value; the text
// around the words is kept. Throws BadQEscape from DecodeQ.
std::string DecodeMimeHeader(std::string_view value);
// The inside of one word: charset "?" encoding "?" encoded text.
std::string DecodeEncodedWord(std::string_view word);
std::string DecodeBase64(std::string_view text);
// Throws BadQEscape on an "=" not followed by a hexadecimal byte.
std::string DecodeQ(std::string_view text);

}  // namespace lw
