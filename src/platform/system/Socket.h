#pragma once
// TCP over IPv4: a non-blocking stream socket for clients, and a listening
// socket for loopback servers.  Addresses are 32-bit numbers in host order
// (127.0.0.1 is 0x7F000001).

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The address of a dotted numeric host, else the first IPv4 address of the
// name lookup; false when there is none.
bool ResolveHost(const std::string& host, std::uint32_t& address);

enum class SocketWait {
    Ready,
    TimedOut,
    Failed, // the wait failed, or the socket reports an error
};

enum class ConnectResult { Connected, InProgress, Failed };

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket(); // closes
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A new non-blocking socket; false when the host refuses one.
    bool Create();
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Starts connecting; a connection in progress completes when the socket
    // turns writable (WaitWritable then reports a refused one as Failed).
    ConnectResult Connect(std::uint32_t address, std::uint16_t port);

    SocketWait WaitReadable(int timeoutMs);
    SocketWait WaitWritable(int timeoutMs);

    // Bytes moved; 0 when the peer closed (Receive) or nothing could be sent
    // now; -1 on failure.  Neither blocks on a socket made by Create; on an
    // accepted one both wait.
    long Send(const void* data, std::size_t bytes);
    long Receive(void* data, std::size_t bytes);

    // Stops sending; the peer reads the end of the stream.
    void ShutdownSend();

private:
    friend class TcpListener;
    explicit TcpSocket(int fd) : fd_(fd) {}
    SocketWait Wait(bool write, int timeoutMs);
    int fd_ = -1;
};

// A listening socket on the loopback address.
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on 127.0.0.1 at `port` (0: any free port); false on failure.
    bool Listen(std::uint16_t port = 0);
    std::uint16_t Port() const { return port_; }
    // The next connection, waiting at most `timeoutMs`; an unopened socket
    // when none came.  Accepted sockets block.
    TcpSocket Accept(int timeoutMs);
    void Close();

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace platform
