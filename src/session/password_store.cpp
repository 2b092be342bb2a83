/*
 * Keeps passwords in an in-memory map under the physical identifier: a lookup never inserts,
 * setting again replaces the old password, and removing an unknown identifier does nothing.
 */
#include "session/password_store.h"

namespace ferlo {

std::string InMemoryPasswordStore::getPassword(const std::string& physicalID) const {
    const auto it = passwords_.find(physicalID);
    return it == passwords_.end() ? std::string() : it->second;
}

void InMemoryPasswordStore::setPassword(const std::string& physicalID, std::string password) {
    passwords_[physicalID] = std::move(password);
}

void InMemoryPasswordStore::removePassword(const std::string& physicalID) { passwords_.erase(physicalID); }

}  // namespace ferlo
