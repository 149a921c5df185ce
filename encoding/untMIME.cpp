#include "encoding/untMIME.h"

#include <stdexcept>

namespace lw {

std::string DecodeMimeHeader(std::string_view) { throw std::logic_error("DecodeMimeHeader is not built yet"); }
std::string DecodeEncodedWord(std::string_view) { throw std::logic_error("DecodeEncodedWord is not built yet"); }
std::string DecodeBase64(std::string_view) { throw std::logic_error("DecodeBase64 is not built yet"); }
std::string DecodeQ(std::string_view) { throw std::logic_error("DecodeQ is not built yet"); }

}  // namespace lw
