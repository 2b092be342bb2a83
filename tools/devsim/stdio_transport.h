#pragma once

#include <QSocketNotifier>

#include <functional>
#include <string_view>

namespace ferlo {

// The protocol on standard input and output: the bytes that arrive on the
// input go to `received` as they come, answers are written to the output.
class StdioTransport {
public:
    using Received = std::function<void(std::string_view bytes)>;
    using Ended = std::function<void()>;

    StdioTransport(Received received, Ended inputEnded);

    // Writes every byte; false when the output is gone.
    bool send(std::string_view bytes);
    // Closes the output, so the other end sees the link end.
    void closeOutput();

private:
    void readInput();

    Received received_;
    Ended inputEnded_;
    QSocketNotifier notifier_;
    bool outputOpen_ = true;
};

}  // namespace ferlo
