#pragma once

#include <string>
#include <vector>

namespace net {

// A multipart/form-data body: text parts and file parts, in the order added.
class MultipartForm {
public:
    MultipartForm();
    explicit MultipartForm(std::string boundary);

    void addText(const std::string& name, const std::string& value);
    void addFileData(const std::string& name, const std::string& fileName, const std::string& mimeType,
                     std::string data);
    // Reads the file now; false (nothing added) when it cannot be read.
    bool addFile(const std::string& name, const std::string& path, const std::string& fileName,
                 const std::string& mimeType);

    const std::string& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=..."
    std::string contentType() const;
    std::string body() const;
    size_t partCount() const { return parts_.size(); }

private:
    struct Part {
        std::string name;
        std::string fileName;  // empty for a text part
        std::string mimeType;
        std::string data;
        bool isFile = false;
    };
    std::string boundary_;
    std::vector<Part> parts_;
};

} // namespace net
