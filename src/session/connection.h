#pragma once

#include "base/clock.h"
#include "session/token_hash.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

class CommunicationInterface;
class NodesSystem;
class PasswordStore;

enum class ConnectionCondition { idle, connecting, connected, disconnecting };

// Called with an answer text; failures are always reported with "".
using AnswerCallback = std::function<void(const std::string& text)>;

// One queued request. The callbacks belong to the device that queued it.
struct Message {
    std::string text;  // the command line(s), without the terminating 0
    AnswerCallback onComplete;
    AnswerCallback onFail;
    bool forceAsciiCheck = true;
    // The answer's rows are value messages for the tree. An element
    // transfer's are not: its "chunk" and "size" would overwrite the list's.
    bool answerUpdatesTree = true;
};

// An answer this long is a device gone wrong, not data: the exchange gives up
// instead of growing without bound.
inline constexpr std::size_t kDefaultMaxAnswerSize = std::size_t{64} * 1024 * 1024;

// How an exchange waits. Event-driven: it ends the moment its answer's final 0
// arrives, and the next queued message (other than the poll) goes out at
// once. Ticks: the answer is looked at every 20 ms and a message waits for the
// next connection task; the original cadence, kept to measure the difference.
enum class ExchangeCadence { eventDriven, ticks };

// What a connection takes from the world around it. The clock and the password
// store outlive every connection.
struct ConnectionContext {
    Clock& clock;
    const PasswordStore& passwordStore;
    TokenHashSettings tokenHash{};
    // Bytes of assembled answer text at which an exchange fails.
    std::size_t maxAnswerSize = kDefaultMaxAnswerSize;
    ExchangeCadence cadence = ExchangeCadence::eventDriven;
};

// One link to one device: the outgoing queue, the exchange of one request and
// its answer, the continuous "read root" poll and the secure session. The
// transports derive from it and supply the link itself.
//
// Everything runs on the one event loop; the awaited steps are continuations
// scheduled on the clock. A connection may be destroyed at any time, also from
// inside one of its callbacks: pending continuations then end without calling
// anything.
class Connection {
public:
    using GetNodesSystem = std::function<NodesSystem*()>;
    using GetPhysicalID = std::function<std::string()>;
    using Notification = std::function<void()>;
    // Receives the answer of an exchange, "" when it failed.
    using ExchangeDone = std::function<void(const std::string& answer)>;
    using WriteDone = std::function<void(bool ok)>;

    static constexpr std::size_t kMaxQueuedMessages = 128;
    static constexpr int kDefaultAtomicPacketSize = 1024;
    static constexpr Millis kAnswerCheckInterval = 20;
    static constexpr Millis kAnswerTimeout = 5000;
    // A protected device keeps one challenge for all its clients: a request of
    // another client between an answer and the next request makes that
    // request's token stale, and the device refuses it; the refused request
    // in turn makes the other client's next token stale. So two clients
    // polling one device refuse each other at every request unless one of
    // them keeps quiet. After a refused token the link sends nothing for a
    // while, longer at each refusal (up to the longest wait), and the other
    // client has the session meanwhile: they take turns, never a tight loop.
    static constexpr Millis kRefusedSessionFirstWait = 1000;
    static constexpr Millis kRefusedSessionLongestWait = 30'000;
    // A link new to the session (just connected, or back from a wait) tries a
    // refused token again at once, this many times, until this many of its
    // tokens were taken: its first challenge is older than the wait, and the
    // client it takes the session from refuses its next token with its last
    // request. A link that held the session waits at its first refusal.
    static constexpr int kNewSessionRetries = 2;
    static constexpr int kNewSessionAcceptedTokens = 2;
    // The poll resumes once more whole seconds than this have passed since a
    // screen asked for priority.
    static constexpr std::int64_t kPriorityPauseWholeSeconds = 2;
    // Event-driven, a poll answer is in long before the next task: the poll
    // then waits this many tasks after the last one went out, which keeps the
    // pace the former cadence had (one poll every 40 ms).
    static constexpr int kTasksBetweenPolls = 2;

    Connection(ConnectionContext context, std::string connectionId, GetNodesSystem getNodesSystem,
               GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface, Notification onChange = {},
               Notification onDisconnect = {}, Notification onConnect = {});
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void resetConnection();

    // Queues a request; the outcome arrives through the callbacks. With
    // `replaceIfStartsWith`, queued requests beginning with it are overwritten
    // in place instead (a burst of writes to one node leaves one write).
    // False when the message was dropped: the queue is full.
    bool transmitMessage(std::string text, bool forceAsciiCheck = true, AnswerCallback onComplete = {},
                         AnswerCallback onFail = {}, std::optional<std::string> replaceIfStartsWith = std::nullopt);

    // A message whose answer only its callbacks read (an element transfer's);
    // false when the queue is full.
    bool transmitTransferMessage(std::string text, AnswerCallback onComplete, AnswerCallback onFail);

    // One exchange, bypassing the queue. `done` gets the answer without its
    // token row, or "" on failure. Neither callback is called once the
    // connection has been destroyed.
    void writeAndWaitForResponse(std::string text, AnswerCallback onComplete, AnswerCallback onFail, ExchangeDone done);

    // One step of the sender; the device set runs it every 20 ms. It queues the
    // "read root" poll (at most one per step) and sends the head of the queue
    // when no exchange is in flight.
    void connectionTask();

    // Every chunk of bytes the link receives, one byte per character. An
    // answer that ends here is settled on the loop, after the link's call.
    void onNewReceivedData(std::string_view bytes);
    // The same, for a link that calls it from its own loop handler and touches
    // nothing of its own afterwards: an answer that ends here is settled in
    // this call, saving a trip through the loop for every exchange.
    void onNewReceivedDataLast(std::string_view bytes);

    // The token for the next request: "" unless both a password for the device
    // and a challenge from its last answer are known.
    std::string generateToken() const;

    // The device refused the token of a password it had taken on this link
    // before: the session was lost (to another client, most likely), not the
    // password, and the link tries again after its wait.
    bool sessionRefused() const;
    // While the link waits after a refused token: when it tries again.
    std::optional<Millis> refusedSessionRetryAt() const { return retryAt_; }

    // The transports' half.
    virtual void connect(Notification done) = 0;
    // Safe on a connection that is already closed.
    virtual void closeConnection(Notification done) = 0;
    virtual int getAtomicPacketSize() const { return kDefaultAtomicPacketSize; }

    CommunicationInterface* communicationInterface;  // not owned; interfaces live as long as the process
    std::string connectionId;
    ConnectionCondition connectionState = ConnectionCondition::idle;
    GetNodesSystem getNodesSystem;
    GetPhysicalID getPhysicalID;
    Notification onChange;
    Notification onDisconnect;
    Notification onConnect;

    std::string pendingMessage;  // answer text received so far in this exchange
    int nRx = 0;                 // non-empty chunks received in this exchange
    bool messageIsComplete = true;
    bool busy = false;
    std::deque<Message> messageQueue;
    bool browsed = false;
    bool isSecure = false;
    std::string tokenChallenge;
    std::optional<Millis> priorityRequestedAt;

protected:
    // Writes one chunk of at most getAtomicPacketSize() bytes; `done(true)`
    // once the link took it all, `done(false)` on any failure.
    virtual void atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) = 0;

    Clock& clock() const { return context_.clock; }

    // The interface that made this connection runs on this platform; an
    // exchange over one that does not never starts.
    bool interfaceSupported() const;

    // Expires with the connection: continuations a transport schedules check
    // it before touching the connection.
    std::weak_ptr<const void> lifetimeToken() const { return alive_; }

    // Calls a handler that may destroy this connection; true when the
    // connection is still there afterwards.
    bool callGuarded(const Notification& handler);
    // The link is down, whoever closed it: the connection becomes idle, the
    // exchange in flight ends now as its time-out would end it (onFail(""),
    // then the device hears onChange and onDisconnect, then the exchange's
    // caller gets ""), and queued messages wait for the task to drop them.
    // An answer that was already whole is delivered instead. True when the
    // connection is still there afterwards.
    bool reportClosed();

private:
    struct Exchange;

    bool mayRunQueue() const;
    void sendHeadOfQueue();
    void sendChunks(const std::shared_ptr<Exchange>& exchange);
    bool afterChunkWrite(const std::shared_ptr<Exchange>& exchange, bool ok);
    void awaitAnswer(const std::shared_ptr<Exchange>& exchange);
    void scheduleAnswerCheck(const std::shared_ptr<Exchange>& exchange);
    void settleLater(const std::shared_ptr<Exchange>& exchange);
    // Takes a chunk of the answer; true when it settles the awaited exchange.
    bool receiveAndSeeIfSettled(std::string_view bytes);
    // Ends the exchange when its answer is complete, failed or taken over;
    // true while it is still waiting.
    bool checkAnswer(const std::shared_ptr<Exchange>& exchange);
    void armAnswerDeadline(const std::shared_ptr<Exchange>& exchange);
    bool eventDriven() const { return context_.cadence == ExchangeCadence::eventDriven; }
    void markSettled(const std::shared_ptr<Exchange>& exchange);
    void failExchange(const std::shared_ptr<Exchange>& exchange);
    // The exchange started last, while it has not settled.
    std::shared_ptr<Exchange> exchangeInFlight() const;
    void abandonExchange(const std::shared_ptr<Exchange>& exchange);
    void completeExchange(const std::shared_ptr<Exchange>& exchange);
    bool isCurrent(const Exchange& exchange) const;
    // False when the row is there but cannot be read (the lock state is then unknown).
    bool readTokenRow(std::string& answer);
    // What the answer to a request with a token says about the session: an
    // accepted token ends the waits, a refused one starts one.
    void noteTokenVerdict(const Exchange& exchange);
    // True while the link waits after a refused token. At the end of the wait
    // (or once another password is stored) a poll goes first: its token is
    // older than the wait, and a refused poll costs nothing.
    bool waitingAfterRefusal();
    std::string storedPassword() const;
    void receive(std::string_view bytes);
    void appendToAnswer(std::string_view bytes);
    bool callGuarded(const AnswerCallback& handler, const std::string& text);

    ConnectionContext context_;
    std::shared_ptr<int> alive_;
    // Only the newest exchange may read the answer buffer; an older one still
    // waiting (after a reset, or when a direct exchange started on top of it)
    // gives up instead of taking an answer that is not its own.
    std::uint64_t exchangeSerial_ = 0;
    // Tells the task whether the connection was reset while its exchange ran.
    std::uint64_t resetGeneration_ = 0;
    bool answerOverflow_ = false;
    // Event-driven waiting: the exchange whose answer is awaited, the time the
    // answer last grew, and the time-out that fires after 5 s of silence.
    std::shared_ptr<Exchange> waiting_;
    // The exchange started last, from its first chunk to its end: the one a
    // closing link takes down with it.
    std::weak_ptr<Exchange> inFlight_;
    int tasksSincePoll_ = kTasksBetweenPolls;
    Millis answerGrewAt_ = 0;
    std::unique_ptr<Timer> answerDeadline_;
    // The secure session's refusals: the last password the device took on
    // this link and since when, the password of the last token it refused,
    // the end of the current wait and the length of the next.
    std::optional<std::string> acceptedPassword_;
    std::optional<Millis> acceptedSince_;
    std::optional<std::string> refusedPassword_;
    std::optional<Millis> retryAt_;
    Millis nextWait_ = kRefusedSessionFirstWait;
    // Tokens taken and refusals tried again at once since the link became new to the session.
    int acceptedWhileNew_ = 0;
    int retriesWhileNew_ = 0;
    // The next request goes as soon as the link is free, while its challenge is fresh.
    bool sendAtOnce_ = false;
};

}  // namespace ferlo
