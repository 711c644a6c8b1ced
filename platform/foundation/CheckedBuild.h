#pragma once

namespace fnd {

// Builds under AddressSanitizer (with its leak check) or ThreadSanitizer tear
// everything down at exit so the checks see it all; a release program leaves
// to the kernel what it takes back anyway (idle threads, memory).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kCheckedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kCheckedBuild = true;
#else
inline constexpr bool kCheckedBuild = false;
#endif
#else
inline constexpr bool kCheckedBuild = false;
#endif

} // namespace fnd
