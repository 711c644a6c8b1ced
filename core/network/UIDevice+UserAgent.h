#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Reachability.h"

// The device and session header fields of every API request and H5 page,
// read anew on each call (made again only when what they are made of
// changed); safe on any thread. (getIPAddress lives with the
// string extension: one rule for both.)
namespace ext {

using HeaderFields = std::map<std::string, std::string>;

// API request headers (with "api": "app").
HeaderFields dictionaryForUserAgent();
// The same, shared rather than copied.
std::shared_ptr<const HeaderFields> sharedDictionaryForUserAgent();
// H5 page headers: the same without "api".
HeaderFields dictionaryForH5UserAgent();

std::optional<std::string> carrierName();
std::optional<std::string> currentRadioAccessTechnology();
// From the reachability monitor: "WiFi", the cellular radio's generation, ""
// when not reachable or not yet known; none for a radio type outside the table.
std::optional<std::string> networkStatus();
std::optional<std::string> networkStatusFor(net::ReachabilityStatus status, const std::optional<std::string>& radio);

} // namespace ext
