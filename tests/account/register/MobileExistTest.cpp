#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/phone/QVMPhoneAuthenHandler.h"
#include "tests/core/network/ClientFixture.h"

namespace {

constexpr const char* kPath = QVMPhoneAuthenHandler::kMobileExistPath;

class MobileExistTest : public ClientTest {
protected:
    Result check(const std::optional<std::string>& phone) {
        auto out = std::make_shared<Result>();
        QVMPhoneAuthenHandler::mobileExist(phone, collect(out));
        EXPECT_TRUE(waitAll({out}));
        return *out;
    }
};

TEST_F(MobileExistTest, FreeRegisteredAndFailedChecks) {
    // Free: no error, without a session.
    Result r = check("13912345678");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.reply["retcode"], 0);
    auto sent = requests(kPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("mobileno"), "13912345678");

    // Registered: an error with the service's wording.
    r = check("13800138000");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.reply["msg"], "该手机号已注册");
    // A number left out is refused too.
    r = check(std::nullopt);
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(requests(kPath).back().param("mobileno").empty());

    // A transport failure is an error without a reply.
    service().state().forceHTTPStatus(kPath, 502);
    r = check("13912345678");
    EXPECT_TRUE(r.error);
    EXPECT_FALSE(r.reply.is_object());

    // Neither reply nor error (the refresh budget spent) is never "free".
    logIn();
    service().state().forceEnvelopeCode(kPath, -402, 4);
    r = check("13912345678");
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.reply.is_null());
    EXPECT_EQ(r.calls, 1);
}

} // namespace
