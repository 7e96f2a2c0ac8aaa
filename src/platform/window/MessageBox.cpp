/*
 * Shows a message box through the backend driver and logs both the question and the answer. The
 * default answer is worked out first, and replaces a driver's answer that is not one of the box's
 * buttons.
 */
#include "platform/window/MessageBox.h"

#include "platform/BackendDriver.h"
#include "platform/text/CodePage.h"
#include "platform/system/HostLog.h"

#include <string>
#include <vector>

namespace platform {
namespace {

// The order matters: defaultButton indexes this list. It is never empty, which lets DefaultAnswer
// use front().
std::vector<MessageBoxResult> Buttons(MessageBoxButtons buttons)
{
    switch (buttons) {
    case MessageBoxButtons::RetryCancel: return {MessageBoxRetry, MessageBoxCancel};
    case MessageBoxButtons::AbortRetryIgnore: return {MessageBoxAbort, MessageBoxRetry, MessageBoxIgnore};
    case MessageBoxButtons::Ok: break;
    }
    return {MessageBoxOk};
}

} // namespace

MessageBoxResult DefaultAnswer(const MessageBoxRequest& request)
{
    const auto buttons = Buttons(request.buttons);
    // For AbortRetryIgnore, index 2 gives Ignore, while 3 or -1 falls back to Abort.
    if (request.defaultButton < 0 || static_cast<std::size_t>(request.defaultButton) >= buttons.size())
        return buttons.front();
    return buttons[static_cast<std::size_t>(request.defaultButton)];
}

const char* MessageBoxResultName(int result)
{
    switch (result) {
    case MessageBoxOk: return "OK";
    case MessageBoxCancel: return "Cancel";
    case MessageBoxAbort: return "Abort";
    case MessageBoxRetry: return "Retry";
    case MessageBoxIgnore: return "Ignore";
    default: return "none";
    }
}

MessageBoxResult ShowMessageBox(const MessageBoxRequest& request)
{
    const MessageBoxResult fallback = DefaultAnswer(request);
    std::string line = "Message box \"" + WideToUtf8(request.caption) + "\": " + WideToUtf8(request.text);
    // Logged before the driver call, so the text is on record while the box still waits.
    LogHostMessage(line);

    // Kept as a plain int until checked; an OK (1) returned for a RetryCancel box, for instance,
    // becomes the fallback.
    int answer = detail::Driver().ShowMessageBox(request, fallback);
    bool valid = false;
    for (MessageBoxResult button : Buttons(request.buttons))
        valid = valid || answer == button;
    if (!valid)
        answer = fallback;
    LogHostMessage(std::string("Message box answer: ") + MessageBoxResultName(answer));
    return static_cast<MessageBoxResult>(answer);
}

} // namespace platform
