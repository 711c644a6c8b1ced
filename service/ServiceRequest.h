#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace svc {

// A file part of a multipart body.
struct UploadedFile {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// A request as the endpoints see it, apart from the HTTP server's own types.
struct ServiceRequest {
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    std::string method;
    std::string path;
    std::string query;       // raw, without '?'
    Pairs headers;           // as received
    Pairs params;            // query, then form or multipart text parts, in order
    std::vector<UploadedFile> files;
    std::string body;        // raw body (empty for multipart)
    std::string remoteAddress;
    double time = 0;         // service clock at arrival

    bool hasParam(const std::string& name) const;
    // The first value, or empty.
    std::string param(const std::string& name) const;
    // Case-insensitive name, with any value (an empty one too).
    bool hasHeader(const std::string& name) const;
    // Case-insensitive name; the first value, or empty.
    std::string header(const std::string& name) const;
    // A cookie of the "Cookie" header, or empty.
    std::string cookie(const std::string& name) const;

    nlohmann::json toJSON() const;
};

// The pairs of a query or a form-encoded body ("a=1&b=%E4"), decoded, appended in order.
void appendFormPairs(const std::string& text, ServiceRequest::Pairs& out);

// What an endpoint answers.
struct ServiceReply {
    int status = 200;
    std::string contentType = "application/json;charset=UTF-8";
    std::string body;
    ServiceRequest::Pairs headers;

    static ServiceReply json(const nlohmann::json& value, int status = 200);
    static ServiceReply text(const std::string& body, const std::string& contentType, int status = 200);
};

} // namespace svc
