#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace ferlo {

// Device logos, downloaded once and kept on disk across runs. The address
// comes from the device's tree, so it is outside input: only http and https
// are fetched, redirects only to those, bodies are bounded in size and time,
// and only what decodes as an image is stored. File names are hashes of the
// address. Failures give an empty path and one log line, nothing more.
//
// Lives and is called in one thread with an event loop (the GUI thread).
class LogoImageCache : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qint64 maxBytes = 2 * 1024 * 1024;
        std::chrono::milliseconds timeout{10000};
        int maxRedirects = 5;
    };
    using Now = std::function<QDateTime()>;
    // The stored image file, or "" when there is none to show.
    using Callback = std::function<void(const QString& localFilePath)>;

    static constexpr const char* kFolderName = "logo_cache";
    static constexpr int kMaxAgeDays = 365;

    explicit LogoImageCache(QObject* parent = nullptr);
    LogoImageCache(Limits limits, Now now, QObject* parent = nullptr);
    // Downloads still running are dropped; their callbacks get "".
    ~LogoImageCache() override;

    // Opens (or makes) "logo_cache" in the private directory and removes the
    // entries stored more than a year ago. Once: a later call changes nothing
    // and returns the first call's result. On failure `errorText` says why.
    bool init(const QString& privateDirectory, QString* errorText = nullptr);
    bool isInitialised() const { return initialised_; }
    QString folder() const { return folder_.path(); }

    // Calls back exactly once, always later from the event loop, with the image file for
    // `address`: from disk when stored, else after a download. Fetches of one
    // address while its download runs share it.
    void fetch(const QString& address, Callback callback);

private:
    struct Download;

    void startDownload(const QString& address, const QUrl& url);
    void finishDownload(const QString& address);
    QString store(const QString& address, const QByteArray& image);
    void removeExpired();
    void fail(const QString& address, const QString& reason) const;

    Limits limits_;
    Now now_;
    bool initCalled_ = false;
    bool initialised_ = false;
    QString initError_;
    bool toldNotInitialised_ = false;
    QDir folder_;
    QHash<QString, QString> stored_;  // address -> image file
    QNetworkAccessManager* network_ = nullptr;
    std::map<QString, std::unique_ptr<Download>> downloads_;
};

// The last start-up step: readies the logo cache in the application's private
// directory. Without one, or when the cache can't be opened, it says so in the
// log and on the console, and logos keep the packaged image.
void initLogoLoaderEngine(LogoImageCache& cache, const std::string& privateDirectory);

}  // namespace ferlo
