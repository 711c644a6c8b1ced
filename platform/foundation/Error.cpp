/*
 * Gives an Error user-facing text: its own description, else a generic sentence naming domain and
 * code.
 */
#include "platform/foundation/Error.h"

namespace fnd {

std::string Error::localizedDescription() const {
    if (!description.empty()) return description;
    return "The operation couldn’t be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

} // namespace fnd
