#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMNetworkClient.h"

// The form-token callback: (retcode, token name, token).
using QVMDataTokenBlock =
    std::function<void(long retcode, const std::optional<std::string>& tokenName, const std::optional<std::string>& token)>;

// Base of the request handlers. Handlers know their endpoints and reply keys
// and send everything through the shared client, never through themselves.
// Before a protected form they fetch a single-use form token.
class QVMHandler : public QVMNetworkClient {
public:
    // Called by a handler with nothing, nothing (or its two values) when its data has loaded.
    using LoadFinishedBlock = std::function<void(const nlohmann::json& first, const nlohmann::json& second)>;

    static constexpr const char* kFormTokenPath = "/mapi/common/refreshToken";
    static constexpr const char* kTokenNameKey = "wqz.token.name";
    static constexpr const char* kTokenKey = "wqz.token";

    QVMHandler() = default;

    // POST "/mapi/common/refreshToken". A reply with code 0 gives (0, name,
    // token); a refusal gives (its "retcode", none, none). A request that ends
    // without a reply object (transport failure, spent refresh budget, a page
    // that is not JSON) is a failed token step: (the error's code, or -1000,
    // none, none), so the form is not posted without its token.
    static void refreshDataToken(QVMDataTokenBlock block);
    // Puts the token pair into a form's parameters (a missing one is left out).
    static void addFormToken(nlohmann::json& params, const std::optional<std::string>& tokenName,
                             const std::optional<std::string>& token);
    // Fetches a form token, adds it to the form and posts the form to the API
    // base; (reply, error) go to the block unchanged. Without a token the
    // block gets no reply and an error in `domain` whose code is `code`, or
    // the token step's code when none is given, and nothing is sent.
    static void postWithFormToken(const std::string& path, nlohmann::json params, const std::string& domain,
                                  std::optional<long> code, QVMResponseBlock block);

    // The block of a request whose callers take a missing error for success:
    // an ending without a reply object (a spent refresh budget, a page that is
    // not JSON) arrives with an error instead. A missing block is never called.
    static QVMResponseBlock replyObjectRequired(QVMResponseBlock block);

    const LoadFinishedBlock& loadFinishedBlock() const { return loadFinishedBlock_; }
    void setLoadFinishedBlock(LoadFinishedBlock block) { loadFinishedBlock_ = std::move(block); }

private:
    LoadFinishedBlock loadFinishedBlock_;
};
