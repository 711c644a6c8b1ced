/*
 * Tests that the analytics recorder turns each recorded event key into one tab-separated line of
 * 24 fields, uploads it to "/app/collect" and keeps the last line it built. SetUp pins the device,
 * carrier, network and advertising values, so expectDeviceFields can check the fields that do not
 * depend on the user. collected waits for a given number of uploads and returns their bodies
 * sorted by the event key in field 21. The tests cover logged-out and logged-in user fields, a
 * missing network and key, events recorded from a worker queue, a resend after a -402 envelope
 * code, and removal of the file log once an upload succeeds.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/NewUUID.h"
#include "platform/device/Device.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/net/Reachability.h"
#include "tests/core/network/ClientFixture.h"

namespace {

// Splits at every tab and keeps empty fields, so a line with n tabs gives n+1 pieces: "a\t\tb"
// gives {"a", "", "b"} and "" gives {""}. The 24-field checks rely on this.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        const size_t tab = line.find('\t', pos);
        // When no tab is left, npos as the length takes the rest of the line.
        out.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos) return out;
        pos = tab + 1;
    }
}

class AnalyticsRecorderTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        auto d = dev::Device::current();
        d->setScreenPixelSize({750, 1334});
        d->setCarrierName("中国移动");
        d->setInterfaceAddresses(std::vector<dev::InterfaceAddress>{{"lo", "127.0.0.1"}, {"en0", "192.168.1.8"}});
        d->setAdvertisingIdentifier("1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
        d->setAdvertisingTrackingEnabled(true);
        d->setSystemName("iOS");
        d->setSystemVersion("10.3.1");
        // This status is why field 3 reads "wifi" in the first test; the second test overrides it.
        net::Reachability::shared()->setStatus(net::ReachabilityStatus::ViaWiFi);
    }

    static auto recoder() { return HTObservePointRecoder::sharedRecoder(); }

    // The lines the stand-in collected, once `count` have arrived.
    // Requests in flight together may arrive in any order, so they come back sorted by event key.
    std::vector<std::string> collected(size_t count) {
        EXPECT_TRUE(waitFor([&] { return requests("/app/collect").size() >= count; }));
        // Lets pending queue work finish before the bodies are copied, so the list is complete at
        // the count waited for.
        runUntilIdle();
        std::vector<std::string> lines;
        for (const auto& r : requests("/app/collect")) lines.push_back(r.body);
        // stable_sort keeps arrival order among lines with equal keys, such as the empty key of a
        // line recorded without one.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const std::string& a, const std::string& b) { return key(a) < key(b); });
        return lines;
    }
    static std::string key(const std::string& line) {
        const auto f = splitTabs(line);
        // A line without exactly 24 fields gets an empty key instead of an out-of-range index, so
        // it sorts first.
        return f.size() == 24 ? f[21] : std::string();
    }

    // The 24 fields every line carries whatever the user.
    void expectDeviceFields(const std::vector<std::string>& f) {
        // Field 11, the "devid" header and the seed of the hash in field 19 all come from this one
        // identifier.
        const std::string id = NewUUID::identifier();
        EXPECT_EQ(f[0], "apple");
        EXPECT_EQ(f[1], "iPhone");
        EXPECT_EQ(f[2], "750*1334");
        EXPECT_EQ(f[4], "中国移动");
        EXPECT_EQ(f[7], "1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
        EXPECT_EQ(f[8], "-");
        EXPECT_EQ(f[9], "appleStore");
        EXPECT_EQ(f[10], "3.2.0");
        EXPECT_EQ(f[11], id);
        EXPECT_EQ(f[12], "iOS");
        EXPECT_EQ(f[13], "7000002");
        EXPECT_EQ(f[14], "iPhone");
        EXPECT_EQ(f[15], "iOS");
        EXPECT_EQ(f[16], "10.3.1");
        EXPECT_EQ(f[17], "-"); // never the access token
        EXPECT_EQ(f[18], "zoq");
        // Field 19 is the MD5 of the identifier followed by the version in field 10, "3.2.0".
        EXPECT_EQ(f[19], ext::toMD5(id + "3.2.0"));
        EXPECT_EQ(f[22], "0");
        // Compared at one-second precision with the time of this check, so the line's timestamp
        // and this call must fall in the same second.
        EXPECT_EQ(f[23], fnd::Date::format(fnd::Date::now(), "yyyy/MM/dd HH:mm:ss"));
    }
};

TEST_F(AnalyticsRecorderTest, LinesForALoggedInAndALoggedOutUser) {
    // Recorded before logIn, so this line carries the logged-out user fields.
    recoder()->recoderstatusWithKey("zoq_click_qidong");
    const svc::Session s = logIn();
    recoder()->recoderstatusWithKey("zoq_app_in");
    // Sorting by key puts "zoq_app_in" before "zoq_click_qidong", the reverse of recording order,
    // hence the lookup by key below.
    const auto lines = collected(2);
    ASSERT_EQ(lines.size(), 2u);
    // The lines come sorted by key; find each by its own.
    auto lineFor = [&lines](const std::string& k) {
        auto it = std::find_if(lines.begin(), lines.end(), [&k](const std::string& l) { return key(l) == k; });
        return it == lines.end() ? std::string() : *it;
    };
    const std::string started = lineFor("zoq_click_qidong"), in = lineFor("zoq_app_in");
    ASSERT_FALSE(started.empty());
    ASSERT_FALSE(in.empty());

    for (const auto& line : lines) {
        // 23 tabs is 24 fields, checked on the raw text as well as after the split.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 23) << line;
        ASSERT_EQ(splitTabs(line).size(), 24u);
        expectDeviceFields(splitTabs(line));
        EXPECT_EQ(line.find(s.accessToken), std::string::npos);
    }
    const auto out = splitTabs(started);
    EXPECT_EQ(out[3], "wifi");
    EXPECT_EQ(out[5], "192.168.1.8");
    // Logged out, fields 6 and 20 are "-"; logged in, they hold the user id and the phone number
    // (checked just below).
    EXPECT_EQ(out[6], "-");
    EXPECT_EQ(out[20], "-");

    const auto loggedIn = splitTabs(in);
    EXPECT_EQ(loggedIn[6], "20160001");
    EXPECT_EQ(loggedIn[20], "13800138000");

    // Raw body, upload content type, the device headers and the session cookies.
    for (const auto& sent : requests("/app/collect")) {
        EXPECT_EQ(sent.header("Content-Type"), "application/ocet-stream");
        EXPECT_TRUE(sent.params.empty());
        EXPECT_EQ(sent.header("devid"), NewUUID::identifier());
        // Only the upload made after logIn is expected to carry the session's PURSE cookie.
        if (key(sent.body) == "zoq_app_in") {
            EXPECT_EQ(sent.cookie("PURSE"), s.purse);
        }
    }
    // The last line recorded is the one the recorder holds.
    EXPECT_EQ(recoder()->contentStr(), in);
}

TEST_F(AnalyticsRecorderTest, NoNetworkNoKeyAndEventsFromAWorkerKeepTheirOrder) {
    net::Reachability::shared()->setStatus(net::ReachabilityStatus::NotReachable);
    dev::Device::current()->setInterfaceAddresses(std::vector<dev::InterfaceAddress>{});
    // With the network unreachable and the interface list, carrier and tracking cleared, fields 3,
    // 4, 5 and 7 fall back to "noNetwork" and "-".
    dev::Device::current()->setCarrierName(std::nullopt);
    dev::Device::current()->setAdvertisingTrackingEnabled(false);
    // A missing key leaves field 21 empty, so this line sorts to index 0.
    recoder()->recoderstatusWithKey(std::nullopt);
    // Built on the caller's thread, sent from the main queue in recording order.
    fnd::GlobalQueue::async([] {
        for (const char* key : {"zoq_a", "zoq_b", "zoq_c"})
            HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(key);
    });
    const auto lines = collected(4);
    ASSERT_EQ(lines.size(), 4u);
    const auto f = splitTabs(lines[0]);
    ASSERT_EQ(f.size(), 24u);
    EXPECT_EQ(f[3], "noNetwork");
    EXPECT_EQ(f[4], "-");
    EXPECT_EQ(f[5], "-");
    EXPECT_EQ(f[7], "-");
    EXPECT_EQ(f[21], "");
    EXPECT_EQ(key(lines[1]), "zoq_a");
    EXPECT_EQ(key(lines[2]), "zoq_b");
    EXPECT_EQ(key(lines[3]), "zoq_c");
    // The main queue handed them to the client in recording order: the last one stays.
    EXPECT_EQ(key(*recoder()->contentStr()), "zoq_c");
}

TEST_F(AnalyticsRecorderTest, ALineSentAgainAfterARefreshKeepsItsBody) {
    logIn();
    // One forced -402 makes the client refresh the login once (one "/app/appLogin" request) and
    // then send the same line again.
    service().state().forceEnvelopeCode("/app/collect", -402, 1);
    recoder()->recoderstatusWithKey("zoq_click_sy");
    const auto lines = collected(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(splitTabs(lines[1])[21], "zoq_click_sy");
    EXPECT_EQ(requests("/app/appLogin").size(), 1u);
    EXPECT_EQ(requests("/app/collect")[1].header("Content-Type"), "application/ocet-stream");
}

TEST_F(AnalyticsRecorderTest, ASuccessfulUploadRemovesTheFileLog) {
    // Newlines and carriage returns are dropped from the text fields: "\n第一行\n第二行\r\n" becomes
    // "第一行第二行" and "req\n" becomes "req". Each record ends with a single "\n".
    recoder()->recoderAtFunctionURL("/mapi/x", 7, "用户", "138", "\n第一行\n第二行\r\n", "req\n");
    // Without a function URL nothing is written, so the file holds exactly one record.
    recoder()->recoderAtFunctionURL(std::nullopt, 7, "nothing without a function URL");
    const auto text = fnd::FileManager::readFile(recoder()->filePath());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, fnd::Date::format(fnd::Date::now(), "yyyy/MM/dd HH:mm:ss") +
                         ",10000,7,用户,138,/mapi/x,第一行第二行,req\n");
    recoder()->recoderstatusWithKey("zoq_app_out");
    collected(1);
    // The file is removed only after the upload succeeds, and not at once, so the test waits for
    // it.
    EXPECT_TRUE(waitFor([&] { return !fnd::FileManager::fileExists(recoder()->filePath()); }));
}

} // namespace
