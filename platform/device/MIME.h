#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dev {

// File extension to MIME type.
class MIME {
public:
    struct Entry {
        std::string_view extension; // lower case, no dot; the empty extension is a row too
        std::string_view type;
    };

    // Every row, in table order.
    static const std::vector<Entry>& table();
    // The type of an extension in any letter case; none when it is not in the table.
    static std::optional<std::string> typeForExtension(std::string_view extension);
    // The type of a path's extension; a name without one takes the empty row's type.
    static std::optional<std::string> typeForPath(std::string_view path);
    // What follows the last dot of the last path component (trailing slashes
    // ignored); empty when there is none or the name only starts with a dot.
    static std::string pathExtension(std::string_view path);
};

} // namespace dev
