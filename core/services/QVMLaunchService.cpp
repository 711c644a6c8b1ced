/*
 * Default behaviour of a launch service: the set of callbacks it answers, filtering a list by that
 * set, and callback bodies that only return a fixed result.
 */
#include "core/services/QVMLaunchService.h"

#include <nlohmann/json.hpp>

std::set<QVMLaunchService::Callback> QVMLaunchService::answeredCallbacks() const {
    return {Callback::DidFinishLaunching, Callback::DidReceiveRemoteNotificationFetch};
}

// Builds the set anew on each call, so an override of answeredCallbacks decides the answer.
bool QVMLaunchService::answers(Callback callback) const { return answeredCallbacks().contains(callback); }

std::vector<std::shared_ptr<QVMLaunchService>> QVMLaunchService::answering(
    const std::vector<std::shared_ptr<QVMLaunchService>>& services, Callback callback) {
    std::vector<std::shared_ptr<QVMLaunchService>> out;
    // Null entries are skipped.
    for (const auto& s : services)
        if (s && s->answers(callback)) out.push_back(s);
    return out;
}

bool QVMLaunchService::didFinishLaunchingWithOptions(const nlohmann::json&) { return true; }

void QVMLaunchService::didReceiveRemoteNotification(const nlohmann::json&) {}

void QVMLaunchService::didReceiveRemoteNotification(const nlohmann::json&, FetchCompletion) {}

bool QVMLaunchService::openURL(const std::string&, const nlohmann::json&) { return false; }

bool QVMLaunchService::openURL(const std::string&, const std::string&, const nlohmann::json&) { return false; }
