/*
 * Stores, reads and removes secrets through asynchronous QtKeychain jobs. The three operations
 * take the same path: newJob() configures a job, a handler is connected to its finished signal,
 * and the job is started. When it finishes, resultOf() turns its error code into a
 * CredentialResult for the caller's `done`. The handlers hang on receiver_, so `done` is no longer
 * called once the store has been destroyed.
 */
#include "platform/keychain_credential_store.h"

#include <qt6keychain/keychain.h>

#include <string>
#include <utility>

namespace ferlo {

namespace {

// A missing entry gets a status of its own, so callers can tell "nothing stored" from a keyring
// that failed. The secret is passed on only with NoError; other outcomes drop it, and failures
// carry the code and QtKeychain's text.
CredentialResult resultOf(const QKeychain::Job& job, std::string secret = {}) {
    switch (job.error()) {
        case QKeychain::NoError:
            return {CredentialStatus::ok, std::move(secret), {}};
        case QKeychain::EntryNotFound:
            return {CredentialStatus::notFound, {}, {}};
        default:
            return {CredentialStatus::failed,
                    {},
                    "error " + std::to_string(static_cast<int>(job.error())) + ": " + job.errorString().toStdString()};
    }
}

// Every job deletes itself once it has answered. A store without a keyring
// never falls back to a plain file (QtKeychain's insecure fallback stays off):
// the caller keeps the secret in memory instead.
template <typename JobType>
JobType* newJob(const QString& service, const std::string& name) {
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(name));
    return job;
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : service_(std::move(service)), receiver_(std::make_unique<QObject>()) {}

KeychainCredentialStore::~KeychainCredentialStore() = default;

void KeychainCredentialStore::storeSecret(const std::string& name, const std::string& secret, Done done) {
    auto* job = newJob<QKeychain::WritePasswordJob>(service_, name);
    job->setTextData(QString::fromStdString(secret));
    // Connected before start(), so that the answer cannot come before there is a handler.
    // receiver_ as context object ties the connection to the store's lifetime.
    QObject::connect(job, &QKeychain::Job::finished, receiver_.get(), [done = std::move(done)](QKeychain::Job* j) {
        if (done) done(resultOf(*j));
    });
    job->start();
}

void KeychainCredentialStore::readSecret(const std::string& name, Done done) {
    auto* job = newJob<QKeychain::ReadPasswordJob>(service_, name);
    // The handler captures the typed job because textData() belongs to ReadPasswordJob, not to the
    // Job base that the signal passes. The job is still alive here, since its automatic deletion
    // is deferred to the event loop.
    QObject::connect(job, &QKeychain::Job::finished, receiver_.get(), [job, done = std::move(done)](QKeychain::Job*) {
        if (done) done(resultOf(*job, job->textData().toStdString()));
    });
    job->start();
}

void KeychainCredentialStore::removeSecret(const std::string& name, Done done) {
    auto* job = newJob<QKeychain::DeletePasswordJob>(service_, name);
    QObject::connect(job, &QKeychain::Job::finished, receiver_.get(), [done = std::move(done)](QKeychain::Job* j) {
        if (done) done(resultOf(*j));
    });
    job->start();
}

}  // namespace ferlo
