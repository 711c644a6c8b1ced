#pragma once

namespace web {

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
// A load refused by the view's policy ("Frame load interrupted").
inline constexpr long kFrameLoadInterruptedByPolicyChange = 102;

} // namespace web
