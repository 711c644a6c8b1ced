#pragma once

#include <string>

#include "service/ServiceRequest.h"

// What the SMS-code and account-form endpoints share: the SMS templates, the
// codes this stand-in answers with, and small readers of a request.
namespace svc {

// SMS templates ("codetype").
constexpr long kCodeRegister = 201;
constexpr long kCodeForgetPassword = 206;
constexpr long kCodePhone = 207;
constexpr long kCodeTradePassword = 253;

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

// Eleven digits beginning with 1.
bool isMobileNumber(const std::string& text);
// The template number, or 0 for anything else.
long codeType(const std::string& text);
// The request's access token: header, else parameter.
std::string accessTokenOf(const ServiceRequest& request);

} // namespace svc
