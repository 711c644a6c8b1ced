/*
 * Tests the ticket rule of QVMLatestRequest: a ticket stays latest only while no later issue() or
 * invalidate() has happened on its issuer. A table of cases takes a ticket from issue() or
 * current(), applies some steps, and then checks isLatest(). Tickets from current() share the
 * latest issue. A ticket keeps its answer after its issuer is destroyed.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/network/QVMLatestRequest.h"

namespace {

// What happens between taking the ticket under test and answering.
enum class Step { Issue, Current, Invalidate, DropIssuer };

// One table row: how the ticket is taken, the steps applied after it in order, and what isLatest()
// should then return.
struct LatestCase {
    std::string name;
    bool issued;  // the ticket comes from issue(), else from current()
    std::vector<Step> after;
    bool latest;
};

TEST(QVMLatestRequestTest, OnlyTheLatestTicketCounts) {
    const std::vector<LatestCase> cases = {
        {"issued, nothing since", true, {}, true},
        {"taken as current, nothing since", false, {}, true},
        {"a later issue overtakes it", true, {Step::Issue}, false},
        {"a later issue overtakes a current one", false, {Step::Issue}, false},
        {"invalidated", true, {Step::Invalidate}, false},
        {"current one invalidated", false, {Step::Invalidate}, false},
        {"another step of the same chain", true, {Step::Current, Step::Current}, true},
        {"outlives its issuer", true, {Step::DropIssuer}, true},
        {"invalidated, then the issuer goes", true, {Step::Invalidate, Step::DropIssuer}, false},
        {"overtaken, then the issuer goes", false, {Step::Issue, Step::DropIssuer}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto issuer = std::make_unique<QVMLatestRequest>();
        // This issue comes before the ticket under test, so current() always has an issue to join.
        issuer->issue();
        const auto ticket = c.issued ? issuer->issue() : issuer->current();
        for (Step step : c.after) {
            switch (step) {
            case Step::Issue: issuer->issue(); break;
            // Each current() taken along the way joins the same issue, so it counts as latest and
            // leaves the ticket latest too.
            case Step::Current: EXPECT_TRUE(issuer->current().isLatest()); break;
            case Step::Invalidate: issuer->invalidate(); break;
            // Destroying the issuer leaves the ticket to answer alone. The cases show that it
            // keeps whatever state it had at that moment.
            case Step::DropIssuer: issuer.reset(); break;
            }
        }
        EXPECT_EQ(ticket.isLatest(), c.latest);
    }
}

TEST(QVMLatestRequestTest, ATicketNeverIssuedIsStale) {
    // A default-constructed Ticket belongs to no issuer, so it can never be latest.
    EXPECT_FALSE(QVMLatestRequest::Ticket().isLatest());
}

TEST(QVMLatestRequestTest, AfterInvalidateTheNextTicketCountsAgain) {
    QVMLatestRequest requests;
    const auto first = requests.issue();
    requests.invalidate();
    // current() after invalidate() is stale as well; only a fresh issue() counts again.
    const auto second = requests.current();
    const auto third = requests.issue();
    EXPECT_FALSE(first.isLatest());
    EXPECT_FALSE(second.isLatest());
    EXPECT_TRUE(third.isLatest());
}

}  // namespace
