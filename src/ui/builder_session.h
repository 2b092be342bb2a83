#pragma once

// The recipe builder's state as the device's session keeps it, so that it
// outlives the panel (a rebuilt panel finds the edits, and a recipe being sent
// goes on). Session data is emptied at a device's first browse, which drops
// all of it together with the tree whose paths it names.

#include "base/change_notifier.h"
#include "ui/rules/recipe_builder.h"
#include "ui/rules/recipe_writer.h"

#include <memory>
#include <string>

namespace ferlo {

class ConnectionsSet;
class NodeEnum;

inline constexpr char kBuilderItemKey[] = "builderItem";
inline constexpr char kBuilderSelectorKey[] = "builderSelectorNode";
inline constexpr char kBuilderModeKey[] = "builderMode";

struct BuilderSession {
    BuilderItem item;
    // Set while a recipe is being written: the builder and the panel's start
    // and stop wait for it.
    std::unique_ptr<RecipeWriter> writer;
    bool sending() const { return writer && writer->running(); }
    // The last word about a recipe sent, for the notification bar; `serial`
    // grows with each, so a panel tells a new one from one it has shown.
    std::string message;
    bool messageIsError = false;
    int serial = 0;
    // Whoever shows the builder redraws on it.
    ChangeNotifier changes;
};

// The session's builder, none when the device or the item is missing.
std::shared_ptr<BuilderSession> builderSession(const ConnectionsSet& devices, const std::string& id);
std::shared_ptr<NodeEnum> builderSelector(const ConnectionsSet& devices, const std::string& id);
bool builderModeFlag(const ConnectionsSet& devices, const std::string& id);
void setBuilderModeFlag(ConnectionsSet& devices, const std::string& id, bool on);
// True while a recipe goes to the device.
bool recipeBeingSent(const ConnectionsSet& devices, const std::string& id);

}  // namespace ferlo
