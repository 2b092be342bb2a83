#include "session/connection.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "session/communication_interface.h"
#include "session/log_masking.h"
#include "session/password_store.h"
#include "tree/nodes_system.h"

#include <algorithm>
#include <functional>

namespace ferlo {

namespace {

constexpr std::string_view kPollRequest = "read root";
constexpr std::string_view kTokenRowStart = "token ";
constexpr std::string_view kRowEnd = "\r\n";

}  // namespace

struct Connection::Exchange {
    std::uint64_t serial = 0;
    std::string sentText;  // as sent, token row included; for the logs
    std::string bytes;     // what goes on the wire, the final 0 included
    std::size_t offset = 0;
    AnswerCallback onComplete;
    AnswerCallback onFail;
    ExchangeDone done;
    Millis lastActivity = 0;
    std::size_t sizeAtLastCheck = 0;
    // Set while a chunk write is in progress, so that a link which reports
    // completion before returning does not make the sender recurse per chunk.
    bool writing = false;
    std::optional<bool> writeResult;
    // Completed, failed or abandoned: later checks of it do nothing.
    bool settled = false;
    // The password the request's token was made from; none without a token.
    std::optional<std::string> tokenPassword;
};

Connection::Connection(ConnectionContext context, std::string connectionId, GetNodesSystem getNodesSystem,
                       GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface,
                       Notification onChange, Notification onDisconnect, Notification onConnect)
    : communicationInterface(communicationInterface),
      connectionId(std::move(connectionId)),
      getNodesSystem(std::move(getNodesSystem)),
      getPhysicalID(std::move(getPhysicalID)),
      onChange(std::move(onChange)),
      onDisconnect(std::move(onDisconnect)),
      onConnect(std::move(onConnect)),
      context_(context),
      alive_(std::make_shared<int>(0)) {
    resetConnection();
}

Connection::~Connection() = default;

void Connection::resetConnection() {
    connectionState = ConnectionCondition::idle;
    pendingMessage.clear();
    nRx = 0;
    messageIsComplete = true;
    busy = false;
    messageQueue.clear();
    isSecure = false;
    tokenChallenge.clear();
    // A new link is new to the session. What the device took or refused
    // before, and the length of the next wait, are kept: they describe it.
    retryAt_.reset();
    acceptedWhileNew_ = 0;
    retriesWhileNew_ = 0;
    sendAtOnce_ = false;
    answerOverflow_ = false;
    ++exchangeSerial_;
    ++resetGeneration_;
    // An exchange still waiting for its answer gives up, on the loop, as it
    // would at its next look at the answer.
    if (answerDeadline_) answerDeadline_->stop();
    if (waiting_) settleLater(std::exchange(waiting_, nullptr));
}

bool Connection::callGuarded(const Notification& handler) {
    if (!handler) return true;
    std::weak_ptr<int> alive = alive_;
    // A copy: the handler may destroy the connection, and with it the original.
    auto call = handler;
    call();
    return !alive.expired();
}

bool Connection::reportClosed() {
    connectionState = ConnectionCondition::idle;
    const auto exchange = exchangeInFlight();
    if (!exchange) return callGuarded(onChange) && callGuarded(onDisconnect);

    std::weak_ptr<int> alive = alive_;
    // A device may answer and hang up at once: an answer that is whole counts.
    if (messageIsComplete && !answerOverflow_) {
        completeExchange(exchange);
        return !alive.expired() && callGuarded(onChange) && callGuarded(onDisconnect);
    }
    // Nobody waits for a time-out on a link that is gone: the exchange fails
    // now, in the order its time-out would make.
    markSettled(exchange);
    logLine("Connection (" + connectionId +
            "): the link closed during the exchange. Message: " + maskSecretsForLog(pendingMessage) +
            " - Sent: " + maskSecretsForLog(exchange->sentText) + " - Nrx: " + std::to_string(nRx));
    pendingMessage.clear();
    messageIsComplete = true;
    answerOverflow_ = false;
    if (!callGuarded(exchange->onFail, "") || !callGuarded(onChange) || !callGuarded(onDisconnect)) return false;
    if (exchange->done) exchange->done("");
    return !alive.expired();
}

bool Connection::callGuarded(const AnswerCallback& handler, const std::string& text) {
    if (!handler) return true;
    std::weak_ptr<int> alive = alive_;
    auto call = handler;
    call(text);
    return !alive.expired();
}

bool Connection::transmitMessage(std::string text, bool forceAsciiCheck, AnswerCallback onComplete,
                                 AnswerCallback onFail, std::optional<std::string> replaceIfStartsWith) {
    if (replaceIfStartsWith) {
        bool replaced = false;
        for (auto& queued : messageQueue) {
            if (!startsWith(queued.text, *replaceIfStartsWith)) continue;
            queued = Message{text, onComplete, onFail, forceAsciiCheck};
            replaced = true;
        }
        if (replaced) return true;
    }
    if (messageQueue.size() >= kMaxQueuedMessages) return false;
    messageQueue.push_back(Message{std::move(text), std::move(onComplete), std::move(onFail), forceAsciiCheck});
    return true;
}

bool Connection::mayRunQueue() const {
    NodesSystem* tree = getNodesSystem ? getNodesSystem() : nullptr;
    return connectionState == ConnectionCondition::connected && tree != nullptr && browsed;
}

bool Connection::transmitTransferMessage(std::string text, AnswerCallback onComplete, AnswerCallback onFail) {
    if (messageQueue.size() >= kMaxQueuedMessages) return false;
    Message message{std::move(text), std::move(onComplete), std::move(onFail), true};
    message.answerUpdatesTree = false;
    messageQueue.push_back(std::move(message));
    return true;
}

void Connection::connectionTask() {
    if (!mayRunQueue()) {
        messageQueue.clear();
        return;
    }
    if (waitingAfterRefusal()) return;

    const bool pollQueued =
        std::any_of(messageQueue.begin(), messageQueue.end(), [](const Message& m) { return m.text == kPollRequest; });
    const bool priorityOver =
        !priorityRequestedAt || (clock().now() - *priorityRequestedAt) / 1000 > kPriorityPauseWholeSeconds;
    tasksSincePoll_ = std::min(tasksSincePoll_ + 1, kTasksBetweenPolls);
    const bool pollDue = !eventDriven() || tasksSincePoll_ >= kTasksBetweenPolls;
    if (!pollQueued && priorityOver && pollDue) transmitMessage(std::string(kPollRequest));

    if (messageQueue.empty() || busy) return;
    sendHeadOfQueue();
}

void Connection::sendHeadOfQueue() {
    Message message = std::move(messageQueue.front());
    messageQueue.pop_front();
    busy = true;

    if (message.forceAsciiCheck) {
        auto filtered = toASCIIString(message.text);
        if (filtered != message.text) {
            appDebugPrint("Connection (" + connectionId + "): removed NON-ASCII characters from message.", true, true);
            message.text = std::move(filtered);
        }
    }
    appDebugPrint("Connection (" + connectionId + "): SENDING: " + maskSecretsForLog(message.text), true);

    std::weak_ptr<int> alive = alive_;
    const auto generation = resetGeneration_;
    const bool isPoll = message.text == kPollRequest;
    const bool updatesTree = message.answerUpdatesTree;
    if (isPoll) tasksSincePoll_ = 0;
    // An empty answer is a success too; only the completion callback tells.
    auto answered = std::make_shared<bool>(false);
    AnswerCallback onComplete = [answered, inner = std::move(message.onComplete)](const std::string& answer) {
        *answered = true;
        if (inner) inner(answer);
    };
    writeAndWaitForResponse(std::move(message.text), std::move(onComplete), std::move(message.onFail),
                            [this, alive, generation, answered, isPoll, updatesTree](const std::string& answer) {
                                // After a reset `busy` may already belong to a newer exchange.
                                if (alive.expired() || generation != resetGeneration_) return;
                                busy = false;
                                if (!*answered) return;
                                if (!answer.empty()) {
                                    NodesSystem* current = getNodesSystem ? getNodesSystem() : nullptr;
                                    if (current == nullptr) return;
                                    // Masked when the log is read: most answers never are.
                                    debugRows().append("Connection (" + connectionId + "): RECEIVED:\r\n" + answer,
                                                       maskSecretsForLog);
                                    if (isPoll)
                                        current->interpretPollAnswer(answer);
                                    else if (updatesTree)
                                        current->interpretMessage(answer);
                                    // A listener may have closed or dropped the connection.
                                    if (alive.expired() || generation != resetGeneration_) return;
                                }
                                // The link is free: what waits in the queue goes out now rather
                                // than at the next task. The poll keeps the task's pace, unless
                                // a fresh challenge must be used before another client takes it.
                                const bool atOnce = std::exchange(sendAtOnce_, false);
                                if (!eventDriven() || busy || !mayRunQueue()) return;
                                if (atOnce && messageQueue.empty()) transmitMessage(std::string(kPollRequest));
                                if (!messageQueue.empty() && (atOnce || messageQueue.front().text != kPollRequest))
                                    sendHeadOfQueue();
                            });
}

void Connection::writeAndWaitForResponse(std::string text, AnswerCallback onComplete, AnswerCallback onFail,
                                         ExchangeDone done) {
    const bool supported = interfaceSupported();
    if (!supported || connectionState != ConnectionCondition::connected) {
        if (done) done("");
        return;
    }

    messageIsComplete = false;
    pendingMessage.clear();
    nRx = 0;
    answerOverflow_ = false;
    // A direct exchange may start on top of one that still waits: that one is
    // over and hears so on the loop.
    if (answerDeadline_) answerDeadline_->stop();
    if (waiting_) settleLater(std::exchange(waiting_, nullptr));

    auto exchange = std::make_shared<Exchange>();
    exchange->serial = ++exchangeSerial_;
    inFlight_ = exchange;
    exchange->onComplete = std::move(onComplete);
    exchange->onFail = std::move(onFail);
    exchange->done = std::move(done);

    const auto token = generateToken();
    if (!token.empty()) {
        text = std::string(kTokenRowStart) + token + std::string(kRowEnd) + text;
        exchange->tokenPassword = storedPassword();
    }
    // The 0 ends a message on the wire; one inside the text would cut it short.
    const auto zeros = std::erase(text, '\0');
    for (std::size_t i = 0; i < zeros; ++i)
        logLine("Connection - ERROR in writeAndWaitForResponse - original message contains zeros!.");
    exchange->bytes = utf8ToLatin1(text);
    // The log shows what really went out: characters the wire cannot carry are gone.
    exchange->sentText = latin1ToUtf8(exchange->bytes);
    exchange->bytes.push_back('\0');
    exchange->lastActivity = clock().now();
    answerGrewAt_ = exchange->lastActivity;

    sendChunks(exchange);
}

void Connection::sendChunks(const std::shared_ptr<Exchange>& exchange) {
    std::weak_ptr<int> alive = alive_;
    while (true) {
        // The link closed under it and failed it already.
        if (exchange->settled) return;
        if (!isCurrent(*exchange)) {
            abandonExchange(exchange);
            return;
        }
        if (exchange->offset >= exchange->bytes.size()) {
            awaitAnswer(exchange);
            return;
        }
        const auto packetSize = static_cast<std::size_t>(std::max(1, getAtomicPacketSize()));
        auto chunk = exchange->bytes.substr(exchange->offset, packetSize);
        exchange->offset += chunk.size();

        exchange->writing = true;
        exchange->writeResult.reset();
        atomicWriteAndWaitForResponse(std::move(chunk), [this, alive, exchange](bool ok) {
            if (alive.expired()) return;
            if (exchange->writing) {
                exchange->writeResult = ok;
                return;
            }
            if (afterChunkWrite(exchange, ok)) sendChunks(exchange);
        });
        if (alive.expired()) return;
        exchange->writing = false;
        if (!exchange->writeResult) return;  // the link completes later and calls back
        if (!afterChunkWrite(exchange, *exchange->writeResult)) return;
    }
}

bool Connection::afterChunkWrite(const std::shared_ptr<Exchange>& exchange, bool ok) {
    if (exchange->settled) return false;
    if (!isCurrent(*exchange)) {
        abandonExchange(exchange);
        return false;
    }
    if (!ok) {
        logLine("Connection - writeAndWaitForResponse - atomicWrite ERROR.");
        if (!callGuarded(exchange->onFail, "")) return false;
        failExchange(exchange);
        return false;
    }
    exchange->lastActivity = clock().now();
    return true;
}

void Connection::awaitAnswer(const std::shared_ptr<Exchange>& exchange) {
    exchange->sizeAtLastCheck = pendingMessage.size();
    if (!eventDriven()) {
        scheduleAnswerCheck(exchange);
        return;
    }
    waiting_ = exchange;
    // The answer may have ended (or overflowed) while the request was still going out.
    if (messageIsComplete || answerOverflow_) {
        settleLater(exchange);
        return;
    }
    armAnswerDeadline(exchange);
}

void Connection::scheduleAnswerCheck(const std::shared_ptr<Exchange>& exchange) {
    std::weak_ptr<int> alive = alive_;
    clock().callLater(kAnswerCheckInterval, [this, alive, exchange] {
        if (alive.expired()) return;
        if (checkAnswer(exchange)) scheduleAnswerCheck(exchange);
    });
}

void Connection::settleLater(const std::shared_ptr<Exchange>& exchange) {
    // Never from inside the link's receive or write call: the callbacks may
    // start the next exchange or drop the connection.
    std::weak_ptr<int> alive = alive_;
    clock().callLater(0, [this, alive, exchange] {
        if (alive.expired()) return;
        if (checkAnswer(exchange)) armAnswerDeadline(exchange);
    });
}

void Connection::armAnswerDeadline(const std::shared_ptr<Exchange>& exchange) {
    const Millis lastActivity = std::max(exchange->lastActivity, answerGrewAt_);
    const Millis delay = std::max<Millis>(lastActivity + kAnswerTimeout - clock().now(), 0);
    // One timer for the connection's life, moved at every exchange: making one
    // per exchange would cost more than the exchange itself on a fast link.
    if (answerDeadline_) {
        answerDeadline_->restart(delay);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    answerDeadline_ = clock().startSingleShot(delay, [this, alive] {
        if (alive.expired()) return;
        if (auto waiting = waiting_; waiting && checkAnswer(waiting)) armAnswerDeadline(waiting);
    });
}

bool Connection::checkAnswer(const std::shared_ptr<Exchange>& exchange) {
    if (exchange->settled) return false;
    if (!isCurrent(*exchange)) {
        abandonExchange(exchange);
        return false;
    }
    if (answerOverflow_) {
        failExchange(exchange);
        return false;
    }
    if (messageIsComplete) {
        completeExchange(exchange);
        return false;
    }
    const Millis now = clock().now();
    if (eventDriven()) {
        if (now - std::max(exchange->lastActivity, answerGrewAt_) < kAnswerTimeout) return true;
    } else if (pendingMessage.size() != exchange->sizeAtLastCheck) {
        exchange->sizeAtLastCheck = pendingMessage.size();
        exchange->lastActivity = now;
        return true;
    } else if (now - exchange->lastActivity < kAnswerTimeout) {
        return true;
    }
    failExchange(exchange);
    return false;
}

void Connection::markSettled(const std::shared_ptr<Exchange>& exchange) {
    exchange->settled = true;
    if (waiting_ == exchange) {
        waiting_.reset();
        if (answerDeadline_) answerDeadline_->stop();
    }
}

void Connection::failExchange(const std::shared_ptr<Exchange>& exchange) {
    markSettled(exchange);
    logLine("Connection: Timeout in receiving message. Message: " + maskSecretsForLog(pendingMessage) +
            " - Sent: " + maskSecretsForLog(exchange->sentText) + " - Nrx: " + std::to_string(nRx));
    pendingMessage.clear();
    messageIsComplete = true;
    answerOverflow_ = false;
    if (!callGuarded(exchange->onFail, "")) return;
    std::weak_ptr<int> alive = alive_;
    closeConnection({});
    if (alive.expired()) return;
    if (exchange->done) exchange->done("");
}

void Connection::abandonExchange(const std::shared_ptr<Exchange>& exchange) {
    markSettled(exchange);
    logLine("Connection (" + connectionId + "): ERROR - exchange dropped, a newer one took over the link. Sent: " +
            maskSecretsForLog(exchange->sentText));
    if (!callGuarded(exchange->onFail, "")) return;
    if (exchange->done) exchange->done("");
}

void Connection::completeExchange(const std::shared_ptr<Exchange>& exchange) {
    markSettled(exchange);
    std::string answer = pendingMessage;
    const bool wasSecure = isSecure;
    const bool wasLocked = !tokenChallenge.empty();
    const bool lockTold = readTokenRow(answer);
    if (lockTold) noteTokenVerdict(*exchange);
    // A lock set or removed shows too (the information panel's security row);
    // a token row that cannot be read tells nothing about the lock.
    const bool lockChanged = lockTold && !tokenChallenge.empty() != wasLocked;
    if ((isSecure != wasSecure || lockChanged) && !callGuarded(onChange)) return;
    if (!callGuarded(exchange->onComplete, answer)) return;
    if (exchange->done) exchange->done(answer);
}

bool Connection::isCurrent(const Exchange& exchange) const { return exchange.serial == exchangeSerial_; }

std::shared_ptr<Connection::Exchange> Connection::exchangeInFlight() const {
    auto exchange = inFlight_.lock();
    if (!exchange || exchange->settled || !isCurrent(*exchange)) return nullptr;
    return exchange;
}

bool Connection::readTokenRow(std::string& answer) {
    if (!startsWith(answer, kTokenRowStart)) {
        // A device without a password answers without a token row.
        isSecure = true;
        tokenChallenge.clear();
        return true;
    }
    const auto rowEnd = answer.find(kRowEnd);
    const std::string row = answer.substr(0, rowEnd);
    answer.erase(0, rowEnd == std::string::npos ? answer.size() : rowEnd + kRowEnd.size());

    const auto words = splitString(row, " ");
    if (words.size() == 3 && utf8CodePoints(words[1]).size() == 16) {
        isSecure = toUpper(words[2]) == "Y";
        tokenChallenge = words[1];
        return true;
    }
    logLine("Connection: syntax error in token row: " + row);
    isSecure = false;
    tokenChallenge.clear();
    return false;
}

std::string Connection::storedPassword() const {
    return context_.passwordStore.getPassword(getPhysicalID ? getPhysicalID() : std::string());
}

std::string Connection::generateToken() const {
    if (tokenChallenge.empty()) return "";
    return tokenFor(storedPassword(), tokenChallenge, context_.tokenHash);
}

bool Connection::sessionRefused() const {
    return !isSecure && refusedPassword_ && acceptedPassword_ == refusedPassword_;
}

void Connection::noteTokenVerdict(const Exchange& exchange) {
    if (!exchange.tokenPassword) return;  // no token, nothing refused
    const Millis now = clock().now();
    if (isSecure) {
        acceptedPassword_ = exchange.tokenPassword;
        refusedPassword_.reset();
        if (!acceptedSince_) acceptedSince_ = now;
        ++acceptedWhileNew_;
        return;
    }
    // A session that held for the longest wait was not lost in a quarrel: start short again.
    if (acceptedSince_ && now - *acceptedSince_ >= kRefusedSessionLongestWait) nextWait_ = kRefusedSessionFirstWait;
    acceptedSince_.reset();
    refusedPassword_ = exchange.tokenPassword;
    if (acceptedWhileNew_ < kNewSessionAcceptedTokens && retriesWhileNew_ < kNewSessionRetries) {
        ++retriesWhileNew_;
        sendAtOnce_ = true;
        tasksSincePoll_ = kTasksBetweenPolls;
        return;
    }
    // Up to half the wait less, by the refusal's challenge: the device draws
    // a new one for every answer, so two clients that refused each other
    // come back at different times and one of them gets the session.
    const auto share = static_cast<Millis>(std::hash<std::string>{}(tokenChallenge) % 500);
    const Millis wait = nextWait_ - nextWait_ * share / 1000;
    retryAt_ = now + wait;
    logLine("Connection (" + connectionId + "): the device refused the session token; trying again in " +
            std::to_string(wait) + " ms");
    nextWait_ = std::min(nextWait_ * 2, kRefusedSessionLongestWait);
    acceptedWhileNew_ = 0;
    retriesWhileNew_ = 0;
}

bool Connection::waitingAfterRefusal() {
    if (!retryAt_) return false;
    const bool otherPassword = storedPassword() != refusedPassword_;
    if (!otherPassword && clock().now() < *retryAt_) return true;
    retryAt_.reset();
    if (otherPassword) nextWait_ = kRefusedSessionFirstWait;
    // What the user asked for waits behind the poll: its token would be the stale one.
    std::erase_if(messageQueue, [](const Message& m) { return m.text == kPollRequest; });
    messageQueue.push_front(Message{std::string(kPollRequest), {}, {}, true, true});
    tasksSincePoll_ = kTasksBetweenPolls;
    return false;
}

void Connection::appendToAnswer(std::string_view bytes) {
    if (bytes.empty() || answerOverflow_) return;
    const auto limit = context_.maxAnswerSize;
    // Bytes from 128 up take two in UTF-8; no need to count them when the
    // chunk is too long anyway.
    std::size_t wide = 0;
    if (pendingMessage.size() + bytes.size() <= limit && !isAscii(bytes))
        wide = static_cast<std::size_t>(
            std::count_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    if (pendingMessage.size() + bytes.size() + wide > limit) {
        // Give the memory back now; the exchange fails at its next check.
        answerOverflow_ = true;
        logLine("Connection (" + connectionId + "): ERROR - answer longer than " + std::to_string(limit) +
                " bytes, giving it up.");
        std::string().swap(pendingMessage);
        return;
    }
    // Answers are mostly plain ASCII (browse responses, uploads in hexadecimal):
    // copy those bytes as they are.
    if (wide == 0) {
        pendingMessage.append(bytes);
    } else {
        pendingMessage.reserve(pendingMessage.size() + bytes.size() + wide);
        appendLatin1AsUtf8(pendingMessage, bytes);
    }
}

bool Connection::interfaceSupported() const {
    return communicationInterface != nullptr && communicationInterface->isSupported();
}

bool Connection::receiveAndSeeIfSettled(std::string_view bytes) {
    if (bytes.empty()) return false;
    ++nRx;
    const bool wasComplete = messageIsComplete;
    const bool overflowed = answerOverflow_;
    receive(bytes);
    if (!wasComplete) answerGrewAt_ = clock().now();
    return waiting_ && ((!wasComplete && messageIsComplete) || (!overflowed && answerOverflow_));
}

void Connection::onNewReceivedData(std::string_view bytes) {
    // The awaited answer has ended (or grown beyond its limit): settle now
    // rather than at a later look.
    if (receiveAndSeeIfSettled(bytes)) settleLater(waiting_);
}

void Connection::onNewReceivedDataLast(std::string_view bytes) {
    if (!receiveAndSeeIfSettled(bytes)) return;
    const auto exchange = waiting_;
    if (checkAnswer(exchange)) armAnswerDeadline(exchange);
}

void Connection::receive(std::string_view bytes) {
    if (bytes.find('\0') == std::string_view::npos) {
        // Outside an exchange nobody is waiting for these.
        if (!messageIsComplete) appendToAnswer(bytes);
        return;
    }

    // Runs between the 0 bytes: appended while an answer is open, dropped once
    // it has ended.
    bool dropped = false;
    std::size_t runStart = 0;
    while (true) {
        const auto zero = bytes.find('\0', runStart);
        const auto run =
            bytes.substr(runStart, zero == std::string_view::npos ? std::string_view::npos : zero - runStart);
        if (!run.empty()) {
            if (messageIsComplete) {
                dropped = true;
            } else {
                appendToAnswer(run);
            }
        }
        if (zero == std::string_view::npos) break;
        messageIsComplete = true;
        runStart = zero + 1;
    }
    if (dropped)
        logLine("Connection (" + connectionId +
                ") - onNewReceivedData: received something when messageIsComplete - 1. " +
                maskSecretsForLog(pendingMessage));
}

}  // namespace ferlo
