// Start-up of the game.  It adds the archives of the "packages" folder,
// builds the application object, makes the language skin (its texts give the
// window title), loads the "Common" resource group through it, makes the
// common skin and runs the application (main window, main loop, widgets)
// until the window is closed, or for --frames N presented frames, and can
// leave the last frame as a PNG (--screenshot FILE); -record and -play record
// a run into a demo file and show it again (-demofile=PATH names it).  For
// now the window shows the sample content where the sample layout puts it.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Transform2D.h"
#include "framework/pak/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/DSoundManager.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/AppIdentity.h"
#include "game/GamePaths.h"
#include "game/StartUser.h"
#include "game_framework/LanguageId.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "platform/Backend.h"
#include "platform/text/CodePage.h"
#include "platform/files/Folders.h"
#include "platform/system/HostLog.h"
#include "platform/display/PngWriter.h"
#include "quobel/AppPaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/LogChannel.h"

#include <cmath>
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
    bool threeD = false;  // --3d: the 3D road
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
        else if (arg == "--3d")
            options.threeD = true;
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

// Adds the five archives of the "packages" folder beside the executable, in
// the order that lets a later one override names of the earlier ones; the
// language archives follow "language_id.xml" of xml.pak ("en" when it names
// none).
void AddPackages(Kivo::PakInterface& paks)
{
    const std::string folder = platform::ExecutableFolder() + "packages/";
    auto add = [&](const std::string& name) {
        if (!paks.LoadPakFile(folder + name + ".pak"))
            platform::LogHostMessage("Could not add the archive " + folder + name + ".pak");
    };
    add("xml");
    const std::string lang = vanto::quobel_game::get_language_id();
    add("xml_" + lang);
    add("data");
    add("data_" + lang);
    add("data_logo");
}

// The layouts and texts of the sample screen.
constexpr const char* kSample = "root/screens/sample";

// The two property managers of the layouts (never written back: this build
// has no design mode yet) and the skin settings, as the start-up sets them.
void SetUpLayouts(vanto::quobel::PropertyManagers& managers, const std::string& lang)
{
    using vanto::quobel::Skin;
    const std::string lang_properties = "xml_" + lang + "/properties_" + lang + ".xml";
    managers.disable_saving();
    managers.add(vanto::quobel::common_property_manager_id, "xml/properties.xml");
    managers.add(vanto::quobel::lang_property_manager_id, lang_properties);
    vanto::quobel::PropertyManagers::set_instance(&managers);
    Skin::set_language_properties_path(lang_properties);
    Skin::set_common_properties_path("xml/properties.xml");
    Skin::set_language_id(lang);
    Skin::set_language_document_path("xml_" + lang + "/" + lang + ".xml");
    Skin::set_resources_file("xml/resources.xml");
    Skin::set_layout_size(kWidth, kHeight);
}

// The whole window's picture: the background, the title plate, the badge
// and a line of text.
class Backdrop : public Kivo::Widget
{
public:
    struct Placed {
        Kivo::Image* image = nullptr;
        int x = 0, y = 0;
    };
    Kivo::Image* background = nullptr;
    Placed title, badge;
    Kivo::Font* font = nullptr;
    std::u16string caption;
    int captionX = 40, captionY = 200;
    Kivo::Color captionColor = Kivo::Color(0xE8, 0xE0, 0xC8);
    std::u16string userName;
    // The turning emblem, advanced every framework step.
    vanto::quobel::a3d::AnimationRender emblem;
    // The badge turns and swells every framework step under its additive glow.
    Kivo::Image* glow = nullptr;
    int badgeSteps = 0;

    void Update() override
    {
        Kivo::Widget::Update();
        if (badge.image != nullptr) {
            ++badgeSteps;
            MarkDirty();
        }
        if (emblem.has_animation()) {
            emblem.update(0.01f);
            MarkDirty();
        }
    }

    void Draw(Kivo::Graphics* g) override
    {
        if (background != nullptr)
            g->DrawImage(background, 0, 0);
        else {
            g->SetColor(Kivo::Color(0x1E, 0x2A, 0x38));
            g->FillRect(0, 0, mWidth, mHeight);
        }
        if (title.image != nullptr)
            g->DrawImage(title.image, title.x, title.y);
        DrawBadge(*g);
        if (font != nullptr) {
            g->SetFont(font);
            g->SetColor(captionColor);
            g->DrawString(caption, captionX, captionY);
            if (!userName.empty())
                g->DrawString(u"Player: " + userName, captionX, captionY + 30);
        }
        emblem.draw(*g);
    }

    void DrawBadge(Kivo::Graphics& g) const
    {
        if (badge.image == nullptr)
            return;
        const float t = static_cast<float>(badgeSteps) * 0.01f;
        const float cx = static_cast<float>(badge.x + badge.image->GetWidth() / 2);
        const float cy = static_cast<float>(badge.y + badge.image->GetHeight() / 2);
        const float scale = 0.85f + 0.15f * std::sin(t * 2.0f);
        Kivo::Transform2D turn;
        turn.Scale(scale, scale);
        turn.RotateRad(t * 0.6f);
        g.DrawImageTransformHW(badge.image, turn, cx, cy);
        if (glow != nullptr) {
            Kivo::Transform2D swell;
            swell.Scale(scale * 1.3f, scale * 1.3f);
            const int mode = g.GetDrawMode();
            g.SetDrawMode(1); // additive
            g.DrawImageTransformHW(glow, swell, cx, cy);
            g.SetDrawMode(mode);
        }
    }
};

class VorlaneApp : public Kivo::KivoAppBase
{
public:
    VorlaneApp(long frames, std::u16string userName) : frames_(frames), userName_(std::move(userName)) {}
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
        backdrop_->userName = userName_;
        backdrop_->Resize(0, 0, width, height);
        widgetManager->AddWidget(backdrop_.get());
        button_ = std::make_unique<Kivo::ButtonWidget>(1, this);
        button_->mLabel = u"Close";
        widgetManager->AddWidget(button_.get());

        if (!LoadCommon()) {
            button_->Resize(width - 140, height - 60, 120, 40);
            return;
        }
        using vanto::quobel::Skin;
        Skin& texts = *Skin::instance();
        Skin& common = *Skin::common_instance();
        const std::string sample = kSample;
        backdrop_->background = texts.find_image("IMAGE_BACKGROUND").GetImage();
        const auto title = texts.position(sample + "/title");
        backdrop_->title = {texts.find_image("IMAGE_TITLE").GetImage(), title.x, title.y};
        const auto badge = common.position(sample + "/badge");
        backdrop_->badge = {texts.find_image("IMAGE_BADGE").GetImage(), badge.x, badge.y};
        backdrop_->glow = texts.find_image("IMAGE_GLOW").GetImage();
        backdrop_->font = texts.find_font("FONT_DEJAVU12");
        backdrop_->caption = texts.text(sample + "/caption");
        const auto caption = texts.position(sample + "/caption");
        backdrop_->captionX = caption.x;
        backdrop_->captionY = caption.y;
        backdrop_->captionColor = common.color(sample + "/caption");
        backdrop_->emblem.set_animation(common.get_a3d_animation("data/images/emblem.a3d"));
        backdrop_->emblem.set_position(static_cast<float>(width - 110), 110);
        backdrop_->emblem.set_time(0);
        button_->mLabel = texts.text(sample + "/close/@label");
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
        const auto close = common.position(sample + "/close");
        button_->Resize(close.x, close.y, cellWidth, cellHeight);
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
        if (!ReadLastFrame(lastFrame) || lastFrame.size() != static_cast<std::size_t>(width * height))
            lastFrame.clear();
    }

    std::vector<std::uint32_t> lastFrame;

private:
    // The "Common" group of the manifest through the language skin, then the
    // common skin; on failure the error is logged and shown, and the window
    // keeps its plain look.
    bool LoadCommon()
    {
        std::string error;
        try {
            vanto::quobel::Skin::instance()->load_resources("Common");
            vanto::quobel::Skin::create_common_instance(resourceManager.get());
            return true;
        } catch (const std::exception& e) {
            error = e.what();
        }
        platform::LogHostMessage("Could not load the resource group Common: " + error);
        DoDialog(1, false, u"Vorlane", platform::Cp1251ToWide("The sample content did not load: " + error), u"", 0);
        return false;
    }

    long frames_;
    std::u16string userName_;
    int clickSound_ = -1;
    std::unique_ptr<Backdrop> backdrop_;
    std::unique_ptr<Kivo::ButtonWidget> button_;
};

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    // The log is there from the start, so a crash before its first line is
    // reported in it.
    vanto::default_log_stream()->buffer().open_now();
    if (!platform::StartBackend(argc, argv))
        return 1;
    int result = 0;
    {
        Kivo::PakInterface paks; // outlives the application and everything it loaded
        AddPackages(paks);
        // The user folder follows the identity; until the start-up sequence
        // takes this over, the run logs in the last user or a new default one.
        namespace game = vanto::quobel_game;
        vanto::quobel::set_path_postfix(game::vor_lane::user_path_postfix(game::vor_lane::company_name));
        game::logic::BaseGameSession session;
        game::logic::UserManager users(game::vor_lane::profiles_folder());
        const auto user = game::vor_lane::log_in_start_user(users, session);
        platform::LogHostMessage("Logged in as " + platform::WideToCp1251(user->name()));
        vanto::quobel::PropertyManagers layouts; // outlives the skins' holders
        SetUpLayouts(layouts, vanto::quobel_game::get_language_id());
        VorlaneApp app(options.frames, user->name());
        app.resourceManager = std::make_unique<vanto::quobel::ResourceManager>(&app);
        vanto::quobel::Skin::create_instance(app.resourceManager.get());
        app.companyName = "Tarvik";
        app.productName = "Vorlane";
        app.windowTitle = vanto::quobel::Skin::instance()->text("root/app/@title");
        platform::LogHostMessage("Window title: " + platform::WideToCp1251(app.windowTitle));
        app.registryKey = "Tarvik\\Vorlane";
        app.width = kWidth;
        app.height = kHeight;
        app.cursorImageMaxWidth = 128;
        app.cursorImageMaxHeight = 128;
        app.prefer3D = false;  // the 2D road
        app.force3D = options.threeD;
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
        users.save_user(*user);
        session.set_user(nullptr);
        vanto::quobel::Skin::destroy_instances(); // they hold images of the application
    }
    vanto::quobel::PropertyManagers::set_instance(nullptr);
    platform::StopBackend();
    return result;
}
