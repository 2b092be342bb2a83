/*
 * Accepts clients and pairs each socket with its own SimulatorStream in clients_, all of them
 * talking to one device. Received bytes go from the socket into the stream, whose send callback
 * writes the answers back. Whether the stream drops the link or the client leaves, the socket's
 * signals are cut first and forget is queued on the event loop, so neither object is destroyed
 * while its own code is running.
 */
#include "devsim/tcp_transport.h"

#include "base/debug_log.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace ferlo {

TcpTransport::TcpTransport(Clock& clock, DeviceEndpoint& device, StreamKnobs knobs)
    : clock_(clock), device_(device), knobs_(std::move(knobs)) {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

TcpTransport::~TcpTransport() {
    for (auto& [socket, stream] : clients_) {
        // Must come before abort, which would otherwise emit disconnected and run the handler
        // during destruction.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

bool TcpTransport::listen(const std::string& host, int port, std::string& error) {
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(host))) {
        error = "not an IP address: " + host;
        return false;
    }
    // Port 0 lets the system pick a free port, which listeningAddress then reports.
    if (!server_.listen(address, static_cast<quint16>(port))) {
        error = server_.errorString().toStdString();
        return false;
    }
    return true;
}

std::string TcpTransport::listeningAddress() const {
    return server_.serverAddress().toString().toStdString() + ":" + std::to_string(server_.serverPort());
}

void TcpTransport::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied until it
    // yields null.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const std::string peer =
            socket->peerAddress().toString().toStdString() + ":" + std::to_string(socket->peerPort());
        logLine("ferlo-devsim: client " + peer + " connected");
        // The stream gets its own copy of the knobs, seed included, so every client starts with
        // the same garbage sequence and its own answer count.
        auto stream = std::make_unique<SimulatorStream>(
            clock_, device_, knobs_,
            [socket](std::string_view bytes) {
                socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
                socket->flush();
            },
            [this, socket, peer] {
                logLine("ferlo-devsim: dropping the link to " + peer);
                // The stream that asked is still on the stack: let it return first.
                QObject::disconnect(socket, nullptr, nullptr, nullptr);
                // With the signals cut, closing does not also run the disconnected handler, so
                // forget is queued once.
                socket->disconnectFromHost();
                QMetaObject::invokeMethod(
                    &server_, [this, socket] { forget(socket); }, Qt::QueuedConnection);
            });
        QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket] {
            // The map is the test for a live client: an entry already forgotten means there is no
            // stream to feed.
            const auto it = clients_.find(socket);
            if (it == clients_.end()) return;
            const QByteArray bytes = socket->readAll();
            it->second->receive(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        });
        QObject::connect(socket, &QTcpSocket::disconnected, &server_, [this, socket, peer] {
            logLine("ferlo-devsim: client " + peer + " went away");
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            QMetaObject::invokeMethod(
                &server_, [this, socket] { forget(socket); }, Qt::QueuedConnection);
        });
        clients_.emplace(socket, std::move(stream));
    }
}

void TcpTransport::forget(QTcpSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    // The stream goes before the socket because its send callback holds the bare socket pointer.
    // Pieces still scheduled on the clock find the stream gone and write nothing.
    clients_.erase(it);
    socket->deleteLater();
}

}  // namespace ferlo
