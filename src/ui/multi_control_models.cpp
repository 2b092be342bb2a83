/*
 * Presents a device's controller nodes as plain values and lists, and passes the user's choices on
 * to the tree and rule functions. One model covers a single multi controller, one the link between
 * a parameter and the controllers, one a program change list. Nodes are looked up again at each
 * call rather than kept, so no pointer outlives a change of the tree. watchedPaths gives the paths
 * of the nodes each model depends on, and it too is worked out from the current tree.
 */
#include "ui/multi_control_models.h"

#include "session/connections_set.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/multi_control_rules.h"

#include <QVariantMap>

namespace ferlo {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// The texts come from the "en" table, whatever language the system uses.
std::string catalogue(const char* key) { return lookupAppLocalizations("en")->text(key); }

// Node paths are separated by single backslashes, doubled here only for the C++ literal.
constexpr char kApplicationNamePath[] = "root\\sys\\_name";

}  // namespace

// --- MultiControlModel

std::optional<MultiControlNodeData> MultiControlModel::data() const {
    // The base for the getters and actions below: when it is empty they return an empty text, zero
    // or false, and the actions do nothing.
    if (!hasContext() || physicalId().isEmpty()) return std::nullopt;
    return getMCtrlData(devices(), id(), nodePath());
}

bool MultiControlModel::exists() const { return data().has_value(); }

QString MultiControlModel::title() const {
    const auto d = data();
    return d ? text(d->module->desc) : QString();
}

int MultiControlModel::activeLinks() const {
    const auto d = data();
    return d ? d->getNActiveLinks() : 0;
}

QString MultiControlModel::source() const {
    const auto d = data();
    return d ? text(d->src->getActualValue()) : QString();
}

QStringList MultiControlModel::sources() const {
    QStringList out;
    if (const auto d = data())
        for (const auto& option : d->src->options) out.append(text(option));
    return out;
}

bool MultiControlModel::arrowsActive() const {
    const auto d = data();
    return d && sourceArrowsActive(*d);
}

bool MultiControlModel::hasLearnRange() const {
    const auto d = data();
    // Tells whether the controller has a learn range at all; whether learning is going on is a
    // separate question, answered by learning().
    return d && d->getLearnRange() != nullptr;
}

bool MultiControlModel::learning() const {
    const auto d = data();
    return d && d->isLearning();
}

QString MultiControlModel::address() const {
    const auto d = data();
    return d ? text(learnBoxAddress(*d)) : QString();
}

double MultiControlModel::position() const {
    const auto d = data();
    return d ? controllerPosition(*d) : 0.0;
}

QVariantList MultiControlModel::menuEntries() const {
    QVariantList out;
    const auto d = data();
    if (!d) return out;
    // The texts are matched to the fields by position, so their order here must follow the struct.
    const MultiControlTexts texts{catalogue("removeAllLinks"), catalogue("startLearn"), catalogue("stopLearn")};
    // The key is what identifies an entry to choose(); the label is only for display. Entries are
    // always marked enabled, and the highlighted flag comes from the menu rules.
    for (const auto& entry : multiControlMenu(*d, texts)) {
        out.append(QVariantMap{{"label", text(entry.label)},
                               {"key", text(entry.key)},
                               {"icon", text(entry.icon)},
                               {"enabled", true},
                               {"highlighted", entry.highlighted}});
    }
    return out;
}

void MultiControlModel::choose(const QString& key) {
    // The controller is read again at the moment of the choice, so a menu left open after it has
    // gone has no effect.
    if (const auto d = data()) chooseMultiControlEntry(devices(), id(), *d, key.toStdString());
}

void MultiControlModel::previousSource() {
    // The last argument is the direction: false steps back, true steps forward.
    if (const auto d = data()) stepSource(devices(), id(), *d, false);
}

void MultiControlModel::nextSource() {
    if (const auto d = data()) stepSource(devices(), id(), *d, true);
}

void MultiControlModel::selectSource(const QString& option) {
    const auto d = data();
    // Only a text the source node lists among its options is sent. It goes to the path of the
    // source node, not to that of the controller.
    if (d && d->src->hasOption(option.toStdString()))
        nodeEnumTransmitData(devices(), id(), d->src->getPath(), option.toStdString());
}

void MultiControlModel::toggleLearn() {
    // The full qualification is needed: inside the class the member toggleLearn hides the free
    // function of the same name.
    if (const auto d = data()) ::ferlo::toggleLearn(devices(), id(), *d);
}

std::vector<std::string> MultiControlModel::watchedPaths() const {
    // These four are watched even while the controller can't be read, so that its arrival can be
    // noticed. For a node "root\a" they are the node itself, "root\a\src", "root\a\lrn" and
    // "root\a\_st".
    std::vector<std::string> paths{nodePath(), nodePath() + "\\src", nodePath() + "\\lrn", nodePath() + "\\_st"};
    if (const auto d = data()) {
        // Address settings can be null and are skipped, while each link slot adds its link node.
        for (const auto* setting : d->addressSettings)
            if (setting) paths.push_back(setting->getPath());
        for (const auto& slot : d->links) paths.push_back(slot.lnk->getPath());
    }
    return paths;
}

// --- MultiControlLinkModel

std::vector<MultiControlNodeData> MultiControlLinkModel::all() const {
    // Gives an empty list without a context or a device, so the searches below find no link.
    if (!hasContext() || physicalId().isEmpty()) return {};
    return devices().getMultiControllers(id());
}

bool MultiControlLinkModel::linked() const { return findLinkOf(all(), nodePath()).has_value(); }

QString MultiControlLinkModel::header() const {
    // One list serves both the search and the indexing. The place holds positions in this very
    // list, so it must not be used with the result of another all() call.
    const auto controllers = all();
    const auto place = findLinkOf(controllers, nodePath());
    return text(place ? controllers[place->controller].module->desc : catalogue("controllers"));
}

QString MultiControlLinkModel::minPath() const {
    const auto controllers = all();
    const auto place = findLinkOf(controllers, nodePath());
    // This is the path of the slot's own minimum node, not of the linked parameter. Without a link
    // it is empty.
    return place ? text(controllers[place->controller].links[place->slot].min->getPath()) : QString();
}

QString MultiControlLinkModel::maxPath() const {
    const auto controllers = all();
    const auto place = findLinkOf(controllers, nodePath());
    return place ? text(controllers[place->controller].links[place->slot].max->getPath()) : QString();
}

QString MultiControlLinkModel::rangeText(bool max) const {
    const auto controllers = all();
    const auto place = findLinkOf(controllers, nodePath());
    if (!place) return {};
    const auto& slot = controllers[place->controller].links[place->slot];
    // The parameter's node goes in along with the limit, as the text is made from both.
    return text(linkTrailingText(devices().getNodeFromPath(id(), nodePath()), max ? *slot.max : *slot.min));
}

QString MultiControlLinkModel::minText() const { return rangeText(false); }

QString MultiControlLinkModel::maxText() const { return rangeText(true); }

QVariantList MultiControlLinkModel::controllers() const {
    QVariantList out;
    const auto active = catalogue("activeLinks");
    // Rows keep the order of all(), because link() takes a row's position as its index. Filtering
    // or sorting here would link to the wrong controller.
    for (const auto& controller : all()) {
        // "ACTIVE LINKS: 2"
        auto line = QString::fromStdString(active + catalogue("titleSeparator")).toUpper() +
                    QString::number(controller.getNActiveLinks());
        out.append(QVariantMap{{"title", text(catalogue("linkTo") + " " + controller.module->desc)},
                               {"activeLinks", line},
                               {"canLink", controller.hasFreeSlot()}});
    }
    return out;
}

bool MultiControlLinkModel::link(int index) {
    // A negative index has to be stopped before the cast, where -1 would become the largest
    // std::size_t.
    if (index < 0) return false;
    const auto result = linkTarget(devices(), id(), all(), static_cast<std::size_t>(index), nodePath());
    // Sent whatever the result, so the display is read again after a refused link too; the return
    // value alone tells success.
    emit changed();
    return result == LinkResult::linked;
}

void MultiControlLinkModel::removeLink() {
    // The same test as in all(), needed here because devices() is used directly as well.
    if (!hasContext() || physicalId().isEmpty()) return;
    removeLinksOf(devices(), id(), all(), nodePath());
    emit changed();
}

std::vector<std::string> MultiControlLinkModel::watchedPaths() const {
    std::vector<std::string> paths{nodePath()};
    // Slots of all controllers are watched, not only the linked one: a link to this parameter can
    // turn up in any of them, and controllers() shows the link counts of each.
    for (const auto& controller : all())
        for (const auto& slot : controller.links) {
            paths.push_back(slot.lnk->getPath());
            paths.push_back(slot.min->getPath());
            paths.push_back(slot.max->getPath());
        }
    return paths;
}

// --- MidiPcScreenModel

bool MidiPcScreenModel::exists() const {
    if (!hasContext() || physicalId().isEmpty()) return false;
    // The cast gives null both for a missing node and for one of another kind. A control alone
    // isn't enough: the node its ref names must be there too.
    const auto* control = dynamic_cast<NodeControl*>(devices().getNodeFromPath(id(), nodePath()));
    return control && devices().getNodeFromPath(id(), control->ref) != nullptr;
}

QString MidiPcScreenModel::applicationName() const {
    // Needs only a context, not a device id; without a name the catalogue's "noValue" text is
    // shown.
    const auto name = hasContext() ? getApplicationName(devices(), id()) : std::nullopt;
    return text(name ? *name : catalogue("noValue"));
}

QString MidiPcScreenModel::title() const {
    // This test vouches for both pointers used below without a check of their own, so it has to
    // stay in front of them.
    if (!exists()) return {};
    const auto* control = dynamic_cast<NodeControl*>(devices().getNodeFromPath(id(), nodePath()));
    const auto* list = devices().getNodeFromPath(id(), control->ref);
    return text(control->desc + catalogue("programChangeTitleSeparator") + list->desc);
}

std::optional<std::vector<long long>> MidiPcScreenModel::list() const {
    // No value means there was nothing to read, which is different from a list without entries;
    // rows() shows both as no rows.
    if (!hasContext() || physicalId().isEmpty()) return std::nullopt;
    return editor_.currentList(devices(), id(), nodePath());
}

QVariantList MidiPcScreenModel::rows() const {
    QVariantList out;
    const auto numbers = list();
    if (!numbers) return out;
    // The position in the list makes the row's label and is also the index that change() expects.
    for (std::size_t i = 0; i < numbers->size(); ++i) {
        const auto number = (*numbers)[i];
        out.append(QVariantMap{{"label", text(programChangeRowLabel(i))},
                               {"number", static_cast<qlonglong>(number)},
                               {"assigned", isProgramChange(number)}});
    }
    return out;
}

bool MidiPcScreenModel::duplicates() const {
    const auto numbers = list();
    // A list that can't be read counts as having no duplicates.
    return numbers && hasDuplicatePrograms(*numbers);
}

void MidiPcScreenModel::change(int index, int step) {
    if (!hasContext() || physicalId().isEmpty() || index < 0) return;
    // The step is relative to the current number. changed is emitted only when the editor reports
    // that it made the change.
    if (editor_.change(devices(), id(), nodePath(), static_cast<std::size_t>(index), step)) emit changed();
}

std::vector<std::string> MidiPcScreenModel::watchedPaths() const {
    std::vector<std::string> paths{nodePath(), kApplicationNamePath};
    if (hasContext() && !physicalId().isEmpty())
        if (const auto* control = dynamic_cast<NodeControl*>(devices().getNodeFromPath(id(), nodePath())))
            paths.push_back(control->ref);
    return paths;
}

}  // namespace ferlo
