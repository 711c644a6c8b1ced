#pragma once

#include <memory>
#include <string>

#include "account/bankcard/QVMBankLogoBgModel.h"
#include "platform/graphics/Image.h"
#include "shell/widgets/QVMRemoteImage.h"

// The logo of a bank on its row or card.
namespace bankcard {

constexpr const char* kDefaultLogo = "defaultBank";

// Shows "defaultBank", then, with an entry, the picture at its address once
// it has loaded (a failed load keeps the placeholder). A reused cell never
// shows an earlier bank's logo, whether it came from the network or the cache.
inline void showLogo(QVMRemoteImage& logo, const std::shared_ptr<ui::ImageView>& view,
                     const std::shared_ptr<QVMBankLogoBgModel>& entry) {
    logo.load(view, entry ? entry->iconName : std::string(), gfx::Image::named(kDefaultLogo));
}

} // namespace bankcard
