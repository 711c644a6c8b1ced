#pragma once

namespace fnd {

// Builds under AddressSanitizer (with its leak check) or ThreadSanitizer tear
// everything down at exit so the checks see it all.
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

// Said by the program once the app has left and only the teardown is to
// come. From then on a build without those checks leaves to the kernel what
// only frees memory or ends idle threads; every store is still written and
// closed.
void setProcessEnding();
// True once said, in a build without those checks; never in a checked one.
bool processEnding();

} // namespace fnd
