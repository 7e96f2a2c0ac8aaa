#include "quobel/PropertyWnd.h"

#include <memory>

namespace vanto::quobel {

namespace {

std::unique_ptr<PropertyWnd>& slot()
{
    static std::unique_ptr<PropertyWnd> window;
    return window;
}

} // namespace

PropertyWnd& PropertyWnd::instance()
{
    std::unique_ptr<PropertyWnd>& window = slot();
    if (!window)
        window.reset(new PropertyWnd());
    return *window;
}

void PropertyWnd::destroy_instance()
{
    slot().reset();
}

} // namespace vanto::quobel
