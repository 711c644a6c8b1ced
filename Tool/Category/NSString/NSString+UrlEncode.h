#pragma once

#include <optional>
#include <string>

namespace ext {

// Text encodings that percent escapes can stand for.
enum class StringEncoding { UTF8, GB18030 };

// Replaces every "%XX" escape by its byte and reads those bytes in the
// encoding; a "+" stays a "+". None when the escapes do not form valid text.
std::optional<std::string> urlDecodeUsingEncoding(const std::string& text, StringEncoding encoding);

} // namespace ext
