/*
 * Falls back to software drawing only on Linux, where no back-end is named and OpenGL has no GPU
 * to use.
 */
#include "ui/rules/graphics_choice.h"

namespace ferlo {

GraphicsChoice chooseGraphics(const GraphicsFacts& facts) {
    GraphicsChoice choice;
    if (!facts.onLinux || facts.backendNamed) return choice;
    if (facts.gpuDeviceNode && !facts.softwareGlForced) return choice;
    choice.softwareSceneGraph = true;
    return choice;
}

}  // namespace ferlo
