/*
 * Lets tests wait in real time for a condition or for the output of a child process. The
 * constructor starts the process without waiting, so a caller learns from the log that it is up.
 * What waitForLog reads stays in log_ between calls, so a later call can match text that an
 * earlier one took in.
 */
#include "qt_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace ferlo::testing {

bool waitFor(const std::function<bool()>& condition, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

DevsimProcess::DevsimProcess(const QString& program, const QStringList& arguments) {
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.start();
}

DevsimProcess::~DevsimProcess() { kill(); }

QString DevsimProcess::waitForLog(const QString& pattern) {
    const QRegularExpression expression(pattern);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 10000) {
        log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        if (const auto match = expression.match(log_); match.hasMatch())
            return match.lastCapturedIndex() >= 1 ? match.captured(1) : match.captured(0);
        // Checked after the match, so output already read from a process that has ended still
        // counts; after that there is no point in waiting out the ten seconds.
        if (process_.state() == QProcess::NotRunning) return {};
        process_.waitForReadyRead(200);
    }
    return {};
}

int DevsimProcess::tcpPort() { return waitForLog("listening on 127\\.0\\.0\\.1:(\\d+)").toInt(); }

void DevsimProcess::kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

}  // namespace ferlo::testing
