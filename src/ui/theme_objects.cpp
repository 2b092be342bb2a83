/*
 * Turns seed colours and the platform's brightness into the colour schemes QML binds to. The base
 * theme has fixed seeds, while a device theme asks for its connection colour and falls back to the
 * base seed without a context or an id. Scheme objects live as long as their theme and are
 * refilled in place by update(), which context signals and a device's node watch trigger. The
 * UiContext must exist before a theme is built, because the signals are connected only in the
 * constructors.
 */
#include "ui/theme_objects.h"

#include "session/application_core.h"
#include "tree/nodes_utils.h"
#include "ui/rules/nodes_set_watch.h"
#include "ui/theme/color_scheme.h"
#include "ui/ui_context.h"

namespace ferlo {

BaseTheme::BaseTheme(QObject* parent) : QObject(parent) {
    if (auto* context = UiContext::current()) {
        connect(context, &UiContext::darkChanged, this, &BaseTheme::update);
    }
    update();
}

bool BaseTheme::dark() const {
    auto* context = UiContext::current();
    return context && context->dark();
}

void BaseTheme::update() {
    scheme_.setScheme(kBaseSeed, dark());
    warningScheme_.setScheme(kOrange500, dark());
    // Emitted after both schemes are set, so a handler that reads them sees the new brightness.
    emit brightnessChanged();
}

QColor BaseTheme::success() const { return qColorFromArgb(cachedColorScheme(kGreen500, dark()).primary); }

QColor BaseTheme::warning() const { return qColorFromArgb(cachedColorScheme(kOrange500, dark()).primary); }

QColor BaseTheme::greyScaleSurface() const {
    // The top byte is alpha, 0xDD of 0xFF or about 87 %; fromRgba keeps it, whereas QColor's QRgb
    // constructor would make the colour opaque.
    if (dark()) return QColor::fromRgba(0xDD000000);
    return qColorFromArgb(cachedColorScheme(kBaseSeed, false).surfaceContainerLowest);
}

DeviceTheme::DeviceTheme(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    if (context_) {
        connect(context_, &UiContext::darkChanged, this, &DeviceTheme::update);
        // The stored browse response is the colour of a device not connected yet.
        connect(context_, &UiContext::storeChanged, this, &DeviceTheme::update);
        connect(context_, &UiContext::deviceSetChanged, this, &DeviceTheme::update);
    }
    update();
}

// Defined here because destroying the unique_ptr needs the complete NodesSetWatch, which the
// header only declares.
DeviceTheme::~DeviceTheme() = default;

void DeviceTheme::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    rewatch();
    emit physicalIdChanged();
}

void DeviceTheme::setNodePath(const QString& path) {
    if (path == nodePath_) return;
    nodePath_ = path;
    rewatch();
    emit nodePathChanged();
}

void DeviceTheme::rewatch() {
    // The old watch goes first, so an emptied id leaves none behind.
    watch_.reset();
    if (context_ && !physicalId_.isEmpty()) {
        std::vector<std::string> paths{"root\\sys\\color", "root\\sys\\_color"};
        if (!nodePath_.isEmpty()) paths.push_back(nodePath_.toStdString());
        watch_ = std::make_unique<NodesSetWatch>(context_->core().connectionSet(), physicalId_.toStdString(),
                                                 std::move(paths), [this] { update(); });
    }
    update();
}

void DeviceTheme::update() {
    std::uint32_t seed = BaseTheme::kBaseSeed;
    if (context_ && !physicalId_.isEmpty()) {
        std::optional<std::string> path;
        if (!nodePath_.isEmpty()) path = nodePath_.toStdString();
        const Color colour = getConnectionColor(context_->core().connectionSet(), physicalId_.toStdString(), path);
        seed = argbOf(colour);
    }
    scheme_.setScheme(seed, context_ && context_->dark());
}

}  // namespace ferlo
