#pragma once

// The first-login flag in user preferences. Kept for the preference's name;
// nothing in the client reads or writes it yet.
namespace ext {

inline constexpr const char* kFirstLoginKey = "QVMHarvestFirstLogin";

// Stores the flag and writes the preferences out at once.
void synchronizeFirstLogin(bool firstLogin);
// The stored flag; false when none is stored.
bool isFirstLoginWithUserDefaultValue();

} // namespace ext
