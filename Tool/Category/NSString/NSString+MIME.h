#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// File extensions to MIME types.
namespace ext {

// The whole table, made afresh on each call: lower-case extension (no dot)
// to type, in table order; the empty extension maps to
// "application/octet-stream".
std::vector<std::pair<std::string, std::string>> MIMEDict();
// The type of an extension in any letter case; none when it is not listed.
std::optional<std::string> MIMETypeForExtension(const std::string& extension);
// The type of the path's extension.
std::optional<std::string> MIMEType(const std::string& path);

} // namespace ext
