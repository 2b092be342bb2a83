#include "memory/password_change.h"

#include "base/text.h"
#include "session/connections_set.h"
#include "session/storage_engine.h"
#include "tree/json.h"
#include "tree/node_write.h"

namespace ferlo {

namespace {
constexpr char kPasswordPath[] = "root\\sys\\pwd";
}

bool passwordKeepsAsciiRule(std::string_view password) { return toASCIIString(password) == password; }

std::string passwordWriteMessage(std::string_view password) {
    return writeCommandPrefix(kPasswordPath) + ":{\"value\":" + jsonQuote(std::string(password)) + "}";
}

void changeDevicePassword(ConnectionsSet& devices, StorageEngine& store, const std::string& physicalID,
                          const std::string& password, std::function<void(bool ok)> done) {
    if (!passwordKeepsAsciiRule(password) || !devices.isBrowsed(physicalID)) {
        if (done) done(false);
        return;
    }
    auto finished = std::make_shared<bool>(false);
    auto end = [finished, done](bool ok) {
        if (*finished) return;
        *finished = true;
        if (done) done(ok);
    };
    devices.transmitMessage(
        physicalID, passwordWriteMessage(password), true,
        [&store, physicalID, password, end](const std::string&) {
            // From the next request on, tokens are made with the new password.
            store.cachePassword(physicalID, password);
            end(true);
        },
        [end](const std::string&) { end(false); }, writeReplacementKey(kPasswordPath));
}

}  // namespace ferlo
