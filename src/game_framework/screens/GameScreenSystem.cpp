/*
 * Turns the actions of a game session into changes of the screen stack, the pause count and the
 * mouse cursor. init must run before any action can arrive, since it makes the session and hooks
 * the handlers to its dispatcher. Attach and detach only set state and push or pop; on_calculate,
 * run per step, advances the session and later frees the detached screen.
 */
#include "game_framework/screens/GameScreenSystem.h"

#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/BaseGameScreen.h"
#include "game_framework/screens/GameApp.h"

#include "framework/display/CursorDrawer.h"
#include "framework/display/Image.h"
#include "quobel/gui/A3dCursorDrawer.h"
#include "quobel/gui/ScreenControl.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/log/Fallbacks.h"

namespace vanto::quobel_game::gui {

namespace {

// The image drawer keeps the image it draws alive.
class SharedImageCursorDrawer : public Kivo::CursorImageDrawer {
public:
    // The base is initialised before the member, so it takes the raw pointer while the parameter
    // still holds the image; the move then hands that ownership to the member.
    explicit SharedImageCursorDrawer(std::shared_ptr<Kivo::Image> image)
        : Kivo::CursorImageDrawer(image.get()), shared_(std::move(image))
    {
    }

private:
    std::shared_ptr<Kivo::Image> shared_;
};

} // namespace

int cursor_id_for_name(const std::string& name)
{
    if (name == normal_cursor_name)
        return normal_cursor_id;
    if (name == "none")
        return no_cursor_id;
    // Anything else lands here, so "Normal" with a capital letter or an empty name also asks for a
    // custom cursor.
    return custom_cursor_id;
}

GameScreenSystem::GameScreenSystem(App& app)
    : quobel::ScreenSystem(*app.widgetManager, app.resource_manager()), app_(app)
{
}

GameScreenSystem::~GameScreenSystem()
{
    // The handlers capture this object and are registered on the session's dispatcher, so they
    // have to go while both still exist.
    registrator_.reset();
    game_screen_.reset();
    session_.reset();
}

void GameScreenSystem::init()
{
    // The registrator below is bound to this session's dispatcher, so the session has to come
    // first.
    session_ = create_session();
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(session_->dispatcher());
    for (const vanto::NameId& id : {attach_game_id, detach_game_id, pause_id, resume_id, set_cursor_id})
        registrator_->add_handler(id, [this](const logic::BaseAction& action) { on_action(action); });
}

void GameScreenSystem::on_action(const logic::BaseAction& action)
{
    if (action.id == attach_game_id) {
        const auto& attach = static_cast<const logic::AttachGameAction&>(action);
        game_screen_ = create_game_screen();
        game_screen_->control().set_dimensions({app_.width, app_.height});
        // A deferred screen is made and sized now but stays off the stack until
        // push_pending_game_screen is called.
        if (attach.push_now)
            push_screen(*game_screen_);
        else
            push_pending_ = true;
        attached_ = true;
    } else if (action.id == detach_game_id) {
        // A screen whose push is still pending never reached the stack; a pop here would remove
        // some other screen.
        if (!push_pending_)
            pop_screen();
        push_pending_ = false;
        // The screen object is kept for now; on_calculate drops it once it sees this flag cleared.
        attached_ = false;
    } else if (action.id == pause_id) {
        // Pauses nest: after two "pause" actions the first "resume" brings the count from 2 to 1
        // and the session still stands.
        ++pause_count_;
    } else if (action.id == resume_id) {
        if (pause_count_ <= 0) {
            // An unmatched "resume" must not leave the count below 0, where
            // the session would stand still while is_paused says it runs.
            vanto::warning_log().line() << "game screen system: \"resume\" without a \"pause\" ignored" << std::endl;
            pause_count_ = 0;
        } else {
            --pause_count_;
        }
    } else if (action.id == set_cursor_id) {
        set_cursor(static_cast<const logic::SetCursorAction&>(action).name);
    }
}

void GameScreenSystem::set_cursor(const std::string& name)
{
    // The name becomes a number first, then a derived class may remap it; a drawer is made only if
    // the mapped number is still 12.
    int id = cursor_id(cursor_id_for_name(name));
    if (id == custom_cursor_id) {
        std::shared_ptr<Kivo::BaseCursorDrawer> drawer = make_cursor_drawer(name);
        // Without a drawer the hand cursor (1) is selected, and the drawer set earlier for number
        // 12 stays as it was.
        if (drawer == nullptr)
            id = hand_cursor_id;
        else
            app_.SetCursorDrawer(custom_cursor_id, std::move(drawer));
    }
    app_.SetCursor(id);
}

std::shared_ptr<Kivo::BaseCursorDrawer> GameScreenSystem::make_cursor_drawer(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = session_ ? session_->resources() : nullptr;
    if (resources == nullptr)
        return {};
    // The name "sword" is looked up as "cursors/sword", first as an image and then as an
    // animation.
    const std::string path = "cursors/" + name;
    if (std::shared_ptr<Kivo::Image> image = resources->get_image(path))
        return std::make_shared<SharedImageCursorDrawer>(std::move(image));
    if (quobel::a3d::AnimationRef animation = resources->get_animation(path))
        return std::make_shared<quobel::A3DCursorDrawer>(std::move(animation));
    note_fallback("image", path);
    return {};
}

std::shared_ptr<logic::BaseGameSession> GameScreenSystem::create_session()
{
    return std::make_shared<logic::BaseGameSession>();
}

std::shared_ptr<BaseGameScreen> GameScreenSystem::create_game_screen()
{
    return std::make_shared<BaseGameScreen>(*this);
}

void GameScreenSystem::push_pending_game_screen()
{
    push_pending_ = false;
    if (game_screen_ != nullptr)
        push_screen(*game_screen_);
}

float GameScreenSystem::frame_time() const
{
    // The cast to an integer drops any fraction of a millisecond; a step of 16 ms gives 0.016.
    return static_cast<float>(static_cast<std::uint64_t>(app_.step_ms())) / 1000.0f;
}

void GameScreenSystem::on_calculate()
{
    if (pause_count_ == 0 && session_ != nullptr)
        session_->update(frame_time());
    // This comes after the update, so a detach handled during it frees the screen in the same
    // call, outside the action handler. It also runs while paused.
    if (!attached_ && game_screen_ != nullptr)
        game_screen_.reset();
}

} // namespace vanto::quobel_game::gui
