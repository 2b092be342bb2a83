// ferlo-control: the desktop program. It prepares the process, makes the
// application and its window, and runs the event loop until the window closes.

#include "app/ferlo_application.h"
#include "host/windows_host.h"
#include "ui/graphics_setup.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(FerloPlugin)

namespace {

// Windows: the title bar follows the user's light/dark setting as it changes.
class TitleBarThemeFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "windows_generic_MSG") ferlo::windows_host::handleNativeMessage(message);
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    ferlo::windows_host::attachConsole();
    const ferlo::windows_host::ComApartment com;

    ferlo::setUpGraphics();
    QGuiApplication::setApplicationName(QStringLiteral("Ferlo-Control"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ferlo"));
    QGuiApplication application(argc, argv);  // Qt hands the arguments on as UTF-8 itself
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/Images/app_icon.png")));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TitleBarThemeFilter titleBarTheme;
    application.installNativeEventFilter(&titleBarTheme);

    ferlo::FerloApplication ferlo({});
    ferlo.start();

    QQmlApplicationEngine engine;
    std::unique_ptr<QQuickWindow> window(ferlo.loadWindow(engine));
    if (!window) return 1;  // the engine said why on the standard error
    ferlo::windows_host::applyTitleBarTheme(static_cast<std::uintptr_t>(window->winId()));
    return QGuiApplication::exec();
}
