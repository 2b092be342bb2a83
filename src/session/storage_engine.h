#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"
#include "session/password_store.h"
#include "tree/json.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

class CredentialStore;

// What the store asks of the file system besides writing its file: reading
// the file, and the age of a temporary file found beside it. The real ones
// unless a test fakes them.
struct StoreFileAccess {
    enum class ReadStatus { read, missing, failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::failed;
        std::string content;
        std::string error;  // why it failed
    };
    std::function<ReadResult(const std::string& path)> readFile;
    // Since the file was last written; none when that can not be told.
    std::function<std::optional<Millis>(const std::string& path)> fileAge;

    // The real file system's.
    static StoreFileAccess onDisk();
};

// The local store: what the application remembers per physical device across
// runs (alias, favourite flag, last browse response), kept as one small JSON
// file in the user's documents folder and rewritten whole after every change.
// Passwords never go into that file: they live in the platform's credential
// store, filed under credentialName(), and in memory for the session.
//
// The file is an array of records, one JSON object per device, keyed by
// "physical_id" (always their first key). Keys keep their order, and keys and
// records this version does not know are written back as they were found.
//
// Only setFavourite() notifies listeners.
class StorageEngine final : public ChangeNotifier, public PasswordStore {
public:
    static constexpr std::string_view kFileName = "storage_engine.json";
    static constexpr std::string_view kCredentialPrefix = "ferlo-control/";

    // A temporary file younger than this may be another running copy's write
    // in progress: only older ones are leftovers of a crash.
    static constexpr Millis kStaleTemporaryAge = 60'000;

    // `folder` is the user's documents folder, "" when the platform could not
    // give one (the store then works in memory and logs every attempt to use
    // the file). `credentials` may be null: passwords then stay in memory.
    // `files` left empty are the real file system's.
    StorageEngine(std::string folder, CredentialStore* credentials, StoreFileAccess files = {});
    ~StorageEngine() override;
    StorageEngine(const StorageEngine&) = delete;
    StorageEngine& operator=(const StorageEngine&) = delete;

    // Loads the file, once. It reads synchronously: the file is a few records
    // and a read takes less than a frame, and a load that finished after the
    // first setters could either replace what they set or let their write
    // overwrite a file not yet read. Setters called before init() are kept and
    // applied on top of the file's content; nothing is written before the file
    // has been read. The passwords of the loaded devices are then asked of the
    // credential store; they arrive later (getPassword() answers "" meanwhile).
    void init();
    bool isLoaded() const { return loaded_; }

    // PasswordStore: answers from memory only, so the connection task can ask
    // at every request.
    std::string getPassword(const std::string& physicalID) const override;
    // An empty text is kept as such (no password); the credential store's
    // entry is then removed.
    void cachePassword(const std::string& physicalID, const std::string& password);

    // "" when missing or not a string.
    std::string getAlias(const std::string& physicalID) const;
    void cacheAlias(const std::string& physicalID, const std::string& alias);

    // false when missing or not a boolean.
    bool isFavourite(const std::string& physicalID) const;
    void setFavourite(const std::string& physicalID, bool favourite);

    // "" when missing or not a string.
    std::string getBrowseResponse(const std::string& physicalID) const;
    // The copy kept serves the device's colour, name and alias while it is
    // away: the values of the secret items (the passwords) are blanked in it.
    void cacheBrowseResponse(const std::string& physicalID, const std::string& text);

    // The "ip:port" a network device was last reached at by its address; ""
    // when missing or not a string.
    std::string getTcpAddress(const std::string& physicalID) const;
    void cacheTcpAddress(const std::string& physicalID, const std::string& address);
    // Every device with a remembered address: physical identifier -> address.
    std::map<std::string, std::string> tcpAddresses() const;

    // The folder the store lives in ("" when there is none); the logo cache
    // keeps its files there too.
    const std::string& applicationPrivateDirectory() const { return folder_; }

    // Where a write puts the new content before it replaces the file.
    std::string temporaryFilePath() const;

    // The name a device's password is filed under in the credential store.
    static std::string credentialName(const std::string& physicalID);

    // True while the credential store still owes answers (tests and the
    // shutdown path wait for this).
    bool credentialWorkPending() const { return credentialInFlight_ || !credentialQueue_.empty(); }
    // True once the session's passwords live in memory only.
    bool passwordsInMemoryOnly() const { return credentialsUnusable_; }

private:
    struct PendingChange {
        std::string physicalID;
        std::optional<std::string> key;  // none: the record alone (a password was set)
        Json value;
    };

    const Json* findRecord(const std::string& physicalID) const;
    Json& findOrAppendRecord(const std::string& physicalID);
    void setKey(const std::string& physicalID, std::optional<std::string> key, Json value);
    void applyChange(const PendingChange& change);

    // True when the file's records replaced the list.
    bool loadFile();
    void keepUnreadableFileAside(const std::string& path);
    void removeStaleTemporaryFiles();
    std::vector<std::string> takePasswordsFromRecords();
    void blankSecretsInRecords();

    // Writes the whole list to the file. The one place the file is written.
    void store();

    void queueCredentialWork(std::function<void(std::function<void()> finished)> work);
    void runCredentialWork();
    bool credentialsUsable();
    void credentialsFailed(const std::string& error);
    void loadPasswordsFromCredentials();
    void savePasswordToCredentials(const std::string& physicalID, bool migratedFromFile);

    std::string folder_;
    CredentialStore* credentials_;
    Json records_ = Json::array();
    bool loaded_ = false;
    bool initCalled_ = false;
    std::vector<PendingChange> changesBeforeLoad_;
    StoreFileAccess files_;
    // Why the file is not written in this session, "" when it is: a file that
    // could not be read, or one that could not be decoded nor moved aside,
    // would be destroyed by a write.
    std::string fileWritesBlocked_;

    std::map<std::string, std::string> passwords_;
    // Devices whose password was decided this session (set by the user or
    // moved from the file): a late answer of the credential store does not
    // replace it.
    std::set<std::string> passwordDecided_;
    bool credentialsUnusable_ = false;
    std::deque<std::function<void(std::function<void()>)>> credentialQueue_;
    bool credentialInFlight_ = false;
    bool runningCredentialWork_ = false;
    int migrationsOutstanding_ = 0;
    bool migrationFailed_ = false;

    // Answers of the credential store that arrive after the store is gone
    // find this expired and do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
