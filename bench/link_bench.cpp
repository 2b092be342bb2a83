// link_bench: what one exchange costs over the application's real links.
//
// Starts ferlo-devsim twice as child processes, once on loopback TCP and once
// behind a pseudo-terminal (the serial link), and runs through the
// application's own Connection classes, on each link, N sequential
// "read root\sys\_name" exchanges and N writes of root\app\volume (each queued
// by the completion of the one before, as transfers do), once with the
// event-driven exchange and once with the former cadence (20 ms answer checks,
// messages sent only by the 20 ms task). Beside them it measures the link's
// own round trip with a plain socket or port: a request out, its answer's 0
// back, nothing else.
//
//   link_bench [--count N] [--devsim PATH]
//
// Then, on each link, a 64 KiB element goes up and comes back down through the
// item list screen's own operations (chunks of 128 bytes: 512 exchanges and
// a header each way), and a 1 MiB firmware goes to the device in packets of
// 256 bytes (4,096 exchanges); the time per chunk and per packet is printed
// beside the round trip.
//
// Prints a table; no test depends on it.

#include "base/debug_log.h"
#include "links/ioxserial_connection.h"
#include "links/ioxsocket_connection.h"
#include "links/qt_serial_platform.h"
#include "platform/qt_clock.h"
#include "qt_test_support.h"
#include "memory/element_format.h"
#include "memory/fw_update_handler.h"
#include "memory/item_list_transfers.h"
#include "session/connections_set.h"
#include "session/in_memory_link.h"
#include "session/password_store.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"
#include "tree/nodes_system.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace ferlo;

constexpr char kRead[] = "read root\\sys\\_name";
const std::string kBrowse = "root:{\"type\":\"item\"}\r\nroot\\sys:{\"type\":\"item\"}\r\n"
                            "root\\sys\\_name:{\"type\":\"item\",\"value\":\"\"}\r\n";

// Runs the event loop, sleeping while nothing happens, until `done` or the limit.
bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

std::string writeText(int i) {
    return "write root\\app\\volume:{\"value\":" + std::string(i % 2 ? "-12.500000" : "-11.500000") + "}";
}

struct Figures {
    double ticks = 0;        // ms per exchange
    double eventDriven = 0;  // ms per exchange
};

// A connection as the device set keeps one: connected, browsed, its task run
// every 20 ms, priority held so that the poll stays out of the measurement.
class Rig {
public:
    using Make = std::function<std::unique_ptr<Connection>(ConnectionContext, Connection::GetNodesSystem,
                                                           CommunicationInterface*)>;

    Rig(QtClock& clock, ExchangeCadence cadence, const Make& make) : clock_(clock) {
        ConnectionContext context{clock, passwords_};
        context.cadence = cadence;
        connection_ = make(context, [this] { return tree_.get(); }, &interface_);
        connection_->connect({});
    }

    bool ready() {
        if (!runUntil([this] { return connection_->connectionState == ConnectionCondition::connected; }, 10000))
            return false;
        connection_->browsed = true;
        task_ = clock_.startPeriodic(20, [this] { connection_->connectionTask(); });
        return true;
    }

    // Milliseconds per exchange of `count` chained exchanges; none on a failure.
    std::optional<double> run(int count, const std::function<std::string(int)>& text) {
        int completed = 0;
        bool failed = false;
        std::function<void()> next = [&] {
            connection_->priorityRequestedAt = clock_.now();
            connection_->transmitMessage(
                text(completed), true,
                [&](const std::string&) {
                    if (++completed < count) next();
                },
                [&](const std::string&) { failed = true; });
        };
        QElapsedTimer elapsed;
        elapsed.start();
        next();
        if (!runUntil([&] { return completed == count || failed; }, 600000) || failed) return std::nullopt;
        return static_cast<double>(elapsed.nsecsElapsed()) / 1e6 / count;
    }

private:
    QtClock& clock_;
    InMemoryPasswordStore passwords_;
    InMemoryCommunicationInterface interface_;
    std::unique_ptr<NodesSystem> tree_ = std::make_unique<NodesSystem>(kBrowse, "AA:BB:CC:DD:EE:FF", clock_);
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Timer> task_;
};

// The same request and wait with nothing of ours around it.
template <typename Device>
std::optional<double> rawRoundTrip(Device& device, int count) {
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < count; ++i) {
        device.write(kRead, sizeof kRead);  // the 0 included
        QByteArray answer;
        while (!answer.contains('\0')) {
            if (!device.waitForReadyRead(5000)) return std::nullopt;
            answer += device.readAll();
        }
    }
    return static_cast<double>(elapsed.nsecsElapsed()) / 1e6 / count;
}

// A link for the device set that reaches one address with the bench's own
// connection maker.
class BenchInterface final : public CommunicationInterface {
public:
    using Make = std::function<std::unique_ptr<Connection>(ConnectionContext, Connection::GetNodesSystem,
                                                           Connection::GetPhysicalID, CommunicationInterface*,
                                                           Connection::Notification, Connection::Notification,
                                                           Connection::Notification)>;
    BenchInterface(std::string physicalID, Make make) : physicalID_(std::move(physicalID)), make_(std::move(make)) {}

    bool isSupported() const override { return true; }
    std::string getDescription() const override { return "bench"; }
    int getPriority() const override { return 2; }
    void initScanEngine(ScanDevicesList& scanDevices, Done done) override {
        scanDevices.addDevice(GeneralDeviceScanData{"bench", physicalID_, {}}, *this, "bench:1");
        if (done) done();
    }
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string&,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string&,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override {
        return make_(context, std::move(getNodesSystem), std::move(getPhysicalID), this, std::move(onChange),
                     std::move(onDisconnect), std::move(onConnect));
    }

private:
    std::string physicalID_;
    Make make_;
};

struct TransferFigures {
    std::optional<double> upload, download;  // ms per chunk
    std::optional<double> firmware;          // ms per packet
    std::optional<double> firmwareTotal;     // ms
};

// A 64 KiB upload and its download through the item list operations, then a
// 1 MiB firmware update, on a device set whose one link is `make`'s.
TransferFigures transfers(QtClock& clock, const BenchInterface::Make& make, const std::string& downloads) {
    const std::string id = "AA:BB:CC:DD:EE:FF";
    ScanDevicesList scanDevices(clock);
    StorageEngine store("", nullptr);
    store.init();
    BenchInterface link(id, make);
    link.initScanEngine(scanDevices, {});
    ConnectionsSet devices(clock, scanDevices, store);
    devices.addConnection(id);
    TransferFigures figures;
    if (!runUntil([&] { return devices.isBrowsed(id); }, 15000)) return figures;

    const std::string path = "root\\mem\\big";
    auto transfers = ItemListTransfers::create(devices, clock, id, path, {downloads, nullptr});
    std::string element(65536, '\0');
    for (std::size_t i = 0; i < element.size(); ++i) element[i] = static_cast<char>((i * 31) % 251);
    const auto timed = [&](auto&& operation) -> std::optional<double> {
        std::optional<bool> failed;
        QElapsedTimer elapsed;
        elapsed.start();
        operation([&](bool f) { failed = f; });
        if (!runUntil([&] { return failed.has_value(); }, 600000) || *failed) return std::nullopt;
        return static_cast<double>(elapsed.nsecsElapsed()) / 1e6 / 513;  // 512 chunks and the header
    };
    const auto up = timed([&](auto done) { transfers->uploadAtIdx(0, "Bench", toLowerHex(element), done); });
    // The device's list must name the slot before it can be read back.
    runUntil(
        [&] {
            const auto shape = readListShape(devices, id, path);
            return shape.shape && !shape.shape->names.empty() && shape.shape->names[0] == "Bench";
        },
        10000);
    const auto down = timed([&](auto done) { transfers->downloadAtIdx(0, done); });
    QFile saved(QString::fromStdString(downloads + "/Bench.raw"));
    figures.upload = up;
    if (down && saved.open(QIODevice::ReadOnly) && saved.readAll().toStdString() == element) figures.download = down;

    FirmwareUpdates updates(devices);
    std::string firmware(1024 * 1024, '\0');
    for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>((i * 13) % 256);
    std::optional<FWUpdateResult> result;
    QElapsedTimer elapsed;
    elapsed.start();
    updates.getFWUpdateHandler(id)->startFWUpdate(id, "bench.bin", firmware, {},
                                                  [&](FWUpdateResult r) { result = r; });
    if (runUntil([&] { return result.has_value(); }, 600000) && *result == FWUpdateResult::success) {
        figures.firmwareTotal = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
        figures.firmware = *figures.firmwareTotal / 4097;  // 4,096 packets and the start
    }
    return figures;
}

void printRow(const char* link, const char* what, std::optional<double> roundTrip, std::optional<double> ticks,
              std::optional<double> events) {
    const auto ms = [](std::optional<double> x) {
        char text[32];
        if (x) std::snprintf(text, sizeof text, "%.3f", *x);
        else std::snprintf(text, sizeof text, "failed");
        return std::string(text);
    };
    std::string ratio = "-";
    if (ticks && events && *events > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0fx", *ticks / *events);
        ratio = text;
    }
    std::printf("%-7s %-6s %14s %18s %20s %9s\n", link, what, ms(roundTrip).c_str(), ms(ticks).c_str(),
                ms(events).c_str(), ratio.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int count = 500;
    QString devsim = QCoreApplication::applicationDirPath() + "/../bin/ferlo-devsim";
    const auto args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--count" && i + 1 < args.size()) count = std::max(1, args[++i].toInt());
        else if (args[i] == "--devsim" && i + 1 < args.size()) devsim = args[++i];
        else {
            std::fprintf(stderr, "usage: link_bench [--count N] [--devsim PATH]\n");
            return 2;
        }
    }
    setDebugPrintSink([](std::string_view) {});
    QtClock clock;

    // The amp's tree with one more list: 64 KiB elements in chunks of 128 bytes.
    QTemporaryDir folder;
    const QString fixture = folder.filePath("bench.browse");
    {
        QFile amp(QCoreApplication::applicationDirPath() + "/../bin/fixtures/amp.browse");
        QFile out(fixture);
        if (!amp.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "link_bench: can not make the fixture from bin/fixtures/amp.browse\n");
            return 1;
        }
        out.write(amp.readAll());
        out.write("root\\mem\\big:{\"type\":\"list\",\"desc\":\"Bench\",\"item_type\":\"raw\",\"size\":65536,"
                  "\"chunk\":128,\"value\":[\"\"]}\r\n");
    }
    testing::DevsimProcess tcpDevice(devsim, {"--tcp", "127.0.0.1:0", "--fixture", fixture});
    const int port = tcpDevice.tcpPort();
    const std::string ttyPath = folder.filePath("ttyBENCH").toStdString();
    testing::DevsimProcess serialDevice(devsim, {"--serial-link", QString::fromStdString(ttyPath), "--fixture", fixture});
    if (port <= 0 || serialDevice.waitForLog("serial link ").isEmpty()) {
        std::fprintf(stderr, "link_bench: the simulators did not start (%s)\n", qPrintable(devsim));
        return 1;
    }

    const Rig::Make tcp = [port](ConnectionContext context, Connection::GetNodesSystem tree,
                                 CommunicationInterface* interface) -> std::unique_ptr<Connection> {
        return std::make_unique<IoxSocketConnection>(context, "127.0.0.1:" + std::to_string(port), std::move(tree),
                                                     [] { return std::string("AA:BB:CC:DD:EE:FF"); }, interface);
    };
    const auto ports = std::make_shared<QtSerialPortList>(std::vector<std::string>{ttyPath});
    const Rig::Make serial = [&](ConnectionContext context, Connection::GetNodesSystem tree,
                                 CommunicationInterface* interface) -> std::unique_ptr<Connection> {
        return std::make_unique<IoxSerialConnection>(context, ttyPath, ports, std::move(tree),
                                                     [] { return std::string("AA:BB:CC:DD:EE:FF"); }, interface);
    };

    // The plain round trips first, on links of their own.
    std::optional<double> tcpRoundTrip, serialRoundTrip;
    {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
        if (socket.waitForConnected(5000)) {
            socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            tcpRoundTrip = rawRoundTrip(socket, count);
        }
    }
    {
        QSerialPort serialPort(QString::fromStdString(ttyPath));
        serialPort.setBaudRate(SerialPort::kBaudRate);
        if (serialPort.open(QIODevice::ReadWrite)) serialRoundTrip = rawRoundTrip(serialPort, count);
    }

    std::printf("link_bench: %d sequential exchanges of each kind, ferlo-devsim on loopback; ms per exchange\n", count);
    std::printf("%-7s %-6s %14s %18s %20s %9s\n", "link", "what", "round trip", "former cadence", "event-driven",
                "speed-up");
    for (const auto& [name, make, roundTrip] :
         {std::tuple{"tcp", tcp, tcpRoundTrip}, std::tuple{"serial", serial, serialRoundTrip}}) {
        std::optional<double> figures[2][2];  // [read, write][ticks, events]
        int mode = 0;
        for (const auto cadence : {ExchangeCadence::ticks, ExchangeCadence::eventDriven}) {
            Rig rig(clock, cadence, make);
            if (rig.ready()) {
                figures[0][mode] = rig.run(count, [](int) { return std::string(kRead); });
                figures[1][mode] = rig.run(count, writeText);
            }
            ++mode;
        }
        printRow(name, "read", roundTrip, figures[0][0], figures[0][1]);
        printRow(name, "write", roundTrip, figures[1][0], figures[1][1]);
    }

    std::printf("\nA 64 KiB element in chunks of 128 bytes (512 chunks and a header each way), and a 1 MiB\n"
                "firmware in packets of 256 bytes (4,096 packets and the start); ms per chunk or packet\n");
    std::printf("%-7s %14s %14s %14s %14s %14s\n", "link", "round trip", "upload", "download", "firmware",
                "firmware, s");
    const auto makeFor = [&](const Rig::Make& make) {
        return [make](ConnectionContext context, Connection::GetNodesSystem tree, Connection::GetPhysicalID,
                      CommunicationInterface* interface, Connection::Notification onChange,
                      Connection::Notification onDisconnect, Connection::Notification onConnect) {
            auto connection = make(context, std::move(tree), interface);
            connection->onChange = std::move(onChange);
            connection->onDisconnect = std::move(onDisconnect);
            connection->onConnect = std::move(onConnect);
            return connection;
        };
    };
    for (const auto& [name, make, roundTrip] :
         {std::tuple{"tcp", tcp, tcpRoundTrip}, std::tuple{"serial", serial, serialRoundTrip}}) {
        const auto figures = transfers(clock, makeFor(make), folder.path().toStdString());
        const auto ms = [](std::optional<double> x, double scale = 1) {
            char text[32];
            if (x) std::snprintf(text, sizeof text, "%.3f", *x * scale);
            else std::snprintf(text, sizeof text, "failed");
            return std::string(text);
        };
        std::printf("%-7s %14s %14s %14s %14s %14s\n", name, ms(roundTrip).c_str(), ms(figures.upload).c_str(),
                    ms(figures.download).c_str(), ms(figures.firmware).c_str(),
                    ms(figures.firmwareTotal, 0.001).c_str());
    }
    return 0;
}
