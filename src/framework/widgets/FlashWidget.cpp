#include "framework/widgets/FlashWidget.h"

namespace Kivo {

FlashWidget::FlashWidget(int id, FlashListener* listener) : mId(id), mListener(listener) {}

bool FlashWidget::PlayMovie(const std::string&) { return false; }

void FlashWidget::Draw(Graphics*) {}

}  // namespace Kivo
