#pragma once

#include <string>
#include <vector>

#include "platform/device/CaptureTypes.h"

namespace dev {

class CaptureFrame;

// Finds machine-readable codes in a frame (zbar). Stateless and thread-safe:
// each call uses its own scanner.
class CaptureScanner {
public:
    // Codes of the given metadata object types, in the order zbar reports them.
    // Their text is the code's bytes as UTF-8 (GB18030 or Latin-1 bytes converted).
    static std::vector<MetadataObject> scan(const CaptureFrame& frame, const std::vector<std::string>& types);
    // Every type the scanner can recognise.
    static const std::vector<std::string>& supportedTypes();
};

} // namespace dev
