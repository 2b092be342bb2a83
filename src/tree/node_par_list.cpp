/*
 * Takes a parameter's choices from another node, the list that `ref` names in the same tree.
 * Queries read that list's current elements, while a subscription made when `ref` arrives passes
 * its changes to this node's listeners. A write checks the element against the list, makes it the
 * candidate and queues what the node then holds.
 */
#include "tree/node_par_list.h"

#include "tree/node_list.h"
#include "tree/node_write.h"

#include <algorithm>

namespace ferlo {

void NodeParList::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        if (v.is_string()) setAndNotify(value, v.get<std::string>());
    } else if (key == "ref") {
        if (!v.is_string()) return;
        ref = v.get<std::string>();
        // Only a list that already exists can be followed; a list built later
        // is still found by every query, which looks it up by path.
        listSubscription_.reset();
        if (auto* list = dynamic_cast<NodeList*>(findInSameTree(ref)))
            listSubscription_ = list->subscribe([this] { notifyListeners(); });
    }
}

// Null when no NodeList is found at `ref`; option queries then come out empty and
// setCandidateValue does nothing.
const NodeList* NodeParList::referencedList() const { return dynamic_cast<const NodeList*>(findInSameTree(ref)); }

std::vector<std::string> NodeParList::getAllOptions() const {
    const auto* list = referencedList();
    return list ? list->value : std::vector<std::string>{};
}

std::vector<std::string> NodeParList::getAllNonEmptyOptions() const {
    auto options = getAllOptions();
    // Works on a copy, and positions shift: from "A", "", "B" the last element moves from index 2
    // to 1.
    options.erase(std::remove(options.begin(), options.end(), std::string()), options.end());
    return options;
}

std::size_t NodeParList::getNElements() const { return getAllOptions().size(); }
std::size_t NodeParList::getNValidElements() const { return getAllNonEmptyOptions().size(); }

void NodeParList::setCandidateValue(const std::string& element) {
    const auto* list = referencedList();
    if (!list) return;
    // An element the list lacks leaves the candidate as it was, yet listeners are still notified.
    if (std::find(list->value.begin(), list->value.end(), element) != list->value.end()) takeCandidate(element);
    notifyListeners();
}

void nodeParListTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                             const std::string& element) {
    auto* node = findNodeToWrite<NodeParList>(devices, physicalID, path, "nodeParListTxData");
    if (!node) return;
    node->setCandidateValue(element);
    // This need not be the argument, since an element missing from the list was not taken.
    queueValueWrite(devices, physicalID, path, jsonQuote(node->getActualValue()));
}

}  // namespace ferlo
