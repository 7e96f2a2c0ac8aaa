/*
 * Makes sure one copy of a product runs at a time, using a file lock that decides who is first and
 * a datagram socket that lets later copies reach it. Acquire either takes the lock, binds the
 * socket and adds a pump source that reads it, or finds the lock held and sends a notification
 * text there. The first copy's pump turns a matching text into an event for the main window. State
 * exists exactly while the lock is held, and Release takes everything down in an order that
 * matters.
 */
#include "platform/system/SingleInstance.h"

#include "platform/text/CodePage.h"
#include "platform/window/Events.h"
#include "platform/files/Folders.h"
#include "platform/window/InputTranslator.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// A product name becomes part of a file name: no separators, no zeros.
std::string FileSafe(std::u16string_view product)
{
    std::string name = WideToUtf8(product);
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return name;
}

// The path needs room for its closing zero, hence >=: a path exactly as long as sun_path is
// refused. Acquire then goes on without a socket, and the lock alone still decides who is first.
bool MakeSocketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

struct SingleInstance::State
{
    int lockFd = -1;
    int socketFd = -1;
    int pumpToken = 0;
    std::string socketPath;
    std::string notifyText;
    std::uint32_t notifyMessage = 0;

    // Runs from the event pump and must not block. It takes waiting datagrams until recv fails,
    // which is how an empty queue shows up; texts that do not match exactly are dropped.
    void ReadNotifications()
    {
        char buffer[512];
        for (;;) {
            const ssize_t got = recv(socketFd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0)
                break;
            if (std::string_view(buffer, static_cast<std::size_t>(got)) == notifyText && notifyMessage != 0)
                detail::PushEvent(Event{detail::MainWindow(), notifyMessage, 0, 0});
        }
    }
};

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    Release();
}

std::string SingleInstance::LockFileName(std::u16string_view product)
{
    return FileSafe(product) + "Mutex";
}

std::string SingleInstance::SocketFileName(std::u16string_view product)
{
    return FileSafe(product) + "Mutex.socket";
}

SingleInstance::Result SingleInstance::Acquire(std::u16string_view product, const std::string& folder)
{
    // A lock this object still holds must go first: flock treats a second open of the same file as
    // another holder, even in the same process, so a repeated Acquire would otherwise report
    // Second.
    Release();
    std::string dir = Cp1251ToUtf8(folder.empty() ? RuntimeFolder() : folder);
    // Stops at one character so that the root folder "/" stays a path.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const std::string lockPath = dir + "/" + LockFileName(product);
    const std::string socketPath = dir + "/" + SocketFileName(product);
    const std::string notifyText = "Notify" + WideToUtf8(product);

    // O_CLOEXEC keeps programs started later from inheriting the descriptor, which would hold the
    // lock after this copy has ended. O_NOFOLLOW makes the open fail if the lock's name is a
    // symbolic link.
    const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return Result::Failed;

    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close can change it. Only EWOULDBLOCK means another holder; other
        // errors mean that locking itself did not work.
        const bool taken = errno == EWOULDBLOCK;
        close(lockFd);
        if (!taken)
            return Result::Failed;
        // Tell the first copy to come to the front.
        sockaddr_un address;
        if (MakeSocketAddress(socketPath, address)) {
            const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd >= 0) {
                // The result of sending does not matter to the outcome: the taken lock alone makes
                // this the second copy.
                sendto(fd, notifyText.data(), notifyText.size(), MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&address), sizeof address);
                close(fd);
            }
        }
        return Result::Second;
    }

    // From here on state_ owns the lock descriptor, and Release closes it. Trouble with the socket
    // below only costs the notifications; the result is still First.
    state_ = std::make_unique<State>();
    state_->lockFd = lockFd;
    state_->notifyText = notifyText;
    state_->notifyMessage = RegisterMessage(Utf8ToWide(notifyText));

    // Holding the lock, any socket file left there is stale.
    sockaddr_un address;
    if (MakeSocketAddress(socketPath, address)) {
        // bind fails when the name already exists, even if nobody listens on it any more.
        unlink(socketPath.c_str());
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd >= 0) {
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                chmod(socketPath.c_str(), 0600);
                state_->socketFd = fd;
                state_->socketPath = socketPath;
                // The callback keeps a raw pointer to the State on the heap. It stays valid until
                // Release, which removes the pump source before it destroys the State.
                State* state = state_.get();
                state_->pumpToken = detail::AddPumpSource([state] { state->ReadNotifications(); });
            } else {
                close(fd);
            }
        }
    }
    return Result::First;
}

void SingleInstance::Release()
{
    if (!state_)
        return;
    if (state_->pumpToken)
        detail::RemovePumpSource(state_->pumpToken);
    // The socket file is removed while the lock is still held. After the lock is freed a new first
    // copy may bind the same name, and unlinking then would delete its socket.
    if (state_->socketFd >= 0) {
        close(state_->socketFd);
        unlink(state_->socketPath.c_str());
    }
    // The lock file stays: removing it would race with a copy starting now.
    close(state_->lockFd);
    state_.reset();
}

bool SingleInstance::IsFirst() const
{
    return state_ != nullptr;
}

} // namespace platform
