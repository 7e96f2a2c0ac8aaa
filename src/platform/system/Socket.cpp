/*
 * Wraps IPv4 TCP for callers that poll with timeouts. ResolveHost yields an address in host byte
 * order, and MakeAddress converts it to network order for the socket calls. A TcpSocket is created
 * non-blocking, so after Connect reports InProgress, WaitWritable tells whether the connection
 * came about, and WaitReadable tells when Receive has something to take. TcpListener accepts
 * connections on the loopback address only. Both classes own their descriptor, with -1 meaning
 * none.
 */
#include "platform/system/Socket.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    return to;
}

} // namespace

bool ResolveHost(const std::string& host, std::uint32_t& address)
{
    in_addr numeric;
    // A dotted address is used directly, without a name lookup that could block.
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        address = ntohl(numeric.s_addr);
        return true;
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // The hints allow only AF_INET, which makes this cast valid. Only the first result is used,
    // and it must be copied out before the list is freed.
    address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

TcpSocket::~TcpSocket()
{
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_)
{
    // The moved-from socket gives up the descriptor; otherwise its destructor would close the
    // connection now owned here.
    other.fd_ = -1;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool TcpSocket::Create()
{
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd_ >= 0;
}

void TcpSocket::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

ConnectResult TcpSocket::Connect(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in to = MakeAddress(address, port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return ConnectResult::Connected;
    // A non-blocking connect normally ends with EINPROGRESS; the real outcome comes later, through
    // WaitWritable.
    return errno == EINPROGRESS ? ConnectResult::InProgress : ConnectResult::Failed;
}

SocketWait TcpSocket::Wait(bool write, int timeoutMs)
{
    if (fd_ < 0)
        return SocketWait::Failed;
    pollfd entry{fd_, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    int n = ::poll(&entry, 1, timeoutMs);
    // A signal that interrupts the wait counts as a timeout, so a caller that loops simply waits
    // again, though it may return before timeoutMs has passed.
    if (n < 0)
        return errno == EINTR ? SocketWait::TimedOut : SocketWait::Failed;
    if (n == 0)
        return SocketWait::TimedOut;
    if (entry.revents & (POLLERR | POLLNVAL))
        return SocketWait::Failed;
    if (write) {
        // A connect that failed also makes the socket writable, so being writable proves nothing
        // yet. SO_ERROR holds the result of the attempt, with 0 for success.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return SocketWait::Failed;
        if (entry.revents & POLLHUP)
            return SocketWait::Failed;
    }
    return SocketWait::Ready; // a hang-up while reading is read as the end
}

SocketWait TcpSocket::WaitReadable(int timeoutMs)
{
    return Wait(false, timeoutMs);
}

SocketWait TcpSocket::WaitWritable(int timeoutMs)
{
    return Wait(true, timeoutMs);
}

// Returns 0 when the send buffer is full, and may send fewer bytes than asked, so callers must go
// on from the returned count. MSG_NOSIGNAL turns a closed connection into -1 instead of a SIGPIPE
// that would end the process.
long TcpSocket::Send(const void* data, std::size_t bytes)
{
    ssize_t n = ::send(fd_, data, bytes, MSG_NOSIGNAL);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<long>(n);
}

// For a non-zero `bytes`, 0 means the peer has finished sending. Having no data yet on a
// non-blocking socket gives -1 like a real error, so wait until it is readable first.
long TcpSocket::Receive(void* data, std::size_t bytes)
{
    ssize_t n = ::recv(fd_, data, bytes, 0);
    return n < 0 ? -1 : static_cast<long>(n);
}

// Closes only the sending half: the peer reads an end of data, while this side can still receive
// the answer.
void TcpSocket::ShutdownSend()
{
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_WR);
}

TcpListener::~TcpListener()
{
    Close();
}

bool TcpListener::Listen(std::uint16_t port)
{
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    // Lets the port be bound again while connections of an earlier listener linger in TIME_WAIT.
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in at = MakeAddress(INADDR_LOOPBACK, port);
    socklen_t length = sizeof at;
    // With port 0 the system picks a free port; getsockname writes it back into `at`, from which
    // port_ is taken.
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        Close();
        return false;
    }
    port_ = ntohs(at.sin_port);
    return true;
}

TcpSocket TcpListener::Accept(int timeoutMs)
{
    if (fd_ < 0)
        return TcpSocket();
    pollfd entry{fd_, POLLIN, 0};
    // A timeout and a failed poll both give an empty socket, so the caller cannot tell them apart.
    if (::poll(&entry, 1, timeoutMs) <= 0)
        return TcpSocket();
    // Without SOCK_NONBLOCK the accepted socket blocks, unlike one made by TcpSocket::Create, so
    // its Receive waits for data.
    return TcpSocket(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
}

void TcpListener::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

} // namespace platform
