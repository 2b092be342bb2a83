/*
 * Keeps one message on show and the rest in waiting_, driven by two one-shot timers that both end
 * in next(). hide_ runs out kShownFor after the last display or repeat, and turn_ fires when a
 * waiting message may take over. next() either displays the front of the queue or, with nothing
 * waiting, clears current_ and reports the change.
 */
#include "ui/rules/notification_queue.h"

#include <algorithm>

namespace ferlo {

NotificationQueue::NotificationQueue(Clock& clock, std::function<void()> changed)
    : clock_(clock), changed_(std::move(changed)) {}

// The timers are made once and restarted: a timer's handle is never
// destroyed from inside its own callback.
void NotificationQueue::startTimer(std::unique_ptr<Timer>& timer, Millis delay) {
    if (timer)
        timer->restart(delay);
    else
        timer = clock_.startSingleShot(delay, [this] { next(); });
}

void NotificationQueue::show(Message message) {
    if (!current_) {
        display(std::move(message));
        return;
    }
    if (message.text == current_->text) {
        startTimer(hide_, kShownFor);
        return;
    }
    const bool waits = std::any_of(waiting_.begin(), waiting_.end(),
                                   [&](const Message& waiting) { return waiting.text == message.text; });
    if (waits) return;
    waiting_.push_back(std::move(message));
    // A message arriving 1500 ms into the current one waits 500 ms more, one arriving after 3000
    // ms waits 0. A running turn_ is left alone, since next() restarts it for whoever still waits.
    if (!turn_ || !turn_->isActive()) startTimer(turn_, std::max<Millis>(0, kShownAtLeast - (clock_.now() - shownAt_)));
}

void NotificationQueue::display(Message message) {
    current_ = std::move(message);
    shownAt_ = clock_.now();
    startTimer(hide_, kShownFor);
    if (changed_) changed_();
}

void NotificationQueue::next() {
    if (waiting_.empty()) {
        if (hide_) hide_->stop();
        current_.reset();
        if (changed_) changed_();
        return;
    }
    auto message = std::move(waiting_.front());
    waiting_.pop_front();
    display(std::move(message));
    if (!waiting_.empty()) startTimer(turn_, kShownAtLeast);
}

}  // namespace ferlo
