/*
 * Hands callers the path of a local copy of an image named by its web address. A request is
 * answered from an index of stored files, joined to a running download of the same address, or
 * turned into a new download whose body is checked, written as two files and indexed. init has to
 * succeed first: it fixes the folder and fills the index from what earlier runs left there.
 * Refusals and failures travel the same way as results, as an empty path given to the callback.
 */
#include "ui/logo_image_cache.h"

#include "base/debug_log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <utility>

namespace ferlo {

namespace {

// An entry is two files with one stem: the image bytes, and a small JSON object that holds the
// address and the time of storing.
constexpr const char* kImageSuffix = ".img";
constexpr const char* kEntrySuffix = ".json";

// Names on disk never carry the address itself: it is outside input.
QString fileStem(const QString& address) {
    // The hex digest has 64 characters and no dot or slash, whatever the address holds.
    // removeExpired relies on that when it cuts a name at its first dot to get the stem.
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Used for the requested address and again for each redirect target. The host test turns away
// forms such as "https:logo.png", which have a web scheme but name no server.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Addresses go into the log as something that can't break the line or leak a
// password written into the address.
QString printable(const QString& address) {
    if (address.isEmpty()) return QStringLiteral("(no address)");
    const QUrl url(address);
    QString shown = url.isValid() && !url.userInfo().isEmpty() ? url.toString(QUrl::RemoveUserInfo) : address;
    constexpr qsizetype kShownLength = 200;
    // An address of 500 characters is logged as its first 200 and three dots.
    if (shown.size() > kShownLength) shown = shown.left(kShownLength) + QStringLiteral("...");
    for (QChar& character : shown)
        if (character.category() == QChar::Other_Control || character.category() == QChar::Separator_Line ||
            character.category() == QChar::Separator_Paragraph)
            character = QLatin1Char('?');
    return shown;
}

// Decodes the whole picture rather than looking at its header, so a body that only begins like an
// image is refused too. The buffer has no file name, so the format is found from the content.
bool decodesAsImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer);
    return !reader.read().isNull();
}

// No context object: the answer comes even when the cache is gone by then.
void answerLater(LogoImageCache::Callback callback, const QString& path) {
    // The zero timer fires from the event loop, so fetch has returned before its callback runs
    // even when the answer is known at once.
    QTimer::singleShot(0, [callback = std::move(callback), path] { callback(path); });
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* errorText) {
    // QSaveFile writes to a temporary file and renames it in commit. After a failed or short write
    // commit isn't reached, and a file already stored under this path stays as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    *errorText = file.errorString();
    return false;
}

}  // namespace

// One running transfer, owned by downloads_ under its address. The reply is a child of the network
// manager and isn't freed with this struct: finishDownload releases it with deleteLater, the
// destructor deletes it directly.
struct LogoImageCache::Download {
    QNetworkReply* reply = nullptr;
    QTimer timer;
    QByteArray body;
    QString failure;  // set when we end the download ourselves
    // One callback for each fetch that asked for this address while the download ran; all get the
    // same path.
    std::vector<Callback> callbacks;
};

LogoImageCache::LogoImageCache(QObject* parent) : LogoImageCache(Limits{}, {}, parent) {}

// An empty clock, as the other constructor passes, is replaced by the system's UTC time. Storing
// and expiry both read now_, so ages are measured on one clock.
LogoImageCache::LogoImageCache(Limits limits, Now now, QObject* parent)
    : QObject(parent),
      limits_(limits),
      now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); })) {}

LogoImageCache::~LogoImageCache() {
    auto downloads = std::move(downloads_);
    downloads_.clear();
    for (auto& [address, download] : downloads) {
        // abort makes the reply emit signals, and the handlers connected in startDownload would
        // act on a cache that is being destroyed. Disconnecting has to come first.
        QObject::disconnect(download->reply, nullptr, this, nullptr);
        download->reply->abort();
        delete download->reply;
        // These callbacks run directly inside the destructor, not from the event loop, so they
        // must not use the cache.
        for (auto& callback : download->callbacks) callback(QString());
    }
}

bool LogoImageCache::init(const QString& privateDirectory, QString* errorText) {
    if (!initCalled_) {
        initCalled_ = true;
        const QDir base(privateDirectory);
        if (privateDirectory.isEmpty()) {
            initError_ = QStringLiteral("no private directory given");
        } else if (!base.mkpath(QLatin1String(kFolderName))) {
            initError_ = QStringLiteral("can't create the folder %1").arg(base.filePath(QLatin1String(kFolderName)));
        } else {
            folder_ = QDir(base.filePath(QLatin1String(kFolderName)));
            const QFileInfo info(folder_.path());
            // mkpath also succeeds for a folder that already exists, even a read-only one, so
            // write access is tested separately.
            if (!info.isDir() || !info.isWritable()) {
                initError_ = QStringLiteral("can't write to the folder %1").arg(folder_.path());
            } else {
                // The clean-up also fills stored_, so it has to run before the cache counts as
                // initialised.
                removeExpired();
                initialised_ = true;
            }
        }
    }
    if (errorText != nullptr) *errorText = initError_;
    return initialised_;
}

// Keeps the entries of the last year whose image and key file are both there.
// Everything else in the folder is ours and goes: expired or unreadable
// entries, and halves of an entry left by a run that ended while storing.
void LogoImageCache::removeExpired() {
    // With the clock at day 400 the limit is the same time on day 35. An entry stored at exactly
    // that moment stays, one a millisecond older goes.
    const qint64 oldest = now_().addDays(-kMaxAgeDays).toMSecsSinceEpoch();
    QSet<QString> kept;
    const QStringList entries = folder_.entryList({QStringLiteral("*") + QLatin1String(kEntrySuffix)}, QDir::Files);
    for (const QString& entryName : entries) {
        const QString stem = entryName.chopped(static_cast<qsizetype>(qstrlen(kEntrySuffix)));
        const QString imagePath = folder_.filePath(stem + QLatin1String(kImageSuffix));
        QFile entryFile(folder_.filePath(entryName));
        // A file that can't be opened or isn't a JSON object gives an empty object, which then
        // fails the address test below.
        const QJsonObject entry =
            entryFile.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(entryFile.readAll()).object() : QJsonObject();
        entryFile.close();
        const QString address = entry.value(QLatin1String("address")).toString();
        // A missing or non-numeric time reads as one millisecond before the limit, so the entry
        // counts as expired.
        const qint64 storedAt = entry.value(QLatin1String("stored")).toInteger(oldest - 1);
        // The address must hash to the file's own name. Otherwise an edited or renamed key file
        // would tie an address to the image of another.
        if (address.isEmpty() || fileStem(address) != stem || storedAt < oldest || !QFileInfo::exists(imagePath))
            continue;
        kept.insert(stem);
        stored_.insert(address, imagePath);
    }
    // The second pass looks at all files, hidden ones included, so temporary files left by an
    // interrupted write go as well. Subfolders aren't touched.
    const QStringList files = folder_.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : files) {
        // With "ab12" kept, ab12.img and ab12.json stay. A file ab12.img.Xy has neither suffix at
        // its end and is removed, as is a cd34.img without a valid key file.
        const bool ours = name.endsWith(QLatin1String(kImageSuffix)) || name.endsWith(QLatin1String(kEntrySuffix));
        const QString stem = name.section(QLatin1Char('.'), 0, 0);
        if (!ours || !kept.contains(stem)) folder_.remove(name);
    }
}

void LogoImageCache::fetch(const QString& address, Callback callback) {
    if (!initialised_) {
        // Said once: without a cache every logo shows the packaged image.
        if (!toldNotInitialised_) fail(address, QStringLiteral("not initialised, logos show the packaged image"));
        toldNotInitialised_ = true;
        answerLater(std::move(callback), QString());
        return;
    }
    // Addresses are compared as exact text, so two spellings of one location are stored and
    // downloaded separately.
    if (const auto found = stored_.constFind(address); found != stored_.constEnd()) {
        if (QFileInfo::exists(found.value())) {
            answerLater(std::move(callback), found.value());
            return;
        }
        stored_.erase(found);  // removed behind our back: fetch it again
    }
    // A joined request doesn't restart the timer: the time limit still counts from the request
    // that began the download.
    if (const auto running = downloads_.find(address); running != downloads_.end()) {
        running->second->callbacks.push_back(std::move(callback));
        return;
    }
    const QUrl url(address);
    if (!isWebAddress(url)) {
        fail(address, QStringLiteral("not an http or https address"));
        answerLater(std::move(callback), QString());
        return;
    }
    startDownload(address, url);
    // Adding the callback after the start is early enough, because finishDownload is connected as
    // queued and can't run before fetch returns.
    downloads_.at(address)->callbacks.push_back(std::move(callback));
}

void LogoImageCache::startDownload(const QString& address, const QUrl& url) {
    if (network_ == nullptr) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Every hop is checked: a redirect must not lead to a local file or
    // another scheme the network access manager would open.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits_.maxRedirects);

    auto download = std::make_unique<Download>();
    QNetworkReply* reply = network_->get(request);
    download->reply = reply;
    // The handlers below keep this raw pointer. Moving the unique_ptr into the table doesn't move
    // the Download itself, so it stays valid until the entry is taken out.
    Download* current = download.get();
    downloads_.emplace(address, std::move(download));

    // Ends the transfer for a reason of our own. The first reason wins, and a reply that has
    // already finished keeps its result. abort leads to the finished signal, so stopped downloads
    // are also wound up and answered in finishDownload.
    const auto stop = [current](const QString& reason) {
        if (current->reply->isFinished()) return;
        if (current->failure.isEmpty()) current->failure = reason;
        current->reply->abort();
    };
    connect(reply, &QNetworkReply::redirected, this, [current, stop](const QUrl& target) {
        // A target may be relative: "/a.png" has no scheme and would be refused, but resolved
        // against the reply's address it takes over scheme and host. The reply waits for
        // redirectAllowed before it follows.
        if (isWebAddress(current->reply->url().resolved(target))) {
            emit current->reply->redirectAllowed();
        } else {
            stop(QStringLiteral("redirect to a non-http(s) address refused"));
        }
    });
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(limits_.maxBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, current, stop, tooLarge] {
        // The announced length lets a large body be stopped early. The header can be missing, so
        // readyRead counts the real bytes as well. A body of exactly maxBytes passes both tests.
        const QVariant length = current->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maxBytes) stop(tooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, current, stop, tooLarge] {
        current->body += current->reply->readAll();
        if (current->body.size() > limits_.maxBytes) stop(tooLarge);
    });
    current->timer.setSingleShot(true);
    connect(&current->timer, &QTimer::timeout, this,
            [stop, limit = limits_.timeout] { stop(QStringLiteral("no answer within %1 ms").arg(limit.count())); });
    // Started once and not extended when data arrives, so the limit covers the whole transfer with
    // its redirects. With the default of 10000 ms a slow but steady download ends after ten
    // seconds.
    current->timer.start(limits_.timeout);
    // Queued, so that ending a download from one of its own signals never
    // deletes what is still running.
    connect(
        reply, &QNetworkReply::finished, this, [this, address] { finishDownload(address); }, Qt::QueuedConnection);
}

void LogoImageCache::finishDownload(const QString& address) {
    const auto found = downloads_.find(address);
    if (found == downloads_.end()) return;
    // The entry leaves the table before the callbacks run. A callback that fetches the same
    // address again then finds the stored file or starts anew, instead of growing the list that is
    // being walked.
    std::unique_ptr<Download> download = std::move(found->second);
    downloads_.erase(found);
    download->timer.stop();
    QNetworkReply* reply = download->reply;
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();

    // A reason set by stop comes first, since the reply itself would only report that it was
    // cancelled.
    QString failure = download->failure;
    if (failure.isEmpty()) {
        // Takes the bytes not yet read by the readyRead handler; the size is tested again below
        // because of them.
        download->body += reply->readAll();
        // A reply without a status gives 0 here, which lies outside 200 to 299 and fails.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            failure = reply->errorString();
        } else if (status < 200 || status > 299) {
            failure = QStringLiteral("HTTP status %1").arg(status);
        } else if (download->body.size() > limits_.maxBytes) {
            failure = QStringLiteral("larger than %1 bytes").arg(limits_.maxBytes);
        } else if (!decodesAsImage(download->body)) {
            failure = QStringLiteral("not an image");
        }
    }
    QString path;
    if (failure.isEmpty()) {
        path = store(address, download->body);
    } else {
        fail(address, failure);
    }
    for (auto& callback : download->callbacks) callback(path);
}

QString LogoImageCache::store(const QString& address, const QByteArray& image) {
    const QString stem = fileStem(address);
    const QString imagePath = folder_.filePath(stem + QLatin1String(kImageSuffix));
    // The address is written out because it can't be recovered from the hash, and removeExpired
    // needs it to rebuild the index.
    const QJsonObject entry{{QStringLiteral("address"), address},
                            {QStringLiteral("stored"), now_().toMSecsSinceEpoch()}};
    QString errorText;
    // The image first: an entry is only valid with its key file beside it.
    if (!writeAtomically(imagePath, image, &errorText) ||
        !writeAtomically(folder_.filePath(stem + QLatin1String(kEntrySuffix)),
                         QJsonDocument(entry).toJson(QJsonDocument::Compact), &errorText)) {
        // When the key file fails, the image is already in place and would be half an entry. The
        // || stops at the first failure, so errorText belongs to the write that failed.
        QFile::remove(imagePath);
        fail(address, QStringLiteral("can't store the image: %1").arg(errorText));
        return QString();
    }
    stored_.insert(address, imagePath);
    return imagePath;
}

void LogoImageCache::fail(const QString& address, const QString& reason) const {
    // One arg call fills both places in a single pass, so percent sequences in the reason or the
    // address aren't taken for placeholders.
    appDebugPrint(QStringLiteral("LogoImageCache: %1: %2").arg(reason, printable(address)).toStdString(), false, true);
}

void initLogoLoaderEngine(LogoImageCache& cache, const std::string& privateDirectory) {
    // Returning before init leaves the cache's single attempt unused.
    if (privateDirectory.empty()) {
        appDebugPrint("initLogoLoaderEngine: can't find ApplicationPrivateDirectory.", true, true);
        return;
    }
    QString errorText;
    if (!cache.init(QString::fromStdString(privateDirectory), &errorText))
        appDebugPrint("initLogoLoaderEngine: can't initialize. ERROR: " + errorText.toStdString(), true, true);
}

}  // namespace ferlo
