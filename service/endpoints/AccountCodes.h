#pragma once

#include <functional>
#include <optional>
#include <string>

#include "service/ServiceRequest.h"

// What the SMS-code and account-form endpoints share: the SMS templates, the
// codes this stand-in answers with, small readers of a request and the run of
// a protected form.
namespace svc {

class ServiceState;
struct User;

// SMS templates ("codetype").
constexpr long kCodeRegister = 201;
constexpr long kCodeForgetPassword = 206;
constexpr long kCodePhone = 207;
constexpr long kCodeTradePassword = 253;
// The bank-card code of "/ucenter/bank/sendVerification" (kept apart from the templates).
constexpr long kCodeBankCard = 301;

// Result codes the service leaves to us.
constexpr int kBadPhone = 2001;
constexpr int kBadCodeType = 2002;
constexpr int kPhoneRegistered = 2003;
constexpr int kPhoneUnknown = 2004;
constexpr int kWrongCode = 2005;
constexpr int kFormTokenSpent = 2006;
constexpr int kPhoneTaken = 2007;
constexpr int kPhoneAlreadyBound = 2008;
constexpr int kPhoneNotVerified = 2009;
constexpr int kWrongTradePassword = 2010;
constexpr int kNoBoundPhone = 2011;
constexpr int kBadPassword = 2012;
constexpr int kNoRealName = 2013;
constexpr int kBadIdNumber = 2014;
constexpr int kAlreadyCertified = 2015;
constexpr int kIdNumberTaken = 2016;
constexpr int kWrongPassword = 2017;
constexpr int kTradePasswordSet = 2018;
constexpr int kNotCertified = 2019;
constexpr int kNoTradePassword = 2020;
constexpr int kBadCardNumber = 2021;
constexpr int kBankNotSupported = 2022;
constexpr int kCardBound = 2023;
// Trade password wrong too often (the pay pages answer the same).
constexpr int kTradePasswordLocked = 3004;

// Eleven digits beginning with 1.
bool isMobileNumber(const std::string& text);
// The template number, or 0 for anything else.
long codeType(const std::string& text);
// The request's access token: header, else parameter.
std::string accessTokenOf(const ServiceRequest& request);
// A refusal, or none to go on.
using Refusal = std::optional<ServiceReply>;
// The user of the request's session (call it under the state's lock); none,
// with the refusal set: the session check's own code and message, or -401
// "请先登录" when the session's user is gone.
User* sessionUser(ServiceState& state, const ServiceRequest& request, Refusal& refusal);

// A password as the client sends it: an MD5 in hex, in lower case; none otherwise.
std::optional<std::string> md5Param(const ServiceRequest& request, const char* name);

// The request's "password" as a trade password, checked against the user's one
// count of wrong ones: none when right; else `code` with `message` for a wrong
// one, or the lock's refusal once the count is reached (the right one too).
Refusal tradePasswordRefusal(ServiceState& state, const ServiceRequest& request, const User& user, int code,
                             const std::string& message);

// What a form does once its session (when it needs one) and its form token
// passed; `user` is null for the forms without a session.
using FormBody = std::function<ServiceReply(ServiceState&, const ServiceRequest&, User* user)>;
// Checks the session (when needed) under the state's lock, then spends the
// form token, then runs the body. The session goes first, so a request the
// client repeats after a refresh still has its token.
ServiceReply runForm(ServiceState& state, const ServiceRequest& request, bool needsSession, FormBody body);

} // namespace svc
