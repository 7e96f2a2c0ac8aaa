/*
 * Checks web addresses, hands accepted ones to the platform driver's browser launch, and starts
 * helper programs as detached processes. OpenUrl tests the windows-1251 bytes but logs and
 * launches the UTF-8 form. SpawnDetached forks twice, so the program is not a direct child of this
 * process, and learns through a pipe whether exec worked.
 */
#include "platform/system/Url.h"

#include "platform/BackendDriver.h"
#include "platform/text/CodePage.h"
#include "platform/system/HostLog.h"
#include "platform/system/Spawn.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// Only `text` is folded, and only its ASCII letters, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool IsOpenableUrl(std::string_view url)
{
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    if (url.size() <= rest)
        return false;
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be refused as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

bool OpenUrl(std::string_view url1251)
{
    const std::string utf8 = Cp1251ToUtf8(url1251);
    if (!IsOpenableUrl(url1251)) {
        LogHostMessage("Refused to open \"" + utf8 + "\": only http and https addresses are opened");
        return false;
    }
    if (!detail::Driver().LaunchUrl(utf8)) {
        LogHostMessage("Could not start the browser for \"" + utf8 + "\"");
        return false;
    }
    return true;
}

namespace detail {

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    // Built before the fork, since allocating memory is not async-signal-safe. The pointers borrow
    // the strings of `argv`.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through the pipe; a successful
    // exec closes it (close-on-exec) and the parent reads nothing.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;

    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] auto written = write(report[1], &error, sizeof error);
            _exit(1);
        }
        if (grandchild > 0)
            _exit(0);
        setsid();
        execvp(args[0], args.data());
        const int error = errno;
        [[maybe_unused]] auto written = write(report[1], &error, sizeof error);
        _exit(127);
    }

    // While this copy of the write end stayed open, the read below would never see the end of the
    // pipe.
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // Nothing read means that exec closed the pipe. A failed exec or second fork sends its errno
    // instead, which makes `got` positive.
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace detail
} // namespace platform
