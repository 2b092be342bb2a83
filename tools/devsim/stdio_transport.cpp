/*
 * Passes standard input to a callback whenever the event loop reports it readable, and writes
 * answers to standard output, holding the caller until they are out. Once the output has failed or
 * been closed it stays closed, and later sends return false at once.
 */
#include "devsim/stdio_transport.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace ferlo {

StdioTransport::StdioTransport(Received received, Ended inputEnded)
    : received_(std::move(received)),
      inputEnded_(std::move(inputEnded)),
      notifier_(STDIN_FILENO, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { readInput(); });
}

void StdioTransport::readInput() {
    char buffer[64 * 1024];
    // One read per activation is enough: the notifier fires again while bytes remain.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
        received_(std::string_view(buffer, static_cast<std::size_t>(n)));
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // At end of input the descriptor stays readable, so an enabled notifier would fire endlessly
    // and report the end again and again.
    notifier_.setEnabled(false);
    if (inputEnded_) inputEnded_();
}

bool StdioTransport::send(std::string_view bytes) {
    while (outputOpen_ && !bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n > 0) {
            // A write may take only part: if 4 of 10 bytes went out, the loop continues with the
            // other 6.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An output left non-blocking by whoever started us: wait until it drains.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&out, 1, 1000);
        } else {
            outputOpen_ = false;
        }
    }
    return outputOpen_;
}

void StdioTransport::closeOutput() {
    if (!outputOpen_) return;
    outputOpen_ = false;
    ::close(STDOUT_FILENO);
}

}  // namespace ferlo
