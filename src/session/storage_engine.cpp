#include "session/storage_engine.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "session/credential_store.h"
#include "tree/secret_nodes.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ferlo {

namespace fs = std::filesystem;

namespace {

constexpr char kPhysicalIDKey[] = "physical_id";
constexpr char kAliasKey[] = "alias";
constexpr char kFavouriteKey[] = "favourite";
constexpr char kBrowseResponseKey[] = "browse_response";
constexpr char kTcpAddressKey[] = "tcp_address";
// Older versions kept the password in the file in the clear.
constexpr char kPasswordKey[] = "password";

constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr int kMaxUnreadableCopies = 1000;

std::string errnoText() { return std::generic_category().message(errno); }

// The data must be on the disk before the rename makes it the store: after a
// power cut the name could otherwise point at an empty file.
bool syncFile(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(fileno(file)) == 0;
#endif
}

// Makes the rename itself durable. Best effort: some file systems refuse to
// sync a folder, and the new content is complete either way.
void syncFolder([[maybe_unused]] const fs::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}

// Puts `text` in place of the target's content so that the target is, at
// every moment, either its old content or the whole new one: the text goes to
// a temporary file beside it, is flushed to the disk, and the temporary file
// is then renamed over the target. A crash or a full disk before the rename
// leaves the old file untouched. Answers the error text, or "" when done.
std::string replaceFileContent(const fs::path& target, const fs::path& temporary, std::string_view text) {
    std::error_code ignored;
    // The documents folder of a fresh account may not exist yet.
    fs::create_directories(target.parent_path(), ignored);

    std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (file == nullptr) return "could not create " + temporary.string() + ": " + errnoText();
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = ok && std::fflush(file) == 0;
    ok = ok && syncFile(file);
    std::string error = ok ? std::string() : errnoText();
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errnoText();
    }
    if (!ok) {
        fs::remove(temporary, ignored);
        return "could not write " + temporary.string() + ": " + error;
    }

    std::error_code renameError;
    fs::rename(temporary, target, renameError);
    if (renameError) {
        fs::remove(temporary, ignored);
        return "could not replace " + target.string() + ": " + renameError.message();
    }
    syncFolder(target.parent_path());
    return {};
}

// Named after the process, so two running copies never write into one
// temporary file, and a leftover tells which run left it.
std::string processNumber() {
#ifdef _WIN32
    return std::to_string(_getpid());
#else
    return std::to_string(::getpid());
#endif
}

StoreFileAccess::ReadResult readWholeFile(const std::string& path) {
    using Status = StoreFileAccess::ReadStatus;
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // Only a file that is not there is missing; a locked or unreachable
        // one is there and must not be taken for absent.
        if (errno == ENOENT) return {Status::missing, {}, {}};
        return {Status::failed, {}, "could not open the file: " + errnoText()};
    }
    std::string content;
    char buffer[64 * 1024];
    while (const auto n = std::fread(buffer, 1, sizeof buffer, file)) content.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const std::string error = failed ? errnoText() : std::string();
    std::fclose(file);
    if (failed) return {Status::failed, {}, "could not read the file: " + error};
    return {Status::read, std::move(content), {}};
}

std::optional<Millis> ageOfFile(const std::string& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(fs::file_time_type::clock::now() - written).count();
}

StoreFileAccess withRealFileSystem(StoreFileAccess files) {
    auto disk = StoreFileAccess::onDisk();
    if (!files.readFile) files.readFile = std::move(disk.readFile);
    if (!files.fileAge) files.fileAge = std::move(disk.fileAge);
    return files;
}

bool hasPhysicalID(const Json& record, const std::string& physicalID) {
    if (!record.is_object()) return false;
    const auto it = record.find(kPhysicalIDKey);
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == physicalID;
}

std::string stringOr(const Json* record, const char* key) {
    if (record == nullptr) return {};
    const auto it = record->find(key);
    if (it == record->end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace

StoreFileAccess StoreFileAccess::onDisk() { return StoreFileAccess{readWholeFile, ageOfFile}; }

StorageEngine::StorageEngine(std::string folder, CredentialStore* credentials, StoreFileAccess files)
    : folder_(std::move(folder)), credentials_(credentials), files_(withRealFileSystem(std::move(files))) {}

StorageEngine::~StorageEngine() = default;

std::string StorageEngine::temporaryFilePath() const {
    return folder_ + "/" + std::string(kFileName) + std::string(kTemporaryMarker) + processNumber();
}

std::string StorageEngine::credentialName(const std::string& physicalID) {
    return std::string(kCredentialPrefix) + physicalID;
}

// ---- records ---------------------------------------------------------------

const Json* StorageEngine::findRecord(const std::string& physicalID) const {
    for (const auto& record : records_) {
        if (hasPhysicalID(record, physicalID)) return &record;
    }
    return nullptr;
}

Json& StorageEngine::findOrAppendRecord(const std::string& physicalID) {
    for (auto& record : records_) {
        if (hasPhysicalID(record, physicalID)) return record;
    }
    Json record = Json::object();
    record[kPhysicalIDKey] = physicalID;
    records_.push_back(std::move(record));
    return records_.back();
}

void StorageEngine::applyChange(const PendingChange& change) {
    auto& record = findOrAppendRecord(change.physicalID);
    if (change.key) record[*change.key] = change.value;
}

void StorageEngine::setKey(const std::string& physicalID, std::optional<std::string> key, Json value) {
    PendingChange change{physicalID, std::move(key), std::move(value)};
    applyChange(change);
    if (!loaded_) changesBeforeLoad_.push_back(std::move(change));
    store();
}

std::string StorageEngine::getPassword(const std::string& physicalID) const {
    const auto it = passwords_.find(physicalID);
    return it == passwords_.end() ? std::string() : it->second;
}

void StorageEngine::cachePassword(const std::string& physicalID, const std::string& password) {
    passwords_[physicalID] = password;
    passwordDecided_.insert(physicalID);
    // The record carries no password, but it lists the device, so the next
    // run knows to ask the credential store for it.
    setKey(physicalID, std::nullopt, nullptr);
    savePasswordToCredentials(physicalID, false);
}

std::string StorageEngine::getAlias(const std::string& physicalID) const {
    return stringOr(findRecord(physicalID), kAliasKey);
}

void StorageEngine::cacheAlias(const std::string& physicalID, const std::string& alias) {
    setKey(physicalID, kAliasKey, alias);
}

bool StorageEngine::isFavourite(const std::string& physicalID) const {
    const auto* record = findRecord(physicalID);
    if (record == nullptr) return false;
    const auto it = record->find(kFavouriteKey);
    return it != record->end() && it->is_boolean() && it->get<bool>();
}

void StorageEngine::setFavourite(const std::string& physicalID, bool favourite) {
    setKey(physicalID, kFavouriteKey, favourite);
    notifyListeners();
}

std::string StorageEngine::getBrowseResponse(const std::string& physicalID) const {
    return stringOr(findRecord(physicalID), kBrowseResponseKey);
}

void StorageEngine::cacheBrowseResponse(const std::string& physicalID, const std::string& text) {
    setKey(physicalID, kBrowseResponseKey, blankSecretValues(text));
}

std::string StorageEngine::getTcpAddress(const std::string& physicalID) const {
    return stringOr(findRecord(physicalID), kTcpAddressKey);
}

void StorageEngine::cacheTcpAddress(const std::string& physicalID, const std::string& address) {
    setKey(physicalID, kTcpAddressKey, address);
}

std::map<std::string, std::string> StorageEngine::tcpAddresses() const {
    std::map<std::string, std::string> addresses;
    for (const auto& record : records_) {
        if (!record.is_object()) continue;
        const auto id = record.find(kPhysicalIDKey);
        if (id == record.end() || !id->is_string()) continue;
        // A duplicate record answers nothing through the getters: the first one counts.
        const auto physicalID = id->get<std::string>();
        const auto address = getTcpAddress(physicalID);
        if (!address.empty()) addresses.emplace(physicalID, address);
    }
    return addresses;
}

// ---- load ------------------------------------------------------------------

void StorageEngine::init() {
    if (initCalled_) {
        logLine("storage_engine - init: already loaded, ignored.");
        return;
    }
    initCalled_ = true;

    // What was set before the load goes on top of the file's content.
    if (loadFile()) {
        for (const auto& change : changesBeforeLoad_) applyChange(change);
    }
    loaded_ = true;

    blankSecretsInRecords();
    const auto movedPasswords = takePasswordsFromRecords();
    if (!changesBeforeLoad_.empty()) store();
    changesBeforeLoad_.clear();

    // Counted before the first is sent: an answer given at once must not find
    // the count at zero while others are still to be moved.
    migrationsOutstanding_ = static_cast<int>(movedPasswords.size());
    for (const auto& physicalID : movedPasswords) savePasswordToCredentials(physicalID, true);
    loadPasswordsFromCredentials();
}

bool StorageEngine::loadFile() {
    if (folder_.empty()) {
        logLine("storage_engine - _load: error in getting applicationPrivateDirectory");
        return false;
    }
    removeStaleTemporaryFiles();

    const std::string path = folder_ + "/" + std::string(kFileName);
    const auto file = files_.readFile(path);
    if (file.status == StoreFileAccess::ReadStatus::missing) {
        logLine("storage_engine - _load: storageEngineFile does not exists.");
        return false;
    }
    if (file.status == StoreFileAccess::ReadStatus::failed) {
        // Locked by another program, or a passing disk or network error: the
        // content may be fine, so it stays where it is and the next start
        // reads it again. A write now would replace it with this session's
        // records alone.
        fileWritesBlocked_ = "The file could not be read at start and is left as it was.";
        logLine("storage_engine - _load: ERROR the storage file can not be read (" + file.error +
                "); the store starts empty, and the file is left untouched and read again at the next start.");
        return false;
    }

    std::string error;
    Json parsed = Json::parse(file.content, nullptr, false);
    if (parsed.is_discarded()) {
        // Only a failed parse is parsed again, to get the parser's own
        // account of what is wrong.
        error = "unknown parse error";
        try {
            [[maybe_unused]] const auto again = Json::parse(file.content);
        } catch (const Json::exception& e) {
            error = e.what();
        }
    } else if (!parsed.is_array()) {
        error = "the content is not a JSON array";
    } else {
        records_ = std::move(parsed);
        return true;
    }

    logLine("storage_engine - _load: error in parsing JSON string. " + error);
    keepUnreadableFileAside(path);
    return false;
}

// A file the store cannot read may still be worth something to its owner (a
// hand edit gone wrong, a disk error): it is moved aside before the next write
// could replace it.
void StorageEngine::keepUnreadableFileAside(const std::string& path) {
    std::error_code ec;
    for (int n = 1; n <= kMaxUnreadableCopies; ++n) {
        const std::string aside = path + ".unreadable-" + std::to_string(n);
        if (fs::exists(aside, ec) || ec) continue;
        fs::rename(path, aside, ec);
        if (!ec) {
            logLine("storage_engine - _load: the unreadable file was kept as " + aside);
            return;
        }
        break;
    }
    fileWritesBlocked_ = "The unreadable file could not be kept aside and is left untouched.";
    logLine("storage_engine - _load: ERROR the unreadable file could not be kept aside (" +
            (ec ? ec.message() : std::string("no free name")) + "); it will not be overwritten in this session.");
}

// A write cut short by a crash leaves its temporary file behind. A young one
// may be a second running copy's write in progress, and is left to it.
void StorageEngine::removeStaleTemporaryFiles() {
    const std::string prefix = std::string(kFileName) + std::string(kTemporaryMarker);
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!startsWith(it->path().filename().string(), prefix)) continue;
        const auto age = files_.fileAge(it->path().string());
        if (age && *age > kStaleTemporaryAge) stale.push_back(it->path());
    }
    for (const auto& path : stale) fs::remove(path, ec);
}

// Earlier versions kept the browse response with the passwords' values in
// it: they leave the file at its next write.
void StorageEngine::blankSecretsInRecords() {
    for (auto& record : records_) {
        if (!record.is_object()) continue;
        const auto response = record.find(kBrowseResponseKey);
        if (response == record.end() || !response->is_string()) continue;
        *response = blankSecretValues(response->get_ref<const std::string&>());
    }
}

// The secret leaves the records at once, so no later write can put it back in
// the file. Only a text under a record's own identifier is a password that can
// be moved; any other "password" value is dropped with it.
std::vector<std::string> StorageEngine::takePasswordsFromRecords() {
    std::vector<std::string> moved;
    for (auto& record : records_) {
        if (!record.is_object()) continue;
        const auto password = record.find(kPasswordKey);
        if (password == record.end()) continue;
        const auto id = record.find(kPhysicalIDKey);
        if (password->is_string() && id != record.end() && id->is_string()) {
            const auto physicalID = id->get<std::string>();
            // The first record of an identifier is the one that counts, and a
            // password set before the load is newer than the file's.
            if (passwordDecided_.insert(physicalID).second) {
                passwords_[physicalID] = password->get<std::string>();
                moved.push_back(physicalID);
            }
        }
        record.erase(password);
    }
    if (!moved.empty())
        logLine("storage_engine - _load: moving the passwords found in the file to the credential store.");
    return moved;
}

// ---- write -----------------------------------------------------------------

void StorageEngine::store() {
    // The file is written only once it has been read: an earlier write would
    // replace records not yet loaded. init() writes what was set before.
    if (!loaded_) return;
    if (folder_.empty()) {
        logLine("storage_engine - _store: error in getting applicationPrivateDirectory");
        return;
    }
    if (!fileWritesBlocked_.empty()) {
        logLine("storage_engine - _store: error in writing the storage file. " + fileWritesBlocked_);
        return;
    }

    std::string text;
    try {
        // An invalid UTF-8 byte in one text is replaced rather than failing the
        // write, which would leave every later change unsaved.
        text = records_.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        logLine(std::string("storage_engine - _store: error in getting JSON string. ") + e.what());
        return;
    }

    // Synchronous, on the caller's path: the file is a few records (the
    // biggest part being browse responses of some tens of kilobytes), so a
    // write costs about one flush to the disk, and setters are rare (a browse,
    // a typed alias or password, a star). Each call writes the whole latest
    // list, so the last write always carries the latest content.
    const fs::path target = folder_ + "/" + std::string(kFileName);
    const fs::path temporary = temporaryFilePath();
    const auto error = replaceFileContent(target, temporary, text);
    if (!error.empty()) logLine("storage_engine - _store: error in writing the storage file. " + error);
}

// ---- credentials -----------------------------------------------------------

// One request at a time, in the order they were made: a store followed by a
// remove of the same name must reach the credential store in that order.
void StorageEngine::queueCredentialWork(std::function<void(std::function<void()>)> work) {
    if (!credentialsUsable()) return;
    credentialQueue_.push_back(std::move(work));
    runCredentialWork();
}

bool StorageEngine::credentialsUsable() {
    if (credentials_ == nullptr) credentialsFailed("there is no credential store on this platform");
    return !credentialsUnusable_;
}

void StorageEngine::runCredentialWork() {
    // Answers may come before the request returns; the loop, not recursion,
    // then takes the next request.
    if (runningCredentialWork_) return;
    runningCredentialWork_ = true;
    while (!credentialInFlight_ && !credentialQueue_.empty()) {
        auto work = std::move(credentialQueue_.front());
        credentialQueue_.pop_front();
        credentialInFlight_ = true;
        std::weak_ptr<int> alive = alive_;
        work([this, alive] {
            if (alive.expired()) return;
            credentialInFlight_ = false;
            runCredentialWork();
        });
    }
    runningCredentialWork_ = false;
}

void StorageEngine::credentialsFailed(const std::string& error) {
    credentialQueue_.clear();
    if (credentialsUnusable_) return;
    credentialsUnusable_ = true;
    logLine(
        "storage_engine - ERROR the credential store cannot be used, passwords are kept in memory for this session "
        "only: " +
        error);
}

void StorageEngine::loadPasswordsFromCredentials() {
    std::set<std::string> asked;
    for (const auto& record : records_) {
        if (!record.is_object()) continue;
        const auto id = record.find(kPhysicalIDKey);
        if (id == record.end() || !id->is_string()) continue;
        const auto physicalID = id->get<std::string>();
        if (passwordDecided_.count(physicalID) > 0 || !asked.insert(physicalID).second) continue;

        std::weak_ptr<int> alive = alive_;
        queueCredentialWork([this, alive, physicalID](std::function<void()> finished) {
            credentials_->readSecret(credentialName(physicalID),
                                     [this, alive, physicalID, finished](const CredentialResult& result) {
                                         if (alive.expired()) return;
                                         if (result.status == CredentialStatus::ok) {
                                             // The user may have typed one while the answer was on its way.
                                             if (passwordDecided_.count(physicalID) == 0) {
                                                 passwords_[physicalID] = result.secret;
                                             }
                                         } else if (result.status == CredentialStatus::failed) {
                                             credentialsFailed(result.error);
                                         }
                                         finished();
                                     });
        });
    }
}

void StorageEngine::savePasswordToCredentials(const std::string& physicalID, bool migratedFromFile) {
    if (!credentialsUsable()) {
        if (migratedFromFile) migrationFailed_ = true;
        return;
    }
    const std::string password = getPassword(physicalID);
    std::weak_ptr<int> alive = alive_;
    auto answered = [this, alive, migratedFromFile](const CredentialResult& result) {
        if (alive.expired()) return;
        if (result.status == CredentialStatus::failed) {
            if (migratedFromFile) migrationFailed_ = true;
            credentialsFailed(result.error);
        }
        if (migratedFromFile && --migrationsOutstanding_ == 0 && !migrationFailed_) {
            // Every password the file held is safe in the credential store:
            // the file is rewritten now so that it stops holding them in the
            // clear. When one could not be moved, the file is left as it is
            // until the next change writes it.
            store();
        }
    };
    queueCredentialWork([this, physicalID, password, answered](std::function<void()> finished) {
        auto done = [answered, finished](const CredentialResult& result) {
            answered(result);
            finished();
        };
        // No password means no lock: nothing to keep in the credential store.
        if (password.empty()) {
            credentials_->removeSecret(credentialName(physicalID), done);
        } else {
            credentials_->storeSecret(credentialName(physicalID), password, done);
        }
    });
}

}  // namespace ferlo
