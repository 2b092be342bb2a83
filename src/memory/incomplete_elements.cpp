/*
 * Keeps a list of broken elements and tries to delete each one when its device is browsed. add()
 * and changes of the device set both lead to look(), which queues a single pass on the clock; the
 * pass hands each ready element to remove(). That one checks the slot against the tree and deletes
 * through an ItemListTransfers of its own. An element leaves the list when its outcome is known,
 * and the subscription lasts only while elements wait.
 */
#include "memory/incomplete_elements.h"

#include "base/debug_log.h"
#include "memory/element_format.h"
#include "memory/item_list_transfers.h"
#include "session/connections_set.h"
#include "tree/node_list.h"

#include <algorithm>

namespace ferlo {

namespace {

// The name is left out on purpose: a slot holds one element, so a newer leftover in the same slot
// replaces the older entry in add().
bool sameElement(const IncompleteElements::Element& a, const IncompleteElements::Element& b) {
    return a.physicalID == b.physicalID && a.listPath == b.listPath && a.slot == b.slot;
}

}  // namespace

IncompleteElements::IncompleteElements(ConnectionsSet& devices, Clock& clock, Report report)
    : devices_(devices), clock_(clock), report_(std::move(report)) {}

IncompleteElements::~IncompleteElements() = default;

void IncompleteElements::add(Element element) {
    std::erase_if(waiting_, [&](const Element& e) { return sameElement(e, element); });
    logLine("IncompleteElements (" + element.physicalID + "): slot " + std::to_string(element.slot) + " of " +
            element.listPath + " holds an incomplete element, removed when the device is back");
    waiting_.push_back(std::move(element));
    if (!watch_.isActive()) watch_ = devices_.subscribe([this] { look(); });
    // The device may be browsed already, in which case no further change of the set would announce
    // it.
    look();
}

void IncompleteElements::look() {
    // Device-set changes arrive in the middle of a browse: the removal starts
    // from the loop, once the change is whole.
    if (lookQueued_) return;
    lookQueued_ = true;
    clock_.callLater(0, [this, weak = std::weak_ptr<int>(alive_)] {
        if (weak.expired()) return;
        lookQueued_ = false;
        // A copy, because remove() can erase from `waiting_` before it returns, which would
        // invalidate the loop's iterators.
        const auto ready = waiting_;
        for (const auto& element : ready) {
            if (!devices_.isBrowsed(element.physicalID)) continue;
            const bool busy = std::any_of(removing_.begin(), removing_.end(), [&](const auto& transfers) {
                return transfers->physicalID() == element.physicalID;
            });
            // A second element of the same device is skipped in this pass and stays in `waiting_`
            // for a later one.
            if (!busy) remove(element);
        }
    });
}

void IncompleteElements::remove(const Element& element) {
    const auto forget = [this, element](Outcome outcome) {
        std::erase_if(waiting_, [&](const Element& e) { return sameElement(e, element); });
        if (waiting_.empty()) watch_.reset();
        if (report_) report_(element, outcome);
    };
    const auto* list = dynamic_cast<const NodeList*>(devices_.getNodeFromPath(element.physicalID, element.listPath));
    // A negative slot turns into a huge unsigned number here and fails the range test below like
    // any slot past the end.
    const auto slot = static_cast<std::size_t>(element.slot);
    if (!list || slot >= list->value.size() || headerName(list->value[slot]) != element.name) {
        logLine("IncompleteElements (" + element.physicalID + "): slot " + std::to_string(element.slot) + " of " +
                element.listPath + " no longer holds \"" + element.name + "\": left alone");
        forget(Outcome::gone);
        return;
    }
    auto transfers = ItemListTransfers::create(devices_, clock_, element.physicalID, element.listPath, {});
    // Stored before the deletion starts, since deleteAtIdx() calls back at once when it refuses,
    // and the callback erases this entry.
    removing_.push_back(transfers);
    transfers->deleteAtIdx(element.slot,
                           [this, transfers, element, forget, weak = std::weak_ptr<int>(alive_)](bool failed) {
                               if (weak.expired()) return;
                               std::erase(removing_, transfers);
                               // Gone again before it could be removed: next time it is back.
                               if (failed && !devices_.isBrowsed(element.physicalID)) return;
                               forget(failed ? Outcome::failed : Outcome::removed);
                           });
}

}  // namespace ferlo
