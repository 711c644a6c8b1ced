/*
 * Shows the default bank logo on an image view, then loads the entry's picture and sets it once it
 * arrives, so that a later call on the same LogoLoad voids every earlier load.
 */
#include "account/bankcard/QVMBankLogo.h"

#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"

namespace bankcard {

LogoLoad::~LogoLoad() {
    if (task) task->cancel();
}

void showLogo(const std::shared_ptr<ui::ImageView>& view, const std::shared_ptr<QVMBankLogoBgModel>& entry,
              LogoLoad& load) {
    if (load.task) load.task->cancel();
    load.task.reset();
    // A new ticket drops the only owner of the old one, so the weak copy held by an earlier
    // callback has expired and that callback leaves the view alone, whether or not cancel stopped
    // it.
    load.ticket = std::make_shared<int>(0);
    if (!view) return;
    view->setImage(gfx::Image::named(kDefaultLogo));
    if (!entry || entry->iconName.empty()) return;
    std::weak_ptr<ui::ImageView> weak = view;
    std::weak_ptr<int> ticket = load.ticket;
    load.task = net::ImageLoader::shared()->load(
        entry->iconName, {}, [weak, ticket](const std::string& data, const std::optional<fnd::Error>& error, bool) {
            auto shown = weak.lock();
            if (!shown || error || ticket.expired()) return;
            if (auto image = gfx::Image::decode(data)) shown->setImage(image);
        });
}

} // namespace bankcard
