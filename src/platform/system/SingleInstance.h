#pragma once

// One running copy per product.  The first copy holds a lock on the file
// "<product>Mutex" in the runtime folder and listens on a socket beside it;
// a later copy finds the lock taken, sends "Notify<product>" to the first
// and should then exit.  The first copy receives that as the message
// registered under "Notify<product>" (RegisterMessage, Events.h), posted to
// the main window with both parameters 0.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class SingleInstance
{
public:
    enum class Result {
        First,   // this copy holds the lock
        Second,  // another copy holds it and was told to come to the front
        Failed,  // the lock could not be made; run as if alone
    };

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // `folder` (a windows-1251 path) replaces the runtime folder
    // (Folders.h) when not empty.
    Result Acquire(std::u16string_view product, const std::string& folder = {});
    void Release();
    bool IsFirst() const;

    // The file names used for a product.
    static std::string LockFileName(std::u16string_view product);
    static std::string SocketFileName(std::u16string_view product);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
