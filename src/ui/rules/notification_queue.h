#pragma once

#include "base/clock.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferlo {

// The window's notification bar: one message at a time, shown for 5 s. A
// message that comes while another is shown waits its turn, and the one shown
// stays at least 2 s, so that none is gone before it can be read (a broken
// upload's words, then "Lost connection"). The same words again, shown or
// waiting, are not shown twice; shown, they stay longer.
class NotificationQueue {
public:
    struct Message {
        std::string text;
        std::string icon;
        friend bool operator==(const Message&, const Message&) = default;
    };

    static constexpr Millis kShownFor = 5000;
    static constexpr Millis kShownAtLeast = 2000;

    // `changed` is called whenever the message shown changes or goes.
    NotificationQueue(Clock& clock, std::function<void()> changed);

    void show(Message message);
    // The message shown now; none while the bar is hidden.
    const std::optional<Message>& current() const { return current_; }
    std::size_t waiting() const { return waiting_.size(); }

private:
    void startTimer(std::unique_ptr<Timer>& timer, Millis delay);
    void display(Message message);
    void next();

    Clock& clock_;
    std::function<void()> changed_;
    std::optional<Message> current_;
    std::deque<Message> waiting_;
    Millis shownAt_ = 0;
    std::unique_ptr<Timer> hide_;
    std::unique_ptr<Timer> turn_;
};

}  // namespace ferlo
