#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace svc {

class Service;

// The adverts of each position ("parentcode") that the advert query answers:
// the fixture resources/service/adverts.json, or a list a test put in its
// place. Picture and link paths that start with "/" are answered as full
// addresses on the service's own origin.
class AdvertBoard {
public:
    explicit AdvertBoard(const nlohmann::json& fixture);
    ~AdvertBoard();

    // The board of a running service (registered with its endpoints).
    static std::shared_ptr<AdvertBoard> of(Service& service);

    // The list of a position: an array of {"picurl", "piclink"}; null drops the override.
    void setAdverts(const std::string& position, const nlohmann::json& list);
    // Back to the fixture.
    void reset();
    // The list answered for the position (empty for unknown positions).
    nlohmann::json adverts(const std::string& position, const std::string& origin) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace svc
