/*
 * Gathers facts about the platform, the environment variables and the GPU device nodes, lets
 * chooseGraphics decide from them, and switches Qt Quick to its software renderer when the choice
 * says so.
 */
#include "ui/graphics_setup.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

#include <filesystem>
#include <system_error>

namespace ferlo {

namespace {

bool hasGpuDeviceNode() {
    std::error_code error;
    // A missing or unreadable directory sets error and ends the loop without an exception.
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", error);
}

// Unset, blank, 0 and false in either case count as false; anything else, even no, counts as true.
bool isTrue(const char* name) {
    const QByteArray value = qgetenv(name).trimmed().toLower();
    return !value.isEmpty() && value != "0" && value != "false";
}

}  // namespace

GraphicsChoice setUpGraphics() {
    GraphicsFacts facts;
#ifdef Q_OS_LINUX
    facts.onLinux = true;
#endif
    facts.backendNamed = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    facts.softwareGlForced = isTrue("LIBGL_ALWAYS_SOFTWARE");
    facts.gpuDeviceNode = facts.onLinux && hasGpuDeviceNode();
    const GraphicsChoice choice = chooseGraphics(facts);
    if (choice.softwareSceneGraph) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

}  // namespace ferlo
