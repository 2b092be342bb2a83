#include "ui/device_view_models.h"

#include "session/application_core.h"
#include "tree/nodes_utils.h"
#include "ui/rules/header_lines.h"
#include "ui/rules/meters_layout.h"
#include "ui/logo_image_cache.h"
#include "ui/rules/nodes_set_watch.h"
#include "ui/ui_context.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace ferlo {

// --- DeviceNodesModel

DeviceNodesModel::DeviceNodesModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    if (context_) connect(context_, &UiContext::deviceSetChanged, this, &DeviceNodesModel::changed);
}

DeviceNodesModel::~DeviceNodesModel() = default;

void DeviceNodesModel::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    rewatch();
    emit changed();
}

void DeviceNodesModel::rewatch() {
    watch_.reset();
    if (!context_) return;
    watch_ = std::make_unique<NodesSetWatch>(context_->core().connectionSet(), physicalId_.toStdString(),
                                             watchedPaths(), [this] { emit changed(); });
}

// --- HeaderModel

std::vector<std::string> HeaderModel::watchedPaths() const {
    return {"root\\app\\on_off", "root\\sys\\alias", "root\\sys\\_name", "root\\sys\\_author"};
}

QString HeaderModel::title() const {
    if (!context_) return QStringLiteral("--");
    return QString::fromStdString(headerLinesOf(context_->core().connectionSet(), physicalId_.toStdString()).title);
}

QString HeaderModel::subtitle() const {
    if (!context_) return QStringLiteral("--");
    return QString::fromStdString(
        headerLinesOf(context_->core().connectionSet(), physicalId_.toStdString()).subtitle);
}

// --- MetersModel

namespace {

QVariantMap groupMap(const MeterGroup& group) {
    QVariantList meters;
    for (std::size_t i = 0; i < group.meters.size(); ++i) {
        meters.push_back(QVariantMap{{"path", QString::fromStdString(group.meters[i].path)},
                                     {"fraction", group.barFractions[i]}});
    }
    return {{"meters", meters},
            {"markMinus12", group.markMinus12},
            {"markMinus3", group.markMinus3},
            {"clipping", group.clipping}};
}

}  // namespace

MetersModel::MetersModel(QObject* parent) : DeviceNodesModel(parent) {
    // A re-browse may bring other meters: the watch is re-made with their paths.
    if (context_) connect(context_, &UiContext::deviceSetChanged, this, &MetersModel::meterTreeMayHaveChanged);
}

std::vector<std::string> MetersModel::currentMeterPaths() const {
    std::vector<std::string> paths;
    if (!context_) return paths;
    const auto layout = metersLayoutOf(context_->core().connectionSet(), physicalId_.toStdString());
    for (const auto& meter : layout.inputs.meters) paths.push_back(meter.path);
    for (const auto& meter : layout.outputs.meters) paths.push_back(meter.path);
    return paths;
}

void MetersModel::meterTreeMayHaveChanged() {
    if (watch_ && currentMeterPaths() == meterPaths_) return;
    rewatch();
}

std::vector<std::string> MetersModel::watchedPaths() const {
    meterPaths_ = currentMeterPaths();
    return meterPaths_;
}

QVariantMap MetersModel::inputs() const {
    if (!context_) return {};
    return groupMap(metersLayoutOf(context_->core().connectionSet(), physicalId_.toStdString()).inputs);
}

QVariantMap MetersModel::outputs() const {
    if (!context_) return {};
    return groupMap(metersLayoutOf(context_->core().connectionSet(), physicalId_.toStdString()).outputs);
}

bool MetersModel::empty() const {
    return !context_ || metersLayoutOf(context_->core().connectionSet(), physicalId_.toStdString()).empty();
}

qreal MetersModel::barLength(qreal fraction, qreal width) const { return meterBarLength(fraction, width); }

// --- LogoSourceModel

LogoSourceModel::LogoSourceModel(QObject* parent) : DeviceNodesModel(parent) {
    if (context_) connect(context_, &UiContext::storeChanged, this, &LogoSourceModel::changed);
    connect(this, &LogoSourceModel::changed, this, &LogoSourceModel::addressMayHaveChanged);
}

void LogoSourceModel::addressMayHaveChanged() {
    const QString logo = address();
    if (logo == fetchedAddress_) return;
    fetchedAddress_ = logo;
    const bool hadFile = !localFile_.isEmpty();
    localFile_.clear();
    if (hadFile) emit changed();
    LogoImageCache* cache = context_ ? context_->logoCache() : nullptr;
    if (logo.isEmpty() || !cache) return;
    cache->fetch(logo, [self = QPointer<LogoSourceModel>(this), logo](const QString& file) {
        if (!self || self->fetchedAddress_ != logo || file.isEmpty()) return;
        self->localFile_ = QUrl::fromLocalFile(file).toString();
        emit self->changed();
    });
}

std::vector<std::string> LogoSourceModel::watchedPaths() const { return {"root\\sys\\_logo"}; }

QString LogoSourceModel::address() const {
    if (!context_ || physicalId_.isEmpty()) return {};
    const std::string id = physicalId_.toStdString();
    if (auto url = getLogoURL(context_->core().connectionSet(), id)) return QString::fromStdString(*url);
    const auto cached = context_->core().connectionSet().getCachedBrowseResponse(id);
    if (!cached) return {};
    return QString::fromStdString(extractStringValueFromBrowseResponse(*cached, "root\\sys\\_logo"));
}


}  // namespace ferlo
