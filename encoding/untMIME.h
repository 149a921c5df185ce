// MIME encoded words (RFC 2047) in a header value, decoded to raw bytes in
// whatever code each word carried.
#pragma once

#include <string>
#include <string_view>

namespace lw {

// Decodes every "=?charset?enc?text?=" word of a header value; the text
// around the words is kept. Throws NotNumberOrDateError from DecodeQ.
std::string DecodeMimeHeader(std::string_view value);
// The inside of one word: charset "?" encoding "?" encoded text.
std::string DecodeEncodedWord(std::string_view word);
std::string DecodeBase64(std::string_view text);
// Throws NotNumberOrDateError ("'$xx' は整数ではありません") on a bad "=" escape.
std::string DecodeQ(std::string_view text);

}  // namespace lw
