#pragma once

namespace web {

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
// A load refused by the view's policy ("Frame load interrupted").
inline constexpr long kFrameLoadInterruptedByPolicyChange = 102;
// The page's process ended (crashed, ran out of memory, or was ended for not
// answering): the page on show is gone and only a new load brings one back.
inline constexpr long kWebProcessTerminated = 2;

} // namespace web
