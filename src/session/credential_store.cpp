/*
 * Plays a credential store from a map in memory. Each operation logs its call at once, then hands
 * its work to answer(), which runs it and reports the result either immediately or when
 * completePending() empties the queue.
 */
#include "session/credential_store.h"

#include <utility>

namespace ferlo {

namespace {

CredentialResult unavailable() { return {CredentialStatus::failed, {}, "the credential store is not available"}; }

}  // namespace

void InMemoryCredentialStore::answer(std::function<CredentialResult()> operation, Done done) {
    // The map changes when the answer is given, as a daemon's would when it
    // gets to the request.
    auto run = [this, operation = std::move(operation), done = std::move(done)] {
        // `available` is read here, when the answer is given: a held call fails if the store has
        // become unavailable since, and the map stays as it was.
        const auto result = available ? operation() : unavailable();
        if (done) done(result);
    };
    if (deferAnswers) {
        pending_.push_back(std::move(run));
    } else {
        run();
    }
}

void InMemoryCredentialStore::storeSecret(const std::string& name, const std::string& secret, Done done) {
    calls_.push_back("store " + name);
    answer(
        [this, name, secret] {
            secrets_[name] = secret;
            return CredentialResult{CredentialStatus::ok, {}, {}};
        },
        std::move(done));
}

void InMemoryCredentialStore::readSecret(const std::string& name, Done done) {
    calls_.push_back("read " + name);
    answer(
        [this, name] {
            const auto it = secrets_.find(name);
            if (it == secrets_.end()) return CredentialResult{CredentialStatus::notFound, {}, {}};
            return CredentialResult{CredentialStatus::ok, it->second, {}};
        },
        std::move(done));
}

void InMemoryCredentialStore::removeSecret(const std::string& name, Done done) {
    calls_.push_back("remove " + name);
    answer(
        [this, name] {
            const bool found = secrets_.erase(name) > 0;
            return CredentialResult{found ? CredentialStatus::ok : CredentialStatus::notFound, {}, {}};
        },
        std::move(done));
}

void InMemoryCredentialStore::completePending() {
    // Taken out first, so a callback that makes a new call adds to an empty queue and not to the
    // one being walked. With two held calls, the first making a third, this round answers two.
    auto held = std::move(pending_);
    pending_.clear();
    for (auto& run : held) run();
}

}  // namespace ferlo
