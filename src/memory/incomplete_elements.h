#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;
class ItemListTransfers;

// Elements that broken uploads left on devices that went away mid-transfer.
// Each goes as soon as its device is back and browsed, provided its slot
// still holds it under the name the upload gave it; a slot that holds
// anything else by then (the device was reset, someone put another element
// there) is left alone and the element forgotten.
class IncompleteElements {
public:
    struct Element {
        std::string physicalID;
        std::string listPath;
        int slot = -1;
        std::string name;
    };
    enum class Outcome { removed, gone, failed };
    // Told what became of each element: removed, gone by itself (the slot
    // holds something else), or the removal failed (the device refused it).
    using Report = std::function<void(const Element&, Outcome)>;

    IncompleteElements(ConnectionsSet& devices, Clock& clock, Report report = {});
    ~IncompleteElements();
    IncompleteElements(const IncompleteElements&) = delete;
    IncompleteElements& operator=(const IncompleteElements&) = delete;

    void add(Element element);
    const std::vector<Element>& waiting() const { return waiting_; }

private:
    void look();
    void remove(const Element& element);

    ConnectionsSet& devices_;
    Clock& clock_;
    Report report_;
    std::vector<Element> waiting_;
    // Removals under way, one per device at a time.
    std::vector<std::shared_ptr<ItemListTransfers>> removing_;
    Subscription watch_;
    bool lookQueued_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
