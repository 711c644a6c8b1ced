#pragma once

#include <memory>

#include "account/bankcard/QVMBankLogoBgModel.h"

namespace net {
class HTTPTask;
}
namespace ui {
class ImageView;
}

// The logo of a bank on its row or card.
namespace bankcard {

constexpr const char* kDefaultLogo = "defaultBank";

// The logo load of one image view; a new load ends the one before.
struct LogoLoad {
    std::shared_ptr<net::HTTPTask> task;
    std::shared_ptr<int> ticket;  // only the latest load may set the picture
    ~LogoLoad();
};

// Shows "defaultBank", then, with an entry, the picture at its address once
// it has loaded (a failed load keeps the placeholder). A reused cell never
// shows an earlier bank's logo, whether it came from the network or the cache.
void showLogo(const std::shared_ptr<ui::ImageView>& view, const std::shared_ptr<QVMBankLogoBgModel>& entry,
              LogoLoad& load);

} // namespace bankcard
