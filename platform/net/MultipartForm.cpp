/*
 * Builds a multipart/form-data body in memory: each add call appends a Part, and body() writes
 * them out in order between lines made from the boundary, which contentType() also carries so the
 * reader can split them. File contents are held as bytes from the moment they are added.
 */
#include "platform/net/MultipartForm.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace net {

namespace {
std::string makeBoundary() {
    // The counter gives two forms made within one clock tick different boundaries; every thread
    // shares it, hence atomic.
    static std::atomic<unsigned> counter{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char text[64];
    std::snprintf(text, sizeof text, "Boundary+%08llX%08X", static_cast<unsigned long long>(ticks) & 0xffffffffULL,
                  counter.fetch_add(1) * 2654435761u);
    return text;
}

// Quotes in a name would end the parameter early.
std::string quoted(const std::string& s) {
    std::string out;
    // For example the name a"b becomes a_b; a CR or LF would also start a new header line.
    for (char c : s) out += (c == '"' || c == '\r' || c == '\n') ? '_' : c;
    return out;
}
} // namespace

MultipartForm::MultipartForm() : boundary_(makeBoundary()) {}

MultipartForm::MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartForm::addText(const std::string& name, const std::string& value) {
    parts_.push_back({name, "", "", value, false});
}

void MultipartForm::addFileData(const std::string& name, const std::string& fileName, const std::string& mimeType,
                                std::string data) {
    // An empty type falls back to the generic binary type.
    parts_.push_back({name, fileName, mimeType.empty() ? "application/octet-stream" : mimeType, std::move(data), true});
}

bool MultipartForm::addFile(const std::string& name, const std::string& path, const std::string& fileName,
                            const std::string& mimeType) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream data;
    data << in.rdbuf();
    addFileData(name, fileName, mimeType, data.str());
    return true;
}

std::string MultipartForm::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::string MultipartForm::body() const {
    std::string out;
    for (const auto& p : parts_) {
        out += "--" + boundary_ + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + quoted(p.name) + "\"";
        if (p.isFile) out += "; filename=\"" + quoted(p.fileName) + "\"\r\nContent-Type: " + p.mimeType;
        out += "\r\n\r\n";
        out += p.data;
        out += "\r\n";
    }
    // An empty form yields only this closing line.
    out += "--" + boundary_ + "--\r\n";
    return out;
}

} // namespace net
