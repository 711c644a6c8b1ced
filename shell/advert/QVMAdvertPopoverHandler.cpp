/*
 * Keeps the home pop-over advert's pictures in one directory under the home folder. Each picture
 * is downloaded under the name the server suggests, but only if that name is one plain file name,
 * and deletion applies the same check. A shared string carries the suggested name from the
 * download's destination callback to its completion.
 */
#include "shell/advert/QVMAdvertPopoverHandler.h"

#include <memory>

#include "platform/foundation/FileManager.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPMessage.h"

std::string QVMAdvertPopoverHandler::popoverDirectory() {
    return fnd::FileManager::homeDirectory() + "/Documents/Advert/HomePopover";
}

std::string QVMAdvertPopoverHandler::pathForFileName(const std::string& fileName) {
    // The name comes from the server: only a plain last path component may reach the file system.
    if (fileName.empty() || net::safeFileName(fileName) != fileName) return {};
    return popoverDirectory() + "/" + fileName;
}

void QVMAdvertPopoverHandler::downloadHomeAdvertPopoverWithUrl(const std::string& url, DownloadCompletion completion) {
    const std::string directory = popoverDirectory();
    // Made before the download, so the destination path has a directory to be written into.
    if (!fnd::FileManager::isDirectory(directory)) fnd::FileManager::createDirectory(directory, true);

    // Filled in by the destination callback and read by the completion; it is shared because both
    // lambdas outlive this call.
    auto suggested = std::make_shared<std::string>();
    net::HTTPRequest request;
    request.url = url;
    net::HTTPClient::shared()->download(
        std::move(request),
        [suggested](const net::HTTPResponse& response) {
            *suggested = response.suggestedFilename();
            return pathForFileName(*suggested);
        },
        [suggested, completion](const net::HTTPResponse& response, const std::string& filePath,
                                const std::optional<fnd::Error>& error) {
            // Only a 2xx status with no error and a written file counts, so a 404 error body saved
            // to disk fails here.
            const bool ok = !error && !filePath.empty() && response.statusCode >= 200 && response.statusCode < 300;
            if (!ok) {
                // Goes through pathForFileName again, so an unusable suggested name deletes
                // nothing.
                deleteAdvertWithImagePath(*suggested);
                if (completion) completion(false, std::nullopt);
                return;
            }
            if (completion) completion(true, *suggested);
        });
}

void QVMAdvertPopoverHandler::deleteAdvertWithImagePath(const std::string& fileName) {
    const std::string path = pathForFileName(fileName);
    if (!path.empty() && fnd::FileManager::fileExists(path)) fnd::FileManager::removeItem(path);
}
