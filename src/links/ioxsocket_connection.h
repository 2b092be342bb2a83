#pragma once

#include "session/connection.h"

#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

namespace ferlo {

// A device over a TCP stream socket. The connection ID is "ip:port".
//
// Once connected, the socket's end of stream and its errors close the
// connection at once, and with it the exchange in flight: a device that hung
// up is not left to the answer time-out. A device that goes silent with the
// link up still is.
class IoxSocketConnection final : public Connection {
public:
    static constexpr Millis kConnectTimeout = 10000;
    // A write the socket cannot get rid of in this time has failed.
    static constexpr Millis kFlushTimeout = kAnswerTimeout;

    IoxSocketConnection(ConnectionContext context, std::string connectionId, GetNodesSystem getNodesSystem,
                        GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface,
                        Notification onChange = {}, Notification onDisconnect = {}, Notification onConnect = {});
    ~IoxSocketConnection() override;

    void connect(Notification done) override;
    void closeConnection(Notification done) override;

    std::string ip;
    int port = -1;

protected:
    void atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) override;

private:
    struct SocketDeleter {
        void operator()(QTcpSocket* socket) const;
    };
    using SocketPtr = std::unique_ptr<QTcpSocket, SocketDeleter>;

    void connectFailed(const std::string& reason, const Notification& done);
    void linkLost(const QTcpSocket* socket, const std::string& reason);
    void onBytesWritten();
    void finishWrite(bool ok);

    SocketPtr socket_;
    std::unique_ptr<Timer> connectTimer_;
    // The chunk handed to the socket and not yet flushed out of it.
    WriteDone pendingWrite_;
    // Kept between reads: a poll answer of tens of kilobytes arrives many times a
    // second, and a fresh buffer for each costs more than reading it.
    std::vector<char> readBuffer_;
    std::unique_ptr<Timer> flushTimer_;
    // Only the newest connect attempt may finish; older ones were abandoned.
    std::uint64_t attempt_ = 0;
};

}  // namespace ferlo
