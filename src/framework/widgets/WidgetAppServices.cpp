/*
 * Holds the shared application pointer, null until the shell sets it.
 */
#include "framework/widgets/WidgetAppServices.h"

namespace Kivo {

WidgetAppServices* gWidgetApp = nullptr;

}  // namespace Kivo
