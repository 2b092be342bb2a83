#pragma once

#include "ui/rules/graphics_choice.h"

namespace ferlo {

// Looks at this machine and the environment, and sets how Qt Quick draws
// (see chooseGraphics). Call before the QGuiApplication is made.
GraphicsChoice setUpGraphics();

}  // namespace ferlo
