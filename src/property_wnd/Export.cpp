// The module's one export: the property window of this process, made on
// the first call.

#include "property_wnd/PropertyWindow.h"

extern "C" __attribute__((visibility("default"))) vanto::prop_wnd::PropertyWndInterface* property_wnd_interface()
{
    static vanto::prop_wnd::PropertyWindow window;
    return &window;
}
