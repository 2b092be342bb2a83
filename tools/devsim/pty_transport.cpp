/*
 * Carries the protocol over the master side of a pseudo-terminal. `open` sets up the terminal and
 * the link before it creates the stream and the notifiers. From then on the event loop drives it:
 * readable bytes go to the stream, and its answers pass through `output_`, which holds what the
 * terminal can't take yet.
 */
#include "devsim/pty_transport.h"

#include "base/debug_log.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace ferlo {

PtyTransport::PtyTransport(Clock& clock, DeviceEndpoint& device, StreamKnobs knobs)
    : clock_(clock), device_(device), knobs_(std::move(knobs)) {}

PtyTransport::~PtyTransport() {
    // The notifiers go before the descriptor they watch is closed, and before the stream their
    // callbacks use.
    readNotifier_.reset();
    writeNotifier_.reset();
    stream_.reset();
    // Set only after the symlink was made, so a failed `open` leaves an existing file at that path
    // alone.
    if (!linkPath_.empty()) ::unlink(linkPath_.c_str());
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

bool PtyTransport::open(const std::string& linkPath, std::string& error) {
    const auto fail = [&](const std::string& what) {
        error = what + ": " + std::strerror(errno);
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return fail("posix_openpt");
    if (::grantpt(master_) != 0) return fail("grantpt");
    if (::unlockpt(master_) != 0) return fail("unlockpt");
    const char* name = ::ptsname(master_);
    if (name == nullptr) return fail("ptsname");
    // Copied because `ptsname` returns a static buffer that a later call may overwrite.
    slaveName_ = name;
    slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return fail("open " + slaveName_);
    // Bytes pass as they are: no echo, no line editing, no CR/LF mapping.
    termios settings{};
    if (::tcgetattr(slave_, &settings) != 0) return fail("tcgetattr");
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) return fail("tcsetattr");
    // Both loops below run until the master would block; on a blocking descriptor they would
    // freeze the event loop.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
    // Comes after the raw settings, so a client that finds the link opens a terminal that is
    // ready.
    if (::symlink(slaveName_.c_str(), linkPath.c_str()) != 0) return fail("symlink " + linkPath);
    linkPath_ = linkPath;

    stream_ = std::make_unique<SimulatorStream>(
        clock_, device_, knobs_, [this](std::string_view bytes) { send(bytes); },
        [this] {
            // A serial line has no connection to drop: what is on its way is lost.
            logLine("ferlo-devsim: dropping the serial link");
            output_.clear();
            stream_->restart();
        });
    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, readNotifier_.get(), [this] { readMaster(); });
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // A writable terminal would fire this continuously, so it is on only while output is waiting.
    writeNotifier_->setEnabled(false);
    QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, writeNotifier_.get(),
                     [this] { flushOutput(); });
    return true;
}

void PtyTransport::readMaster() {
    char buffer[4096];
    for (;;) {
        const auto n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            stream_->receive(std::string_view(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Reached when nothing is left to read, but also on other errors; the notifier calls
        // again.
        return;
    }
}

void PtyTransport::send(std::string_view bytes) {
    // Appending first keeps new answers behind older bytes still waiting.
    output_.append(bytes);
    flushOutput();
}

void PtyTransport::flushOutput() {
    while (!output_.empty()) {
        const auto n = ::write(master_, output_.data(), output_.size());
        if (n > 0) {
            // A write may take only part: 60 of 100 bytes leaves 40 for the next round.
            output_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    // The rest goes when the other side has read enough to make room.
    writeNotifier_->setEnabled(!output_.empty());
}

}  // namespace ferlo
