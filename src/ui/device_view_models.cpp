/*
 * Supplies the header lines, the level meters and the logo of one device. The models build on
 * NodeControlModel: each names the node paths it depends on, and the inherited changed signal
 * leads to a new read. The header works out its texts at every read, whereas the meters and the
 * logo keep their last result to tell whether anything really moved. The logo has a second,
 * delayed step, as its file comes back from the image cache through a callback.
 */
#include "ui/device_view_models.h"

#include "session/application_core.h"
#include "tree/nodes_utils.h"
#include "ui/rules/header_lines.h"
#include "ui/rules/meters_layout.h"
#include "ui/logo_image_cache.h"
#include "ui/ui_context.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace ferlo {

// --- HeaderModel

std::vector<std::string> HeaderModel::watchedPaths() const {
    // A node that headerLinesOf starts to use should be listed here too, or a change to it may
    // leave the lines stale.
    return {"root\\app\\on_off", "root\\sys\\alias", "root\\sys\\_name", "root\\sys\\_author"};
}

QString HeaderModel::title() const {
    if (!hasContext()) return QStringLiteral("--");
    return QString::fromStdString(headerLinesOf(devices(), id()).title);
}

QString HeaderModel::subtitle() const {
    if (!hasContext()) return QStringLiteral("--");
    return QString::fromStdString(
        headerLinesOf(devices(), id()).subtitle);
}

// --- MetersModel

namespace {

QVariantMap groupShape(const MeterGroup& group) {
    return {{"count", static_cast<int>(group.meters.size())},
            {"markMinus12", group.markMinus12},
            {"markMinus3", group.markMinus3},
            {"clipping", group.clipping}};
}

QList<qreal> groupFractions(const MeterGroup& group) {
    return {group.barFractions.begin(), group.barFractions.end()};
}

}  // namespace

MetersModel::MetersModel(QObject* parent) : NodeControlModel(parent) {
    // The first read happens at the first changed signal; until then the maps and the fraction
    // lists are empty.
    connect(this, &MetersModel::changed, this, &MetersModel::readMeters);
}

// The accepted meters, looked up again whenever the device set changes (a
// re-browse may bring other meters).
std::vector<std::string> MetersModel::watchedPaths() const {
    std::vector<std::string> paths;
    if (!hasContext()) return paths;
    const auto layout = metersLayoutOf(devices(), id());
    for (const auto& meter : layout.inputs.meters) paths.push_back(meter.path);
    for (const auto& meter : layout.outputs.meters) paths.push_back(meter.path);
    return paths;
}

void MetersModel::readMeters() {
    // Without a context an empty layout takes the place of the last one, so old bars and levels do
    // not linger.
    const auto layout = hasContext() ? metersLayoutOf(devices(), id()) : MetersLayout{};
    auto inputs = groupShape(layout.inputs);
    auto outputs = groupShape(layout.outputs);
    // The bar counts are in the shapes: a change of `empty` is a layout change.
    auto inputFractions = groupFractions(layout.inputs);
    auto outputFractions = groupFractions(layout.outputs);
    // Both comparisons must come before the moves below, which overwrite the old values.
    const bool shapeMoved = inputs != inputs_ || outputs != outputs_;
    const bool levelsMoved = inputFractions != inputFractions_ || outputFractions != outputFractions_;
    inputs_ = std::move(inputs);
    outputs_ = std::move(outputs);
    inputFractions_ = std::move(inputFractions);
    outputFractions_ = std::move(outputFractions);
    // All four members are stored before either signal, so a handler sees one consistent reading.
    // If only a bar goes from 0.4 to 0.5, levelsChanged is sent alone; if only the clip flag turns
    // on, layoutChanged is.
    if (shapeMoved) emit layoutChanged();
    if (levelsMoved) emit levelsChanged();
}

qreal MetersModel::barLength(qreal fraction, qreal width) const { return meterBarLength(fraction, width); }

// --- LogoSourceModel

LogoSourceModel::LogoSourceModel(QObject* parent) : NodeControlModel(parent) {
    // The address can come from a stored browse response, so a change in the store counts as a
    // change of this model.
    if (context()) connect(context(), &UiContext::storeChanged, this, &LogoSourceModel::changed);
    connect(this, &LogoSourceModel::changed, this, &LogoSourceModel::addressMayHaveChanged);
}

void LogoSourceModel::addressMayHaveChanged() {
    const QString logo = address();
    if (logo == fetchedAddress_) return;
    // Stored before any signal is sent: changed is connected to this very method, and the nested
    // call then finds the same address and returns at the test above.
    fetchedAddress_ = logo;
    const bool hadFile = !localFile_.isEmpty();
    localFile_.clear();
    if (hadFile) emit changed();
    LogoImageCache* cache = context() ? context()->logoCache() : nullptr;
    if (logo.isEmpty() || !cache) return;
    cache->fetch(logo, [self = QPointer<LogoSourceModel>(this), logo](const QString& file) {
        // The answer may come late. If the address went from A to B meanwhile, the file for A is
        // dropped, and the QPointer is null once the model is gone. An empty file name leaves the
        // source empty.
        if (!self || self->fetchedAddress_ != logo || file.isEmpty()) return;
        self->localFile_ = QUrl::fromLocalFile(file).toString();
        emit self->changed();
    });
}

std::vector<std::string> LogoSourceModel::watchedPaths() const { return {"root\\sys\\_logo"}; }

QString LogoSourceModel::address() const {
    if (!hasContext() || physicalId().isEmpty()) return {};
    // The tree comes first; the stored browse response is the fallback when the tree yields no
    // address.
    if (auto url = getLogoURL(devices(), id())) return QString::fromStdString(*url);
    const auto cached = devices().getCachedBrowseResponse(id());
    if (!cached) return {};
    return QString::fromStdString(extractStringValueFromBrowseResponse(*cached, "root\\sys\\_logo"));
}


}  // namespace ferlo
