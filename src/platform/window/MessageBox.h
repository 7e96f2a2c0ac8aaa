#pragma once

// Message boxes.  Every box is written to the log with its answer.  The
// headless backend shows nothing: it answers from a script that tests fill
// (headless/HeadlessControl.h), else with the default button.

#include <string>

namespace platform {

enum class MessageBoxButtons { Ok, RetryCancel, AbortRetryIgnore };
enum class MessageBoxIcon { None, Error, Warning, Information };

// The answer: the number of the button chosen.
enum MessageBoxResult : int {
    MessageBoxOk = 1,
    MessageBoxCancel = 2,
    MessageBoxAbort = 3,
    MessageBoxRetry = 4,
    MessageBoxIgnore = 5,
};

struct MessageBoxRequest
{
    std::u16string text;
    std::u16string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    // Index of the default button in the order shown (0 = first); an index
    // past the last button means the first.
    int defaultButton = 0;
    bool topmost = false;
};

// Shows the box and waits for the answer.  Callable from any thread.  When
// the box cannot be shown, the answer is the default button.
MessageBoxResult ShowMessageBox(const MessageBoxRequest& request);

// The answer of the default button, and the name of an answer ("OK",
// "Cancel", "Abort", "Retry", "Ignore").
MessageBoxResult DefaultAnswer(const MessageBoxRequest& request);
const char* MessageBoxResultName(int result);

} // namespace platform
