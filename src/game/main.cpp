// Start-up of the game.  It adds the archives of the "packages" folder,
// builds the application object, loads the "Common" resource group and runs
// the application (main window, main loop, widgets) until the window is
// closed, or for --frames N presented frames, and can leave the last frame as
// a PNG (--screenshot FILE); -record and -play record a run into a demo file
// and show it again (-demofile=PATH names it).  For now the window shows the
// sample content: a background, a picture with its own alpha, a text in the
// image font and a button that clicks.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/pak/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/DSoundManager.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/xml/XMLParser.h"
#include "platform/Backend.h"
#include "platform/text/CodePage.h"
#include "platform/files/Folders.h"
#include "platform/system/HostLog.h"
#include "platform/display/PngWriter.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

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

// The framework's one-line command line: the program and every argument
// but vorlane's own "--" options (-record, -play, -demofile=... and the
// framework's other options stay).
std::string FrameworkCommandLine(int argc, char** argv)
{
    std::vector<const char*> kept;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 0 && (arg == "--frames" || arg == "--screenshot" || arg == "--backend")) {
            ++i;
            continue;
        }
        if (i > 0 && arg.substr(0, 2) == "--")
            continue;
        kept.push_back(argv[i]);
    }
    return Kivo::KivoAppBase::BuildCommandLine(static_cast<int>(kept.size()), kept.data());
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

// The language of the language archives, from "language_id.xml" of the
// archives added so far; "en" when it names none.
std::string ReadLanguageId()
{
    Kivo::XMLParser parser;
    std::string lang;
    if (parser.OpenFile("language_id.xml")) {
        Kivo::XMLElement e;
        while (parser.NextElement(&e)) {
            if (e.type != Kivo::XMLElement::TYPE_START || e.value != u"language")
                continue;
            auto it = e.attributes.find(u"lang");
            if (it != e.attributes.end())
                lang = platform::WideToCp1251(it->second);
        }
    }
    return lang.empty() ? "en" : lang;
}

// Adds the five archives of the "packages" folder beside the executable, in
// the order that lets a later one override names of the earlier ones.
void AddPackages(Kivo::PakInterface& paks)
{
    const std::string folder = platform::ExecutableFolder() + "packages/";
    auto add = [&](const std::string& name) {
        if (!paks.LoadPakFile(folder + name + ".pak"))
            platform::LogHostMessage("Could not add the archive " + folder + name + ".pak");
    };
    add("xml");
    const std::string lang = ReadLanguageId();
    add("xml_" + lang);
    add("data");
    add("data_" + lang);
    add("data_logo");
}

// The whole window's picture: the background and a line of text.
class Backdrop : public Kivo::Widget
{
public:
    Kivo::Image* background = nullptr;
    Kivo::Image* badge = nullptr;
    Kivo::Font* font = nullptr;

    void Draw(Kivo::Graphics* g) override
    {
        if (background != nullptr)
            g->DrawImage(background, 0, 0);
        else {
            g->SetColor(Kivo::Color(0x1E, 0x2A, 0x38));
            g->FillRect(0, 0, mWidth, mHeight);
        }
        if (badge != nullptr)
            g->DrawImage(badge, 40, mHeight - badge->height - 40);
        if (font != nullptr) {
            g->SetFont(font);
            g->SetColor(Kivo::Color(0xE8, 0xE0, 0xC8));
            g->DrawString(u"Vorlane - \u0434\u043e\u0431\u0440\u043e \u043f\u043e\u0436\u0430\u043b\u043e\u0432\u0430\u0442\u044c", 40, 60);
        }
    }
};

class VorlaneApp : public Kivo::KivoAppBase
{
public:
    explicit VorlaneApp(long frames) : frames_(frames) {}
    ~VorlaneApp() override
    {
        for (Kivo::Widget* widget : {static_cast<Kivo::Widget*>(button_.get()), static_cast<Kivo::Widget*>(backdrop_.get())})
            if (widget != nullptr)
                widgetManager->RemoveWidget(widget);
        button_.reset();
        backdrop_.reset();
    }

    void PostInitHook() override
    {
        const auto icon = MakeIcon();
        mainWindow.SetIcon(icon.data(), 32, 32, 32 * 4);
        if (auto* sounds = dynamic_cast<Kivo::DSoundManager*>(soundManager.get()))
            sounds->SetCacheFolder(platform::UserDataFolder() + "/" + companyName + "/" + productName + "/cached");

        backdrop_ = std::make_unique<Backdrop>();
        backdrop_->Resize(0, 0, width, height);
        widgetManager->AddWidget(backdrop_.get());
        button_ = std::make_unique<Kivo::ButtonWidget>(1, this);
        button_->mLabel = u"Close";
        widgetManager->AddWidget(button_.get());

        if (!LoadCommon()) {
            button_->Resize(width - 140, height - 60, 120, 40);
            return;
        }
        backdrop_->background = resourceManager->GetImage("IMAGE_BACKGROUND").GetImage();
        backdrop_->badge = resourceManager->GetImage("IMAGE_BADGE").GetImage();
        backdrop_->font = resourceManager->GetFont("FONT_DEJAVU12");
        Kivo::Image* buttonImage = resourceManager->GetImage("IMAGE_BUTTON").GetImage();
        const int cellWidth = buttonImage->width / buttonImage->columns;
        const int cellHeight = buttonImage->height / buttonImage->rows;
        button_->mButtonImage = buttonImage;
        button_->mOverImage = buttonImage;
        button_->mDownImage = buttonImage;
        button_->mDisabledImage = buttonImage;
        button_->mNormalRect = Kivo::Rect(0, 0, cellWidth, cellHeight);
        button_->mOverRect = Kivo::Rect(cellWidth, 0, cellWidth, cellHeight);
        button_->mDownRect = Kivo::Rect(cellWidth * 2, 0, cellWidth, cellHeight);
        button_->mDisabledRect = Kivo::Rect(cellWidth * 3, 0, cellWidth, cellHeight);
        button_->SetFont(backdrop_->font);
        button_->Resize(width - cellWidth - 40, height - cellHeight - 40, cellWidth, cellHeight);
        clickSound_ = resourceManager->GetSound("SOUND_CLICK");
    }

    void OnPress(int id) override
    {
        if (id != 1)
            return;
        if (clickSound_ >= 0)
            PlaySampleNoPan(clickSound_);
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
    // The "Common" group of the manifest; on failure the error is logged and
    // shown, and the window keeps its plain look.
    bool LoadCommon()
    {
        std::string error;
        try {
            if (resourceManager->ParseResourcesFile("xml/resources.xml") && resourceManager->LoadResources("Common"))
                return true;
            error = resourceManager->GetErrorText();
        } catch (const Kivo::ResourceManagerException& e) {
            error = e.what();
        }
        platform::LogHostMessage("Could not load the resource group Common: " + error);
        DoDialog(1, false, u"Vorlane", platform::Cp1251ToWide("The sample content did not load: " + error), u"", 0);
        return false;
    }

    long frames_;
    int clickSound_ = -1;
    std::unique_ptr<Backdrop> backdrop_;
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
        Kivo::PakInterface paks; // outlives the application and everything it loaded
        AddPackages(paks);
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
        app.commandLine = FrameworkCommandLine(argc, argv);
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
