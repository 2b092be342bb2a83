#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace ferlo::testing {

// Runs the Qt event loop until `condition` holds or `limitMs` of real time
// passed; false on the time-out. For tests of real sockets, ptys and processes.
bool waitFor(const std::function<bool()>& condition, int limitMs);

// The built ferlo-devsim as a child process, killed when this goes.
class DevsimProcess {
public:
    DevsimProcess(const QString& program, const QStringList& arguments);
    ~DevsimProcess();
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    // Waits (at most 10 s) for `pattern` on its standard error; the first
    // capture group, or the whole match; "" when it never came.
    QString waitForLog(const QString& pattern);
    // The port of "listening on 127.0.0.1:PORT"; 0 when it never said.
    int tcpPort();
    // Without a chance to clean up, as a pulled cable or a crash.
    void kill();

private:
    QProcess process_;
    QString log_;
};

}  // namespace ferlo::testing
