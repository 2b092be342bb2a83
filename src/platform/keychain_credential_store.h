#pragma once

#include "session/credential_store.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace ferlo {

// The credential store of the desktop: the platform's keyring through
// QtKeychain (the Secret Service on Linux).
//
// QtKeychain's jobs finish on the event loop, and the answers are handed on
// from there: the alternative, a local QEventLoop per call, would let timers
// and link handlers run inside a call made from the middle of the device
// set's work. Without a keyring service the jobs fail at once; the caller
// then keeps passwords in memory.
class KeychainCredentialStore final : public CredentialStore {
public:
    static constexpr char kDefaultService[] = "Ferlo-Control";

    explicit KeychainCredentialStore(QString service = QString::fromLatin1(kDefaultService));
    ~KeychainCredentialStore() override;
    KeychainCredentialStore(const KeychainCredentialStore&) = delete;
    KeychainCredentialStore& operator=(const KeychainCredentialStore&) = delete;

    void storeSecret(const std::string& name, const std::string& secret, Done done) override;
    void readSecret(const std::string& name, Done done) override;
    void removeSecret(const std::string& name, Done done) override;

private:
    QString service_;
    // Receives the jobs' answers; when the store goes, it goes too, and the
    // jobs still running answer nobody.
    std::unique_ptr<QObject> receiver_;
};

}  // namespace ferlo
