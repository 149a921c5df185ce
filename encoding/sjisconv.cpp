#include "encoding/sjisconv.h"

#include <stdexcept>

namespace lw {

std::string TAutoSjisConv::Convert(std::string_view) { throw std::logic_error("TAutoSjisConv::Convert is not built yet"); }

}  // namespace lw
