#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/network/QVMHandler.h"

// Downloads and deletes the pictures of the home pop-over advert, kept in
// "<home>/Documents/Advert/HomePopover" for one display each.
class QVMAdvertPopoverHandler : public QVMHandler {
public:
    // (success, file name inside the picture directory).
    using DownloadCompletion = std::function<void(bool success, const std::optional<std::string>& fileName)>;

    static std::string popoverDirectory();
    // The picture directory joined with the name, or empty when the name is
    // not one plain file name (separators, ".", "..").
    static std::string pathForFileName(const std::string& fileName);

    // Downloads the picture under the name the server suggests, reduced to
    // its safe last path component. Failure (transport, an error status, no
    // usable name) deletes what was written and reports (false, none).
    static void downloadHomeAdvertPopoverWithUrl(const std::string& url, DownloadCompletion completion);
    static void deleteAdvertWithImagePath(const std::string& fileName);
};
