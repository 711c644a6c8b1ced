#pragma once

// Why a phone number is being verified: picks the SMS template, the request
// made on confirming and the next screen. Screens carry it as `fromVC`.
using QVMVerifyPurpose = long long;

inline constexpr QVMVerifyPurpose QVMVerifyPurposeRegister = 0;
inline constexpr QVMVerifyPurpose QVMVerifyPurposeFindLoginPassword = 1;
inline constexpr QVMVerifyPurpose QVMVerifyPurposeBindPhone = 2;
inline constexpr QVMVerifyPurpose QVMVerifyPurposeChangePhoneNew = 3;
inline constexpr QVMVerifyPurpose QVMVerifyPurposeChangePhoneByTradePassword = 4;
inline constexpr QVMVerifyPurpose QVMVerifyPurposeResetTradePassword = 5;
inline constexpr QVMVerifyPurpose QVMVerifyPurposeVerifyOldPhone = 6;
// The modify-password screen's trade-password mode; never an SMS purpose.
inline constexpr QVMVerifyPurpose QVMVerifyPurposeModifyTradePassword = 9;
