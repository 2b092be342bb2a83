#pragma once

namespace ferlo {

// What the process can tell, before any window exists, about how it will draw.
struct GraphicsFacts {
    bool onLinux = false;
    // The user named a scene-graph back-end or graphics API (QT_QUICK_BACKEND,
    // QSG_RHI_BACKEND): theirs stands.
    bool backendNamed = false;
    // OpenGL is told to draw in software (LIBGL_ALWAYS_SOFTWARE).
    bool softwareGlForced = false;
    // A GPU the process may draw with: a render node under /dev/dri, or the
    // device node of a driver that draws without one (/dev/nvidia0).
    bool gpuDeviceNode = false;
};

struct GraphicsChoice {
    // Qt Quick's own software renderer instead of OpenGL. It draws on the
    // window's thread (its threaded loop stalled now and then under load here).
    bool softwareSceneGraph = false;
};

// Without a GPU, OpenGL falls back to a software rasteriser that maps a whole
// compiler into the process (about 60 MB here) and shades every pixel of every
// frame on several threads (well over a core with moving meters); Qt Quick's
// software renderer draws only what changed. With a GPU, or with the user's
// own choice, nothing is changed.
GraphicsChoice chooseGraphics(const GraphicsFacts& facts);

}  // namespace ferlo
