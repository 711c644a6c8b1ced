/*
 * Thin wrappers over the device MIME table: lookups by extension or path pass straight through,
 * and the table is turned into a new list of extension–type pairs.
 */
#include "Tool/Category/NSString/NSString+MIME.h"

#include "platform/device/MIME.h"

namespace ext {

std::vector<std::pair<std::string, std::string>> MIMEDict() {
    std::vector<std::pair<std::string, std::string>> table;
    // Rows are taken in the order the device table gives them.
    for (const auto& row : dev::MIME::table()) table.emplace_back(row.extension, row.type);
    return table;
}

std::optional<std::string> MIMETypeForExtension(const std::string& extension) {
    return dev::MIME::typeForExtension(extension);
}

std::optional<std::string> MIMEType(const std::string& path) { return dev::MIME::typeForPath(path); }

} // namespace ext
