/*
 * Runs the form-token round trip. refreshDataToken posts to the token path and reduces the reply
 * to (retcode, name, token). postWithFormToken chains that into the real POST, adding the pair
 * only after a zero code. replyObjectRequired wraps a response block so that an error-free reply
 * which is not an object arrives with an error.
 */
#include "core/network/QVMHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "core/network/QVMConfig.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

using nlohmann::json;

namespace {

// None for a non-object or a missing key; otherwise the key's value goes through
// fnd::jsonToString.
std::optional<std::string> tokenText(const json& data, const char* key) {
    if (!data.is_object()) return std::nullopt;
    auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    return fnd::jsonToString(*it);
}

} // namespace

QVMResponseBlock QVMHandler::replyObjectRequired(QVMResponseBlock block) {
    return [block = std::move(block)](const json& reply, const std::optional<fnd::Error>& error) {
        if (!block) return;
        // Only the error-free non-object case is changed; an existing error passes through with
        // its reply.
        if (!error && !reply.is_object())
            block(reply, fnd::Error(kResponseErrorDomain, kNoResultCode));
        else
            block(reply, error);
    };
}

void QVMHandler::refreshDataToken(QVMDataTokenBlock block) {
    QVMNetworkClient::sharedClient()->POST(
        QVMConfig::apiURL(kFormTokenPath), nullptr,
        [block](const json& reply, const std::optional<fnd::Error>& error) {
            if (!block) return;
            // No usable reply (none, or an HTML page served with 200) is a
            // failed step: the form must not go out without its token.
            if (!reply.is_object()) {
                // A code of 0 would read as success to the caller, so it is replaced; e.g. an HTML
                // body with no error gives kNoResultCode.
                block(error && error->code != 0 ? error->code : kNoResultCode, std::nullopt, std::nullopt);
                return;
            }
            const long retcode = static_cast<long>(fnd::jsonInteger(reply, "retcode"));
            if (retcode != 0) {
                block(retcode, std::nullopt, std::nullopt);
                return;
            }
            const json* data = fnd::jsonObject(reply, "data");
            auto name = data ? tokenText(*data, kTokenNameKey) : std::nullopt;
            auto token = data ? tokenText(*data, kTokenKey) : std::nullopt;
            // The token is registered with fnd::Log::addSecret before the block sees it.
            if (token) fnd::Log::addSecret(*token);
            // Still code 0 when "data" or a key is missing; that value is then none, and
            // addFormToken leaves it out.
            block(0, name, token);
        });
}

void QVMHandler::addFormToken(json& params, const std::optional<std::string>& tokenName,
                              const std::optional<std::string>& token) {
    ext::setMutableValue(params, tokenName, kTokenNameKey);
    ext::setMutableValue(params, token, kTokenKey);
}

void QVMHandler::postWithFormToken(const std::string& path, json params, const std::string& domain,
                                   std::optional<long> code, QVMResponseBlock block) {
    // The form and block move into the callback, so the real POST starts only from inside the
    // token reply; mutable lets addFormToken change the captured params.
    refreshDataToken([path, params = std::move(params), domain, code, block = std::move(block)](
                         long retcode, const std::optional<std::string>& tokenName,
                         const std::optional<std::string>& token) mutable {
        if (retcode != 0) {
            // An explicit code wins over the token step's, e.g. code none and retcode 5 gives
            // error 5 in `domain`.
            if (block) block(nullptr, fnd::Error(domain, code.value_or(retcode)));
            return;
        }
        addFormToken(params, tokenName, token);
        // The caller's block goes to the client unwrapped, so its reply and error arrive
        // unchanged.
        sharedClient()->POST(QVMConfig::apiURL(path), params, std::move(block));
    });
}
