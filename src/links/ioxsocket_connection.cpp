#include "links/ioxsocket_connection.h"

#include "base/debug_log.h"
#include "links/device_identifier.h"

#include <QTcpSocket>

#include <algorithm>

namespace ferlo {

void IoxSocketConnection::SocketDeleter::operator()(QTcpSocket* socket) const {
    // The handlers capture the connection, which may be going away; and the
    // socket may be deleting itself from inside one of its own signals.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

IoxSocketConnection::IoxSocketConnection(ConnectionContext context, std::string connectionIdText,
                                         GetNodesSystem getNodesSystem, GetPhysicalID getPhysicalID,
                                         CommunicationInterface* communicationInterface, Notification onChange,
                                         Notification onDisconnect, Notification onConnect)
    : Connection(context, std::move(connectionIdText), std::move(getNodesSystem), std::move(getPhysicalID),
                 communicationInterface, std::move(onChange), std::move(onDisconnect), std::move(onConnect)) {
    if (const auto parts = splitHostAndPort(connectionId)) {
        ip = parts->host;
        port = parts->port;
        logLine("IoxSocketConnection: created connection with IP: " + ip + ", and port: " + std::to_string(port));
    } else if (const auto colon = connectionId.find(':');
               colon != std::string::npos && connectionId.find(':', colon + 1) == std::string::npos) {
        // A port that is no number: the address is kept for the logs, and
        // connect() closes at once.
        ip = connectionId.substr(0, colon);
    }
}

IoxSocketConnection::~IoxSocketConnection() = default;

void IoxSocketConnection::connect(Notification done) {
    if (ip.empty() || port < 0) {
        closeConnection(std::move(done));
        return;
    }
    socket_.reset();
    connectTimer_.reset();
    const auto attempt = ++attempt_;
    connectionState = ConnectionCondition::connecting;
    if (!callGuarded(onChange)) return;

    socket_.reset(new QTcpSocket);
    QTcpSocket* socket = socket_.get();
    auto alive = lifetimeToken();
    auto sharedDone = std::make_shared<Notification>(std::move(done));

    QObject::connect(socket, &QTcpSocket::connected, socket, [this, alive, attempt, sharedDone] {
        if (alive.expired() || attempt != attempt_ || connectionState != ConnectionCondition::connecting) return;
        connectTimer_.reset();
        // Requests are short and wait for their answers: no reason to hold them back.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(socket_.get(), &QTcpSocket::readyRead, socket_.get(), [this, alive, socket = socket_.get()] {
            if (alive.expired() || socket != socket_.get()) return;
            // Unbuffered, the end of the stream shows only to a read: one that
            // finds nothing to read finds it, and the socket says nothing more.
            const auto available = std::max<qint64>(socket->bytesAvailable(), 1);
            readBuffer_.resize(static_cast<std::size_t>(available));
            const auto got = socket->read(readBuffer_.data(), available);
            if (got < 0) {
                linkLost(socket, socket->errorString().toStdString());
                return;
            }
            if (got == 0) return;
            // Nothing of the socket's is touched after this call.
            onNewReceivedDataLast(std::string_view(readBuffer_.data(), static_cast<std::size_t>(got)));
        });
        QObject::connect(socket_.get(), &QTcpSocket::bytesWritten, socket_.get(), [this, alive] {
            if (!alive.expired()) onBytesWritten();
        });
        QObject::connect(socket_.get(), &QTcpSocket::disconnected, socket_.get(),
                         [this, alive, socket = socket_.get()] {
                             if (!alive.expired()) linkLost(socket, "the device closed the link");
                         });
        QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, socket_.get(),
                         [this, alive, socket = socket_.get()] {
                             if (!alive.expired()) linkLost(socket, socket->errorString().toStdString());
                         });
        connectionState = ConnectionCondition::connected;
        if (!callGuarded(onChange) || !callGuarded(onConnect)) return;
        if (*sharedDone) (*sharedDone)();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this, alive, attempt, sharedDone] {
        if (alive.expired() || attempt != attempt_ || connectionState != ConnectionCondition::connecting) return;
        connectFailed(socket_ ? socket_->errorString().toStdString() : std::string("no socket"), *sharedDone);
    });
    connectTimer_ = clock().startSingleShot(kConnectTimeout, [this, alive, attempt, sharedDone] {
        if (alive.expired() || attempt != attempt_ || connectionState != ConnectionCondition::connecting) return;
        connectFailed("no answer within " + std::to_string(kConnectTimeout / 1000) + " seconds", *sharedDone);
    });
    // Unbuffered: a request goes to the kernel in the write call and an answer
    // is read straight from it, without a second copy in the socket's buffers
    // or a write notifier switched on and off for every request.
    socket->connectToHost(QString::fromStdString(ip), static_cast<quint16>(port),
                          QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void IoxSocketConnection::connectFailed(const std::string& reason, const Notification& done) {
    logLine("IoxSocketConnection - connect: error in socket connection. " + reason);
    closeConnection(done);
}

void IoxSocketConnection::linkLost(const QTcpSocket* socket, const std::string& reason) {
    // Only the socket of the open link counts: one being closed says so too.
    if (socket != socket_.get() || connectionState != ConnectionCondition::connected) return;
    logLine("IoxSocketConnection (" + connectionId + "): the link is lost. " + reason);
    closeConnection({});
}

void IoxSocketConnection::closeConnection(Notification done) {
    ++attempt_;
    connectTimer_.reset();
    if (socket_) {
        // Out of socket_ first: the signals its close emits find no open link.
        SocketPtr socket = std::move(socket_);
        socket->flush();
        socket->close();
    }
    // The exchange in flight ends here, a chunk still on its way with it.
    if (!reportClosed()) return;
    auto alive = lifetimeToken();
    finishWrite(false);
    if (!alive.expired() && done) done();
}

void IoxSocketConnection::atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) {
    if (ip.empty() || port < 0 || !socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        closeConnection([done] { done(false); });
        return;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (socket_->write(bytes.data(), size) != size) {
        logLine("IoxSocketConnection: ERROR in atomicWriteAndWaitForResponse");
        done(false);
        return;
    }
    socket_->flush();
    if (socket_->bytesToWrite() == 0) {
        done(true);
        return;
    }
    // The rest leaves as the socket can take it; bytesWritten tells when.
    pendingWrite_ = std::move(done);
    auto alive = lifetimeToken();
    flushTimer_ = clock().startSingleShot(kFlushTimeout, [this, alive] {
        if (alive.expired()) return;
        logLine("IoxSocketConnection: ERROR in atomicWriteAndWaitForResponse");
        finishWrite(false);
    });
}

void IoxSocketConnection::onBytesWritten() {
    if (pendingWrite_ && socket_ && socket_->bytesToWrite() == 0) finishWrite(true);
}

void IoxSocketConnection::finishWrite(bool ok) {
    flushTimer_.reset();
    if (!pendingWrite_) return;
    auto done = std::move(pendingWrite_);
    pendingWrite_ = nullptr;
    done(ok);
}

}  // namespace ferlo
