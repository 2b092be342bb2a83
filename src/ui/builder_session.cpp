/*
 * Reads and writes the recipe builder's entries in a device's session data, where each lies under
 * its own key as a std::any.
 */
#include "ui/builder_session.h"

#include "session/connections_set.h"
#include "tree/node_enum.h"

#include <any>

namespace ferlo {

namespace {

// The pointer form of any_cast gives null instead of throwing on another type. The type must match
// exactly, so an entry has to be stored as shared_ptr<T>; the returned copy shares ownership with
// the session.
template <typename T>
std::shared_ptr<T> sessionItem(const ConnectionsSet& devices, const std::string& id, const char* key) {
    const auto item = devices.getSessionDataItem(id, key);
    const auto* kept = item ? std::any_cast<std::shared_ptr<T>>(&*item) : nullptr;
    return kept ? *kept : nullptr;
}

}  // namespace

std::shared_ptr<BuilderSession> builderSession(const ConnectionsSet& devices, const std::string& id) {
    return sessionItem<BuilderSession>(devices, id, kBuilderItemKey);
}

std::shared_ptr<NodeEnum> builderSelector(const ConnectionsSet& devices, const std::string& id) {
    return sessionItem<NodeEnum>(devices, id, kBuilderSelectorKey);
}

bool builderModeFlag(const ConnectionsSet& devices, const std::string& id) {
    const auto item = devices.getSessionDataItem(id, kBuilderModeKey);
    // A missing entry, or one that is not a plain bool, reads as off.
    const bool* flag = item ? std::any_cast<bool>(&*item) : nullptr;
    return flag && *flag;
}

void setBuilderModeFlag(ConnectionsSet& devices, const std::string& id, bool on) {
    devices.setSessionDataItem(id, kBuilderModeKey, on);
}

bool recipeBeingSent(const ConnectionsSet& devices, const std::string& id) {
    const auto builder = builderSession(devices, id);
    return builder && builder->sending();
}

}  // namespace ferlo
