// Start-up of the game.  It builds the application object, runs it (main
// window, main loop, widgets) until the window is closed, or for
// --frames N presented frames, and can leave the last frame as a PNG
// (--screenshot FILE).  For now the window holds a button and a dialog.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"
#include "platform/HostLog.h"
#include "platform/PngWriter.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Options
{
    long frames = 0;  // 0: until closed
    std::string screenshot;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            options.frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
    }
    if (options.frames < 0)
        options.frames = 0;
    return options;
}

std::vector<std::uint32_t> MakeIcon()
{
    std::vector<std::uint32_t> icon(32 * 32, 0x00000000);
    for (int y = 2; y < 30; ++y) {
        for (int x = 2; x < 30; ++x)
            icon[static_cast<std::size_t>(y * 32 + x)] = 0xFF1E2A38;
    }
    // A "V" in the middle.
    for (int y = 6; y < 26; ++y) {
        const int offset = (y - 6) / 2;
        for (int x : {7 + offset, 24 - offset}) {
            icon[static_cast<std::size_t>(y * 32 + x)] = 0xFFE8E0C8;
            icon[static_cast<std::size_t>(y * 32 + x + 1)] = 0xFFE8E0C8;
        }
    }
    return icon;
}

class VorlaneApp : public Kivo::KivoAppBase
{
public:
    explicit VorlaneApp(long frames) : frames_(frames) {}
    ~VorlaneApp() override
    {
        if (button_) {
            widgetManager->RemoveWidget(button_.get());
            button_.reset();
        }
    }

    void PostInitHook() override
    {
        const auto icon = MakeIcon();
        mainWindow.SetIcon(icon.data(), 32, 32, 32 * 4);
        button_ = std::make_unique<Kivo::ButtonWidget>(1, this);
        button_->mLabel = u"Close";
        button_->Resize(width - 140, height - 60, 120, 40);
        widgetManager->AddWidget(button_.get());
        DoDialog(1, false, u"Vorlane", u"The application shell runs.", u"", 0);
    }

    void OnPress(int id) override
    {
        if (id == 1)
            Shutdown();
    }

    bool DrawDirtyStuff() override
    {
        const bool presented = Kivo::KivoAppBase::DrawDirtyStuff();
        if (presented && frames_ > 0 && drawCount >= frames_)
            Shutdown();
        return presented;
    }

    void PreShutdownHook() override
    {
        // The last frame, for --screenshot.
        if (display)
            if (auto* screen = dynamic_cast<Kivo::MemoryImage*>(display->GetScreenImage())) {
                const std::uint32_t* bits = screen->GetBits();
                if (bits != nullptr)
                    lastFrame.assign(bits, bits + static_cast<std::size_t>(width * height));
            }
    }

    std::vector<std::uint32_t> lastFrame;

private:
    long frames_;
    std::unique_ptr<Kivo::ButtonWidget> button_;
};

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    if (!platform::StartBackend(argc, argv))
        return 1;
    int result = 0;
    {
        VorlaneApp app(options.frames);
        app.companyName = "Tarvik";
        app.productName = "Vorlane";
        app.windowTitle = u"Vorlane";
        app.registryKey = "Tarvik\\Vorlane";
        app.width = kWidth;
        app.height = kHeight;
        app.cursorImageMaxWidth = 128;
        app.cursorImageMaxHeight = 128;
        app.prefer3D = false;  // the 2D road
        app.Init();
        app.Start();
        if (!options.screenshot.empty()) {
            if (!app.lastFrame.empty() &&
                platform::WritePng(options.screenshot, app.lastFrame.data(), kWidth, kHeight, kWidth * 4)) {
                platform::LogHostMessage("Screenshot written to " + options.screenshot);
            } else {
                platform::LogHostMessage("Could not write the screenshot " + options.screenshot);
                result = 1;
            }
        }
    }
    platform::StopBackend();
    return result;
}
