#include <gtest/gtest.h>

#include "core/network/QVMConfig.h"
#include "platform/foundation/Settings.h"
#include "platform/testing/HarvestTest.h"
#include "shell/scan/ScanViewController.h"

namespace {

class ScanLinkOriginTest : public harness::HarvestTest {};

// Found by fuzzing: the API host's name on another port was taken for an own
// link, and its page opened in the client with the session.
TEST_F(ScanLinkOriginTest, AnOwnLinkHasTheAPIBasesHostAndPort) {
    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, "https://api.harvest.test");
    EXPECT_TRUE(ScanViewController::isOwnLink("https://api.harvest.test/m/x.do?_nid=1"));
    EXPECT_TRUE(ScanViewController::isOwnLink("https://api.harvest.test:443/m/x.do"));
    EXPECT_FALSE(ScanViewController::isOwnLink("https://api.harvest.test:9?_nid_fd_fid_urlHHH-mo=frtu_.test/?_nle"));
    EXPECT_FALSE(ScanViewController::isOwnLink("https://api.harvest.test:8443/m/x.do"));
    EXPECT_FALSE(ScanViewController::isOwnLink("http://api.harvest.test/m/x.do")); // port 80

    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, "https://127.0.0.1:8443");
    EXPECT_TRUE(ScanViewController::isOwnLink("https://127.0.0.1:8443/m/x.do"));
    EXPECT_FALSE(ScanViewController::isOwnLink("https://127.0.0.1/m/x.do"));
    EXPECT_EQ(ScanViewController::pageURLForPath("/m/x.do"), "https://127.0.0.1:8443/m/x.do");
}

} // namespace
