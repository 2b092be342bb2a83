/*
 * Checks when the software scene graph is chosen: on Linux without a GPU device node, unless a
 * back-end is named, or with software OpenGL forced even beside a GPU.
 */
#include "ui/rules/graphics_choice.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

TEST(GraphicsChoiceTest, SoftwareSceneGraphOnlyWithoutAGpuAndWithoutTheUsersOwnChoice) {
    struct Case {
        const char* what;
        GraphicsFacts facts;
        bool software;
    };
    // A fact that a row leaves out keeps its default.
    const Case cases[] = {
        {"a GPU", {.onLinux = true, .gpuDeviceNode = true}, false},
        {"no GPU", {.onLinux = true}, true},
        {"no GPU, the user's back-end", {.onLinux = true, .backendNamed = true}, false},
        {"a GPU, software OpenGL forced", {.onLinux = true, .softwareGlForced = true, .gpuDeviceNode = true}, true},
        {"not Linux: the platform's own API", {.onLinux = false}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseGraphics(c.facts).softwareSceneGraph, c.software) << c.what;
}

}  // namespace
}  // namespace ferlo
