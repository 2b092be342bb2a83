#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ferlo {

enum class CredentialStatus {
    ok,
    notFound,  // nothing filed under that name; a normal answer, not a failure
    failed,    // the store is missing, locked, refused or broke: nothing was done
};

struct CredentialResult {
    CredentialStatus status = CredentialStatus::failed;
    std::string secret;  // the secret read; empty for every other operation
    std::string error;   // why it failed, for the log; never holds the secret
};

// The platform's per-user store of secrets, filed by name.
//
// Every operation answers through `done`, exactly once, either before it
// returns or later from the event loop. The real stores talk to a daemon and
// are asynchronous; waiting for them in a nested event loop would run timers
// and link handlers in the middle of a store call, so the interface is
// asynchronous instead and callers keep working from what they hold in memory.
// A store that is destroyed drops the answers still outstanding.
class CredentialStore {
public:
    using Done = std::function<void(const CredentialResult& result)>;

    virtual ~CredentialStore() = default;

    virtual void storeSecret(const std::string& name, const std::string& secret, Done done) = 0;
    virtual void readSecret(const std::string& name, Done done) = 0;
    // Removing a name that holds nothing answers notFound.
    virtual void removeSecret(const std::string& name, Done done) = 0;
};

// A map standing in for the platform's store. It can play a store that is
// missing or locked (every call fails), and one whose answers arrive later
// (held until completePending()).
class InMemoryCredentialStore final : public CredentialStore {
public:
    void storeSecret(const std::string& name, const std::string& secret, Done done) override;
    void readSecret(const std::string& name, Done done) override;
    void removeSecret(const std::string& name, Done done) override;

    // false: every call fails, as a store without its service does.
    bool available = true;
    // true: answers wait for completePending() instead of coming at once.
    bool deferAnswers = false;

    // Answers everything held so far, in call order; calls made while
    // answering are held for the next round.
    void completePending();
    std::size_t pendingCount() const { return pending_.size(); }

    // Every call as "store NAME", "read NAME" or "remove NAME", in call order.
    const std::vector<std::string>& calls() const { return calls_; }
    const std::map<std::string, std::string>& secrets() const { return secrets_; }
    void putSecret(const std::string& name, std::string secret) { secrets_[name] = std::move(secret); }

private:
    void answer(std::function<CredentialResult()> operation, Done done);

    std::map<std::string, std::string> secrets_;
    std::vector<std::string> calls_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace ferlo
