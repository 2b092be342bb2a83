// The device-logo cache against a small HTTP server on loopback: what it
// stores, what it refuses, what it keeps across runs.

#include "ui/logo_image_cache.h"
#include "base/debug_log.h"
#include "qt_test_support.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ferlo {
namespace {

using testing::waitFor;

// Encodes the image into memory through a QBuffer, so the fixture needs no file on disk. The
// colour plays no part in the checks; they compare the encoded bytes and their count.
QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(0xA2, 0x57, 0x4F));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Encoded once, during static initialisation. Stored files are compared with it byte for byte, and
// the size limit in one test is its exact length.
const QByteArray kPng = pngBytes();

// Each entry in `headers` must bring its own "\r\n", because the text is joined as it stands. With
// `declareLength` false the client learns the body's length only from the connection closing,
// which is why every response announces "Connection: close".
QByteArray response(const QByteArray& statusLine, const QByteArray& headers, const QByteArray& body,
                    bool declareLength = true) {
    QByteArray text = "HTTP/1.1 " + statusLine + "\r\n" + headers + "Connection: close\r\n";
    if (declareLength) text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// Answers each request target (path and query, as sent) with a scripted raw
// response; a target scripted with nothing gets no answer at all.
class LogoServer {
public:
    // Port 0 lets the system pick a free port, so the real one is known only after listen();
    // address() and port() read it back from the server.
    LogoServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                // The socket is also the context object, so Qt drops this connection when the
                // socket is destroyed.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    // Scripting a target again replaces its response. An empty `raw` differs from no script at
    // all: the first leaves the client waiting, the second gives it a 404.
    void script(const QByteArray& target, const QByteArray& raw) { answers_[target] = raw; }
    QString address(const QString& target) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(target);
    }
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return connections_; }
    // Counts complete request heads, including those left unanswered. The lookup uses find() so
    // that asking about a target doesn't add an entry for it.
    int requests(const QByteArray& target) const {
        const auto found = requests_.find(target);
        return found == requests_.end() ? 0 : found->second;
    }

private:
    // TCP may deliver a request in pieces, so bytes are gathered per socket until the blank line
    // that ends the head. The target is the second word of the first line: "GET /logo.png?v=2
    // HTTP/1.1" gives "/logo.png?v=2", query included.
    void serve(QTcpSocket* socket) {
        QByteArray& received = pending_[socket];
        received += socket->readAll();
        if (!received.contains("\r\n\r\n")) return;
        const QByteArray target = received.left(received.indexOf("\r\n")).split(' ').value(1);
        // This destroys the buffer `received` refers to, so the target has to be copied out before
        // it and `received` must not be used after it.
        pending_.erase(socket);
        // Counted before the early return for silent targets, so a test can wait until a hanging
        // request has really arrived.
        ++requests_[target];
        const auto found = answers_.find(target);
        const QByteArray raw = found == answers_.end() ? response("404 Not Found", "", "") : found->second;
        if (raw.isEmpty()) return;  // accepted and never answered
        socket->write(raw);
        // Qt sends what is still queued before it closes, so the response isn't cut short. The
        // close also marks the end of a body without a declared length.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QByteArray, QByteArray> answers_;
    std::map<QByteArray, int> requests_;
    std::map<QTcpSocket*, QByteArray> pending_;
    int connections_ = 0;
};

// One fetch, run to its answer.
std::optional<QString> fetchNow(LogoImageCache& cache, const QString& address, int limitMs = 5000) {
    // Two kinds of failure stay apart: nullopt means the callback didn't run within the limit, an
    // empty string means the cache answered without an image.
    std::optional<QString> result;
    cache.fetch(address, [&](const QString& path) { result = path; });
    if (!waitFor([&] { return result.has_value(); }, limitMs)) return std::nullopt;
    return result;
}

// A file that can't be opened reads as empty, so a comparison with kPng fails instead of needing a
// separate check.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList cacheFiles(const LogoImageCache& cache) { return QDir(cache.folder()).entryList(QDir::Files); }

// rfind with position 0 tests for the prefix at the very start of the line. An empty fragment is
// found in every string, so "" accepts any line the cache logged.
bool logged(const testing::CapturedLog& log, const std::string& fragment) {
    for (const auto& line : log.lines())
        if (line.rfind("LogoImageCache: ", 0) == 0 && line.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(LogoImageCache, FetchesOnceForConcurrentCallersAndServesFromDiskAfterTheServerIsGone) {
    testing::TemporaryFolder privateDirectory("ferlo-logo");
    const QString root = QString::fromStdString(privateDirectory.path().string());
    // Held by pointer so the server can be destroyed halfway through the test; the address is
    // taken beforehand because it needs the live port.
    auto server = std::make_unique<LogoServer>();
    server->script("/logo.png?v=2", response("200 OK", "Content-Type: image/png\r\n", kPng));
    const QString address = server->address("/logo.png?v=2");

    LogoImageCache cache;
    ASSERT_TRUE(cache.init(root));
    std::optional<QString> first, second;
    cache.fetch(address, [&](const QString& path) { first = path; });
    // The test runs no event loop between the two calls, so the second asks for an address whose
    // first answer is still outstanding. Both callbacks must be answered from a single request.
    cache.fetch(address, [&](const QString& path) { second = path; });
    ASSERT_TRUE(waitFor([&] { return first && second; }, 5000));
    EXPECT_EQ(server->requests("/logo.png?v=2"), 1);
    ASSERT_FALSE(first->isEmpty());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(fileBytes(*first), kPng);
    EXPECT_TRUE(first->startsWith(QDir(root).filePath("logo_cache") + "/"));
    // Only the file name is checked, since the folder "logo_cache" contains the word itself.
    EXPECT_FALSE(QFileInfo(*first).fileName().contains("logo")) << "named after the address";

    // With nobody listening any more, a correct path can come only from what was stored.
    server.reset();
    EXPECT_EQ(fetchNow(cache, address), *first);

    // A second cache object on the same root stands for a restart: it has to find the file from
    // the folder's contents, not from the first object's memory.
    LogoImageCache nextRun;
    ASSERT_TRUE(nextRun.init(root));
    EXPECT_EQ(fetchNow(nextRun, address), *first);
}

TEST(LogoImageCache, AddressesThatAreNotHttpMakeNoRequest) {
    testing::TemporaryFolder privateDirectory("ferlo-logo");
    const QString root = QString::fromStdString(privateDirectory.path().string());
    LogoServer server;
    server.script("/logo.png", response("200 OK", "", kPng));
    // A real image, so the file address can't be turned down for its content; only the kind of
    // address is left as the reason.
    const QString localPng = QDir(root).filePath("local.png");
    QFile local(localPng);
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(kPng);
    local.close();

    const QString port = QString::number(server.port());
    // Besides the foreign schemes, the list has an empty address, an http address without a host
    // and a host with port but no scheme.
    const QString addresses[] = {
        "",
        "file://" + localPng,
        "ftp://127.0.0.1:" + port + "/logo.png",
        "javascript:fetch('http://127.0.0.1:" + port + "/logo.png')",
        "data:image/png;base64," + QString::fromLatin1(kPng.toBase64()),
        "http:///logo.png",
        "127.0.0.1:" + port + "/logo.png",
    };
    for (const QString& address : addresses) {
        // The data address carries the whole image in base64, so the trace is cut to 60
        // characters.
        SCOPED_TRACE(address.left(60).toStdString());
        testing::CapturedLog log;
        LogoImageCache cache;
        ASSERT_TRUE(cache.init(root));
        std::optional<QString> result;
        cache.fetch(address, [&](const QString& path) { result = path; });
        // The callback must come from a later turn of the event loop even when the refusal is
        // immediate, so a caller can finish its own setup after fetch() returns.
        EXPECT_FALSE(result.has_value()) << "answered inside fetch()";
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 5000));
        EXPECT_EQ(*result, QString());
        EXPECT_TRUE(logged(log, "not an http or https address"));
        EXPECT_TRUE(cacheFiles(cache).isEmpty());
    }
    // Connections are counted rather than requests, because a client that connected without
    // sending an HTTP head would not show up in requests().
    EXPECT_EQ(server.connections(), 0);
}

// What the server answers, and whether that ends up stored. The size limit is
// the fixture image's own size, so "one more byte" sits right on it.
struct ServedCase {
    const char* name;
    QByteArray raw;
    // The text the cache's log line must contain; "" asks only that some line was logged.
    const char* refusedBecause;  // nullptr: stored
};

TEST(LogoImageCache, StoresOnlyImagesWithinTheLimitsFromHttpHops) {
    const QByteArray png = "Content-Type: image/png\r\n";
    // The bytes still begin as a valid PNG, so the size is what sets this body apart from the
    // accepted one.
    const QByteArray overByOne = kPng + "x";
    const ServedCase cases[] = {
        {"png", response("200 OK", png, kPng), nullptr},
        {"png exactly at the limit, length undeclared", response("200 OK", png, kPng, false), nullptr},
        {"one byte over, declared", response("200 OK", png, overByOne), "larger than"},
        {"one byte over, undeclared", response("200 OK", png, overByOne, false), "larger than"},
        {"web page", response("200 OK", "Content-Type: text/html\r\n", "<html><body>logo</body></html>"),
         "not an image"},
        {"image content type, no image", response("200 OK", png, QByteArray(40, '\x89')), "not an image"},
        {"error status with an image", response("404 Not Found", png, kPng), "Not Found"},
        {"redirect within http", response("302 Found", "Location: /logo.png\r\n", ""), nullptr},
        // Qt may refuse these hops itself before the cache is asked; any reason will do.
        {"redirect to a local file", response("302 Found", "Location: file:///etc/hostname\r\n", ""), ""},
        {"redirect to ftp", response("301 Moved Permanently", "Location: ftp://127.0.0.1/logo.png\r\n", ""), ""},
    };
    for (const auto& served : cases) {
        SCOPED_TRACE(served.name);
        testing::TemporaryFolder privateDirectory("ferlo-logo");
        LogoServer server;
        server.script("/served", served.raw);
        server.script("/logo.png", response("200 OK", png, kPng));
        testing::CapturedLog log;
        LogoImageCache::Limits limits;
        // The limit is inclusive: a body of kPng.size() bytes is stored and one of kPng.size() + 1
        // is refused, whether or not its length was declared.
        limits.maxBytes = kPng.size();
        LogoImageCache cache(limits, {});
        ASSERT_TRUE(cache.init(QString::fromStdString(privateDirectory.path().string())));

        const auto result = fetchNow(cache, server.address("/served"));
        ASSERT_TRUE(result.has_value());
        if (served.refusedBecause == nullptr) {
            EXPECT_EQ(fileBytes(*result), kPng);
            EXPECT_TRUE(log.startingWith("LogoImageCache").empty());
        } else {
            EXPECT_EQ(*result, QString());
            EXPECT_TRUE(logged(log, served.refusedBecause)) << "log: " << ::testing::PrintToString(log.lines());
            EXPECT_TRUE(cacheFiles(cache).isEmpty());
        }
    }
}

TEST(LogoImageCache, AServerThatNeverAnswersTimesOutWithoutHoldingUpOthers) {
    testing::TemporaryFolder privateDirectory("ferlo-logo");
    LogoServer server;
    server.script("/hang.png", "");
    server.script("/logo.png", response("200 OK", "", kPng));
    testing::CapturedLog log;
    LogoImageCache::Limits limits;
    // Long enough for the loopback image to arrive first. The check that `hung` is still unset
    // relies on that, so a much shorter limit could make it fail on a slow machine.
    limits.timeout = std::chrono::milliseconds(2000);
    LogoImageCache cache(limits, {});
    ASSERT_TRUE(cache.init(QString::fromStdString(privateDirectory.path().string())));

    std::optional<QString> hung, served;
    cache.fetch(server.address("/hang.png"), [&](const QString& path) { hung = path; });
    cache.fetch(server.address("/logo.png"), [&](const QString& path) { served = path; });
    ASSERT_TRUE(waitFor([&] { return served.has_value(); }, 5000));
    EXPECT_FALSE(served->isEmpty());
    EXPECT_FALSE(hung.has_value()) << "the hanging download ended early or held the other one up";
    // Shows that the request reached the server, so the later timeout is about a missing answer
    // and not a failed connection.
    EXPECT_EQ(server.requests("/hang.png"), 1);

    ASSERT_TRUE(waitFor([&] { return hung.has_value(); }, 10000));
    EXPECT_EQ(*hung, QString());
    EXPECT_TRUE(logged(log, "no answer within 2000 ms"));
}

TEST(LogoImageCache, ACacheThatGoesMidDownloadAnswersItsCallersEmpty) {
    testing::TemporaryFolder privateDirectory("ferlo-logo");
    LogoServer server;
    server.script("/hang.png", "");
    // Declared outside the block because the callbacks write to it while the cache is being
    // destroyed.
    std::vector<QString> answers;
    {
        LogoImageCache cache;
        ASSERT_TRUE(cache.init(QString::fromStdString(privateDirectory.path().string())));
        for (int caller = 0; caller < 2; ++caller)
            cache.fetch(server.address("/hang.png"), [&](const QString& path) { answers.push_back(path); });
        // Leaving the block before the request arrives would not test a download in progress. A
        // count of 1 for two callers also shows they share it.
        ASSERT_TRUE(waitFor([&] { return server.requests("/hang.png") == 1; }, 5000));
    }
    // No event loop runs between the end of the block and this check, so both answers must have
    // been given during destruction itself.
    EXPECT_EQ(answers, std::vector<QString>(2, QString()));
}

TEST(LogoImageCache, InitRemovesWhatWasStoredMoreThanAYearAgo) {
    testing::TemporaryFolder privateDirectory("ferlo-logo");
    const QString root = QString::fromStdString(privateDirectory.path().string());
    auto server = std::make_unique<LogoServer>();
    server->script("/old.png", response("200 OK", "", kPng));
    server->script("/young.png", response("200 OK", "", kPng));
    const QString oldAddress = server->address("/old.png");
    const QString youngAddress = server->address("/young.png");
    // The clock is handed to the cache, so ages follow from these dates and not from the day the
    // test runs.
    const QDateTime start = QDateTime::fromString("2024-03-01T12:00:00Z", Qt::ISODate);
    const auto clockAt = [](QDateTime time) { return [time] { return time; }; };

    QStringList filesOfOne;
    {
        LogoImageCache cache({}, clockAt(start));
        ASSERT_TRUE(cache.init(root));
        ASSERT_FALSE(fetchNow(cache, oldAddress).value_or("").isEmpty());
        // Taken while only one image is stored, which gives the names and number of files per
        // image without assuming there is just one.
        filesOfOne = cacheFiles(cache);
    }
    {
        LogoImageCache cache({}, clockAt(start.addDays(1)));
        ASSERT_TRUE(cache.init(root));
        ASSERT_FALSE(fetchNow(cache, youngAddress).value_or("").isEmpty());
    }
    server.reset();

    // 366 days after the first, exactly 365 after the second.
    LogoImageCache cache({}, clockAt(start.addDays(366)));
    ASSERT_TRUE(cache.init(root));
    EXPECT_EQ(cacheFiles(cache).size(), filesOfOne.size());
    for (const QString& name : filesOfOne) EXPECT_FALSE(cacheFiles(cache).contains(name)) << name.toStdString();
    // Empty rather than nullopt: the stored copy is gone, a new download is tried, and it fails
    // because the server no longer exists.
    EXPECT_EQ(fetchNow(cache, oldAddress), QString());
    EXPECT_EQ(fileBytes(fetchNow(cache, youngAddress).value_or("")), kPng);
}

TEST(LogoImageCache, InitLogoLoaderEngineLogsWhyThereIsNoCache) {
    testing::TemporaryFolder scratch("ferlo-logo");
    // A plain file where a folder is expected, so "logo_cache" can't be created beneath it.
    const std::string notAFolder = (scratch.path() / "plain-file").string();
    QFile plain(QString::fromStdString(notAFolder));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    struct Case {
        std::string privateDirectory;
        std::string loggedPrefix;  // "": nothing logged
    };
    const Case cases[] = {
        {"", "initLogoLoaderEngine: can't find ApplicationPrivateDirectory."},
        {notAFolder, "initLogoLoaderEngine: can't initialize. ERROR: "},
        {scratch.path().string(), ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.privateDirectory);
        testing::CapturedLog log;
        // The rows outlive one loop pass, so they are cleared for the size check below to count
        // this case alone.
        debugRows().clear();
        LogoImageCache cache;
        initLogoLoaderEngine(cache, entry.privateDirectory);
        const auto lines = log.startingWith("initLogoLoaderEngine");
        if (entry.loggedPrefix.empty()) {
            EXPECT_TRUE(cache.isInitialised());
            EXPECT_TRUE(lines.empty());
            // Once only: a second call keeps the first folder.
            EXPECT_TRUE(cache.init(QString::fromStdString(notAFolder)));
            EXPECT_EQ(QDir(cache.folder()),
                      QDir(QString::fromStdString(entry.privateDirectory)).filePath("logo_cache"));
            continue;
        }
        EXPECT_FALSE(cache.isInitialised());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(entry.loggedPrefix, 0), 0u) << lines[0];
        // The prefix ends where the reason begins, so a line no longer than the prefix would carry
        // no reason.
        if (entry.loggedPrefix.ends_with("ERROR: ")) {
            EXPECT_GT(lines[0].size(), entry.loggedPrefix.size()) << "no reason given";
        }
        ASSERT_EQ(debugRows().rows().size(), 1u);
        EXPECT_EQ(debugRows().rows().front(), lines[0]);
        // Without a cache every logo is the packaged one.
        EXPECT_EQ(fetchNow(cache, "http://127.0.0.1:9/logo.png"), QString());
    }
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    // Images and QML without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin when this object is built, so the variable must be set
    // before. The object then lives through all tests, whose sockets and timers depend on its
    // event handling.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
