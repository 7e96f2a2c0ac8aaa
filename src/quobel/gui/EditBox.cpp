/*
 * Implements a text box on top of the framework's edit widget. Each box takes a fresh id and
 * enters itself in a process-wide registry, through which the shared listener finds the box a key
 * query is meant for. The look is read from the skin once, during construction, and can be changed
 * afterwards through the setters. Text changes are found by comparison at each update, not at the
 * moment of typing.
 */
#include "quobel/gui/EditBox.h"

#include "quobel/gui/Skin.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetManager.h"

#include <map>
#include <utility>

namespace vanto::quobel {

namespace impl {

// Routes the widgets' queries to the box with the id they name.
class EBListener : public Kivo::EditListener {
public:
    void OnEditText(int, const std::u16string&) override {}
    bool AcceptKey(int id, int key) override
    {
        EditBox* box = EditBox::find(id);
        // An id with no registered box refuses the key.
        return box != nullptr && box->allow_key(key);
    }
    // Characters and pasted or inserted text are accepted without asking the box; only keys go
    // through allow_key.
    bool AcceptChar(int, char16_t) override { return true; }
    bool AcceptText(int, const std::u16string&) override { return true; }
};

} // namespace impl

namespace {

// The boxes by widget id; ids start at 1 and are never reused.
struct EditBoxRegistry {
    int counter = 0;
    std::map<int, EditBox*> boxes;
    impl::EBListener listener;

    static EditBoxRegistry& instance()
    {
        // Created on first use, so the registry exists before the first box takes its id from it.
        static EditBoxRegistry registry;
        return registry;
    }
};

int next_id() { return ++EditBoxRegistry::instance().counter; }

} // namespace

struct EditBox::Impl {
    Impl(EditBox* owner, Kivo::WidgetContainer* container, std::string path)
        : skin_path(std::move(path)), container(container), owner(owner)
    {
    }
    // Runs as a member of EditBox is destroyed, after the destructor's body but before the
    // EditWidget base goes, so the container is still handed a live widget. The container must
    // therefore outlive the box.
    ~Impl()
    {
        if (container)
            container->RemoveWidget(owner);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::string skin_path;
    // The image that is drawn, whether it came from the skin or from set_background_image.
    Kivo::Image* background = nullptr;
    Kivo::SharedImageRef background_ref; // keeps a skin image loaded
    std::function<void()> on_text_changed;
    // Starts empty, so text set before the first update is reported by that update.
    std::u16string last_text;
    Kivo::WidgetContainer* container;
    EditBox* owner;
};

EditBox* EditBox::find(int id)
{
    const auto& boxes = EditBoxRegistry::instance().boxes;
    const auto it = boxes.find(id);
    return it == boxes.end() ? nullptr : it->second;
}

Kivo::EditListener& EditBox::listener() { return EditBoxRegistry::instance().listener; }

EditBox::EditBox(Kivo::WidgetContainer* container)
    : Kivo::EditWidget(next_id(), &listener()), impl_(std::make_unique<Impl>(this, container, std::string()))
{
    // Registered before the widget joins the container, so that a query made from then on finds
    // the box.
    EditBoxRegistry::instance().boxes[mId] = this;
    if (container)
        container->AddWidget(this);
}

EditBox::EditBox(Kivo::WidgetContainer* container, const std::string& path)
    : Kivo::EditWidget(next_id(), &listener()), impl_(std::make_unique<Impl>(this, container, path))
{
    EditBoxRegistry::instance().boxes[mId] = this;
    // Read before joining the container, which therefore receives a box already placed and
    // coloured.
    read_skin();
    if (container)
        container->AddWidget(this);
}

// Once the id is erased, find returns null for it for good, as ids are not handed out again. The
// container is left afterwards, when impl_ is destroyed.
EditBox::~EditBox() { EditBoxRegistry::instance().boxes.erase(mId); }

void EditBox::read_skin()
{
    // The Skin instance must exist before a box is built from a path.
    Skin& skin = *Skin::instance();
    const std::string& p = impl_->skin_path;
    const math::Point2<int> at = skin.position(p);
    const math::Dimensions2<int> size = skin.dimensions(p);
    Resize(at.x, at.y, size.width, size.height);

    SetFont(nullptr);
    if (Kivo::Font* font = skin.find_font(p + "/font"))
        SetFont(font);

    impl_->background_ref = skin.find_image(p);
    impl_->background = impl_->background_ref.GetImage();

    const Kivo::Color transparent(0, 0, 0, 0);
    // Both start transparent, so a colour missing from the skin paints nothing.
    SetColor(COLOR_BKG, transparent);
    SetColor(COLOR_OUTLINE, transparent);
    const auto colour = [&](const char* suffix, int index) {
        // A missing entry leaves the colour as it was: transparent for background and border, the
        // widget's own for text and highlight.
        if (skin.value_exists(p + suffix, "color"))
            SetColor(index, skin.color(p + suffix));
    };
    // The widget draws over the image, so with an image these two stay transparent to keep it
    // visible.
    if (!impl_->background) {
        colour("/background", COLOR_BKG);
        colour("/border", COLOR_OUTLINE);
    }
    colour("/text", COLOR_TEXT);
    colour("/hilite", COLOR_HILITE);
    colour("/hilite_text", COLOR_HILITE_TEXT);
}

const std::string& EditBox::skin_path() const { return impl_->skin_path; }

void EditBox::set_text(const std::u16string& text) { SetText(text, true); }
const std::u16string& EditBox::text() const { return mString; }
void EditBox::set_font(Kivo::Font* font) { SetFont(font); }
void EditBox::set_max_chars(int count) { mMaxChars = count; }
void EditBox::set_max_pixels(int pixels) { mMaxPixels = pixels; }
void EditBox::set_background_color(const Kivo::Color& color) { SetColor(COLOR_BKG, color); }
void EditBox::set_outline_color(const Kivo::Color& color) { SetColor(COLOR_OUTLINE, color); }
void EditBox::set_text_color(const Kivo::Color& color) { SetColor(COLOR_TEXT, color); }
void EditBox::set_hilite_color(const Kivo::Color& color) { SetColor(COLOR_HILITE, color); }
void EditBox::set_hilite_text_color(const Kivo::Color& color) { SetColor(COLOR_HILITE_TEXT, color); }

void EditBox::set_background_image(Kivo::Image* image)
{
    impl_->background = image;
    // Gives up the skin's image. From here the caller keeps the new image alive for as long as the
    // box draws it; null means no image.
    impl_->background_ref.Release();
    MarkDirty();
}

Kivo::Image* EditBox::background_image() const { return impl_->background; }
void EditBox::set_on_text_changed(std::function<void()> callback) { impl_->on_text_changed = std::move(callback); }

void EditBox::set_focus()
{
    // A request made before the box has a widget manager is dropped, not remembered.
    if (mWidgetManager)
        mWidgetManager->SetFocus(this);
}

void EditBox::Update()
{
    Kivo::EditWidget::Update();
    // Several changes between two updates give one call, and a change undone before the next
    // update gives none.
    if (mString == impl_->last_text)
        return;
    // Taken first: a change the callback makes is reported at the next update.
    impl_->last_text = mString;
    if (impl_->on_text_changed)
        impl_->on_text_changed();
}

void EditBox::Draw(Kivo::Graphics* g)
{
    // Drawn first so that the text, selection and caret land on top of it.
    if (impl_->background)
        g->DrawImage(impl_->background, 0, 0);
    Kivo::EditWidget::Draw(g);
}

void EditBox::KeyChar(char16_t c) { Kivo::EditWidget::KeyChar(c); }

// Override to filter keys; returning false makes the shared listener refuse the key.
bool EditBox::allow_key(int) { return true; }

} // namespace vanto::quobel
