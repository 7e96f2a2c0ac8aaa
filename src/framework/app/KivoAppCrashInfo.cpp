// The application's crash information: the text for reports, and the same
// lines at the end of a fatal signal's report in the log.

#include "framework/app/KivoAppBase.h"

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/system/Clock.h"
#include "platform/system/FatalSignal.h"

#include <string_view>

namespace Kivo {

namespace {

// Appends to a fixed buffer, dropping what does not fit; never allocates.
class FixedText {
public:
    FixedText(char* out, std::size_t size) : out_(out), size_(size) {}
    void Text(std::string_view text)
    {
        for (char c : text)
            if (used_ + 1 < size_)
                out_[used_++] = c;
    }
    void Digits(std::uint64_t value, unsigned base, int minimum)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value % base];
            value /= base;
        } while (value != 0);
        while (n < minimum && n < 24)
            digits[n++] = '0';
        while (n > 0)
            Text(std::string_view(&digits[--n], 1));
    }
    std::size_t End()
    {
        if (size_ > 0)
            out_[used_] = '\0';
        return used_;
    }

private:
    char* out_;
    std::size_t size_;
    std::size_t used_ = 0;
};

void WriteCrashInfo(platform::FatalReport& report)
{
    if (gApp == nullptr)
        return;
    char text[1024];
    std::size_t length = gApp->FormatCrashInfo(text, sizeof text);
    report.Text(text, length);
    report.Flush();
    if (gApp->FinishDemoAfterCrash())
        report.Text("Demo kept\r\n");
}

// The report's writer stands while the process does; it finds the
// application through gApp, so it writes nothing when there is none.
[[maybe_unused]] const bool g_crash_info_writer = platform::AddFatalReportWriter(&WriteCrashInfo);

} // namespace

std::size_t KivoAppBase::FormatCrashInfo(char* out, std::size_t size) const
{
    FixedText text(out, size);
    const std::uint32_t seconds = (platform::TickCount() - constructionTick) / 1000;
    text.Text("Product: ");
    text.Text(productName);
    text.Text("\r\nVersion: ");
    text.Text(productVersion);
    text.Text("\r\nTime Loaded: ");
    text.Digits(seconds / 3600, 10, 2);
    text.Text(":");
    text.Digits(seconds / 60 % 60, 10, 2);
    text.Text(":");
    text.Digits(seconds % 60, 10, 2);
    text.Text("\r\nFullscreen: ");
    text.Text(windowed ? "No" : "Yes");
    text.Text("\r\nPrimary ThreadId: ");
    text.Digits(mainThreadId, 16, 1);
    text.Text("\r\n");
    return text.End();
}

void KivoAppBase::PrepareCrashDemo()
{
    crashDemoFrom_ = platform::ToHostPath(demoTempName_);
    crashDemoTo_ = platform::ToHostPath(demoFileName);
}

bool KivoAppBase::FinishDemoAfterCrash()
{
    if (!recordingDemo || !demoFile_ || !demoFile_->IsOpen() || crashDemoFrom_.empty())
        return false;
    int descriptor = demoFile_->Descriptor();
    EmitDemoFile(
        [](void* to, const uint8_t* bytes, std::size_t count) {
            platform::FatalWrite(*static_cast<int*>(to), bytes, count);
        },
        &descriptor);
    return platform::FatalSyncAndRename(descriptor, crashDemoFrom_.c_str(), crashDemoTo_.c_str());
}

std::string KivoAppBase::GetCrashInfoText()
{
    char text[1024];
    std::size_t length = FormatCrashInfo(text, sizeof text);
    return std::string(text, length);
}

} // namespace Kivo
