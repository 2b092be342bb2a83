// ferlo-ui-timings: how long the window takes to lay out a device's view and
// how smoothly a slider follows a drag, on this machine's display (Xvfb with
// Mesa here). Prints figures; for issue notes and performance checks, not a test.
//
//   layout:  a simulated device whose folder holds 200 float controls; from
//            the moment its tree is built to the first frame that shows all 200.
//   drag:    a float slider dragged back and forth for two seconds, a mouse
//            move every 8 ms; the intervals between the frames drawn meanwhile,
//            what each frame cost, and the writes sent (one queued write per
//            node at most).
//   memory:  the resident memory of a fresh process showing the amp, and one
//            showing a device of about 1,000 nodes (90 open sections of ten
//            controls), once the view has settled;
//   scroll:  that long view scrolled from top to bottom, 48 px every 16 ms:
//            the intervals between the frames drawn meanwhile;
//   idle:    the main thread's share of a core over 20 s with the amp shown
//            and idle (only the meters and the poll move), and the whole
//            process's (which adds the render thread's drawing).
//
// The memory figures come from child processes of this program
// (`ferlo-ui-timings --shown FIXTURE [SIMULATOR OPTIONS]`), so that one view's
// memory does not count in the other's.

#include "session/application_core.h"
#include "ui/graphics_setup.h"
#include "session/connections_set.h"
#include "ui_world.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(FerloPlugin)

namespace {

using ferlo::testing::UiWorld;
using ferlo::testing::waitFor;

// A device with one folder of 200 floats, identifier and name as the probes expect.
QByteArray twoHundredControls() {
    QByteArray rows;
    rows += "root:{\"type\":\"item\",\"desc\":\"Bench\"}\r\n";
    rows += "root\\sys:{\"type\":\"item\",\"desc\":\"System\"}\r\n";
    rows += "root\\sys\\_name:{\"type\":\"item\",\"desc\":\"Name\",\"value\":\"Bench 200\"}\r\n";
    rows += "root\\sys\\_id:{\"type\":\"item\",\"desc\":\"Id\",\"value\":\"0123456789ABCDEF0A0B0C0D0E0F\"}\r\n";
    rows += "root\\app:{\"type\":\"item\",\"desc\":\"App\"}\r\n";
    for (int i = 0; i < 200; ++i) {
        rows += QStringLiteral(
                    "root\\app\\p%1:{\"type\":\"float\",\"desc\":\"Parameter %1\",\"value\":%2,\"def\":0.0,"
                    "\"min\":0.0,\"max\":10.0,\"unit\":\"dB\",\"dec\":1}\r\n")
                    .arg(i)
                    .arg(i % 10)
                    .toUtf8();
    }
    return rows;
}

int countControls(QQuickItem* from) {
    int count = from->objectName().startsWith("control_") ? 1 : 0;
    for (auto* child : from->childItems()) count += countControls(child);
    return count;
}

// Marquees whose text is wider than their strip scroll for as long as they are
// shown, and the window draws every frame meanwhile.
int runningMarquees(QQuickItem* from) {
    int count = QString::fromLatin1(from->metaObject()->className()).startsWith("ConditionalMarquee") &&
                        from->isVisible() && from->property("overflow").toDouble() > 0
                    ? 1
                    : 0;
    for (auto* child : from->childItems()) count += runningMarquees(child);
    return count;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

bool layoutTiming() {
    QTemporaryDir folder;
    QFile fixture(folder.filePath("bench200.browse"));
    if (!fixture.open(QIODevice::WriteOnly)) return false;
    fixture.write(twoHundredControls());
    fixture.close();

    UiWorld world;
    world.resize(1280, 800);
    const auto id = world.addSimulator(fixture.fileName());
    if (id.empty()) {
        std::fprintf(stderr, "ferlo-ui-timings: the simulator did not start (check the fixture's identifier)\n");
        return false;
    }
    int frames = 0;
    QObject::connect(world.window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    world.core().connectionSupervisor().requestConnection(id);
    if (!waitFor([&] { return world.core().connectionSet().isBrowsed(id); }, 20000)) return false;
    QElapsedTimer elapsed;
    elapsed.start();
    if (!waitFor([&] { return countControls(world.window()->contentItem()) == 200; }, 20000)) {
        std::fprintf(stderr, "ferlo-ui-timings: the 200 controls never all appeared\n");
        return false;
    }
    const qint64 built = elapsed.elapsed();
    const int framesBefore = frames;
    waitFor([&] { return frames > framesBefore; }, 5000);
    std::printf("layout: 200 float controls built %lld ms and drawn %lld ms after the browse\n",
                static_cast<long long>(built), static_cast<long long>(elapsed.elapsed()));
    return true;
}

bool dragTiming() {
    UiWorld world;
    world.resize(1280, 800);
    const auto id = world.addSimulator("amp");
    if (id.empty()) return false;
    world.core().connectionSupervisor().requestConnection(id);
    if (!waitFor([&] { return world.core().connectionSet().isBrowsed(id); }, 20000)) return false;
    QQuickItem* control = nullptr;
    waitFor([&] { return (control = world.item("control_root\\app\\volume")) != nullptr; }, 10000);
    QQuickItem* slider = control ? control->findChild<QQuickItem*>("floatSlider") : nullptr;
    if (!slider) {
        std::fprintf(stderr, "ferlo-ui-timings: no slider found\n");
        return false;
    }
    world.settle(600);
    const QPointF left = slider->mapToScene(QPointF(slider->width() * 0.1, slider->height() / 2));
    const QPointF right = slider->mapToScene(QPointF(slider->width() * 0.9, slider->height() / 2));
    const QPointF start =
        slider->mapToScene(QPointF(slider->width() * slider->property("position").toDouble(), slider->height() / 2));
    // Frame intervals show the rate reached; frame costs (from the start of a
    // frame's synchronisation to its swap) show how much of 16.7 ms a frame needs.
    std::vector<double> intervals;
    std::vector<double> costs;
    QElapsedTimer sinceFrame;
    QElapsedTimer frameCost;
    bool first = true;
    // On a threaded render loop these run on the render thread: they are
    // disconnected before the figures are read.
    const auto syncing = QObject::connect(
        world.window(), &QQuickWindow::beforeSynchronizing, world.window(), [&] { frameCost.restart(); },
        Qt::DirectConnection);
    const auto swapped = QObject::connect(
        world.window(), &QQuickWindow::frameSwapped, world.window(),
        [&] {
            if (frameCost.isValid()) costs.push_back(static_cast<double>(frameCost.nsecsElapsed()) / 1e6);
            if (!first) intervals.push_back(static_cast<double>(sinceFrame.nsecsElapsed()) / 1e6);
            first = false;
            sinceFrame.restart();
        },
        Qt::DirectConnection);
    const auto sentBefore = world.core().debugRows().rows().size();
    QTest::mousePress(world.window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    QElapsedTimer drag;
    drag.start();
    int moves = 0;
    while (drag.elapsed() < 2000) {
        const double phase = static_cast<double>(drag.elapsed() % 1000) / 1000.0;
        const double t = phase < 0.5 ? phase * 2 : 2 - phase * 2;
        QTest::mouseMove(world.window(), (left + (right - left) * t).toPoint());
        ++moves;
        QTest::qWait(8);  // faster than the display, so input never sets the pace
    }
    QTest::mouseRelease(world.window(), Qt::LeftButton, Qt::NoModifier, right.toPoint());
    world.settle(300);
    QObject::disconnect(syncing);
    QObject::disconnect(swapped);
    world.settle(50);
    int writes = 0;
    const auto& rows = world.core().debugRows().rows();
    for (std::size_t i = rows.size() > sentBefore ? sentBefore : 0; i < rows.size(); ++i) {
        if (rows[i].find("SENDING: write root\\app\\volume") != std::string::npos) ++writes;
    }
    const double median = percentile(intervals, 0.5);
    std::printf(
        "drag: %d mouse moves in 2 s, %zu frames; frame interval median %.1f ms (%.0f fps), "
        "95th percentile %.1f ms, worst %.1f ms; frame cost median %.1f ms, 95th percentile %.1f ms; "
        "%d writes of the node sent\n",
        moves, intervals.size() + 1, median, median > 0 ? 1000.0 / median : 0.0, percentile(intervals, 0.95),
        percentile(intervals, 1.0), percentile(costs, 0.5), percentile(costs, 0.95), writes);
    return true;
}

long residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop the way the application's own does: blocking until
// something is due. (QTest::qWait polls every 10 ms, which would count its own
// hundred wake-ups a second against the window.)
void runEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Connects FIXTURE, waits until its view has settled, and prints the process's
// resident memory; for the long device also scrolls it; for the amp also
// measures the idle main thread.
bool shownFigures(const QString& fixture, const QStringList& simulatorOptions) {
    UiWorld world;
    world.resize(1280, 800);
    const auto id = world.connectSimulator(fixture, {}, simulatorOptions);
    if (id.empty()) {
        std::fprintf(stderr, "ferlo-ui-timings: %s did not connect\n", qPrintable(fixture));
        return false;
    }
    if (!waitFor([&] { return countControls(world.window()->contentItem()) > 0; }, 20000)) return false;
    world.settle(3000);
    std::printf("memory: %s shown, %d controls made: %ld MB resident\n", qPrintable(fixture),
                countControls(world.window()->contentItem()), residentMegabytes());

    if (fixture == QLatin1String("amp")) {
        int frames = 0;
        const auto counted =
            QObject::connect(world.window(), &QQuickWindow::frameSwapped, world.window(), [&] { ++frames; },
                             Qt::DirectConnection);
        const double before = cpuSeconds(RUSAGE_THREAD);
        const double processBefore = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(20000);
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        const double share = (cpuSeconds(RUSAGE_THREAD) - before) / seconds;
        const double processShare = (cpuSeconds(RUSAGE_SELF) - processBefore) / seconds;
        QObject::disconnect(counted);
        std::printf(
            "idle: the main thread used %.2f %% of a core over %.0f s with the amp shown (the whole process %.2f %%, "
            "drawing included); %d frames drawn, %d scrolling marquees\n",
            share * 100.0, seconds, processShare * 100.0, frames,
            runningMarquees(world.window()->contentItem()));
        return true;
    }

    auto* view = qobject_cast<QQuickItem*>(world.item("folderView"));
    if (!view) return false;
    std::vector<double> intervals;
    QElapsedTimer sinceFrame;
    bool first = true;
    const auto swapped = QObject::connect(
        world.window(), &QQuickWindow::frameSwapped, world.window(),
        [&] {
            if (!first) intervals.push_back(static_cast<double>(sinceFrame.nsecsElapsed()) / 1e6);
            first = false;
            sinceFrame.restart();
        },
        Qt::DirectConnection);
    QElapsedTimer scrolling;
    scrolling.start();
    // Down to the end, which moves as sections are made on the way.
    while (scrolling.elapsed() < 120000) {
        const double y = view->property("contentY").toDouble();
        const double end = view->property("contentHeight").toDouble() - view->height();
        if (y >= end) break;
        view->setProperty("contentY", std::min(y + 48.0, end));
        QTest::qWait(16);
    }
    world.settle(300);
    QObject::disconnect(swapped);
    std::printf(
        "scroll: top to bottom in %.1f s, %zu frames; frame interval median %.1f ms, 95th percentile "
        "%.1f ms, worst %.1f ms; %d controls made; %ld MB resident\n",
        static_cast<double>(scrolling.elapsed()) / 1000.0, intervals.size() + 1, percentile(intervals, 0.5),
        percentile(intervals, 0.95), percentile(intervals, 1.0), countControls(world.window()->contentItem()),
        residentMegabytes());
    return true;
}

// Runs this program again for one view's figures and passes its lines on.
bool inChildProcess(const QString& fixture) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--shown"), fixture});
    if (!child.waitForFinished(300000)) return false;
    std::fputs(child.readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const auto graphics = ferlo::setUpGraphics();  // as the program draws on this machine
    QGuiApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the children's lines come in between
    const QStringList arguments = QCoreApplication::arguments();
    // --shown FIXTURE [SIMULATOR OPTIONS...], e.g. --shown amp --live-interval 3600000 for still meters.
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--shown"))
        return shownFigures(arguments[2], arguments.mid(3)) ? 0 : 1;
    std::printf("drawing: %s\n", graphics.softwareSceneGraph ? "Qt Quick's software renderer (no GPU found)"
                                                              : "Qt Quick's default (OpenGL or the platform's API)");
    const bool ok = layoutTiming() && dragTiming() && inChildProcess(QStringLiteral("amp")) &&
                    inChildProcess(QStringLiteral("sections:90"));
    return ok ? 0 : 1;
}
