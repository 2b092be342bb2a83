#include "session/folder_controller.h"

#include "base/virtual_clock.h"
#include "devices_world.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::CapturedLog;
using testing::kSmallBrowse;
using History = std::vector<std::string>;

class FolderControllerTest : public ::testing::Test {
protected:
    VirtualClock clock;
    std::unique_ptr<NodesSystem> tree = std::make_unique<NodesSystem>(kSmallBrowse, "AA:BB:CC:DD:EE:FF", clock);
    FolderController folders{[this] { return tree.get(); }};
    CapturedLog log;
};

TEST_F(FolderControllerTest, SelectionDescendsFirstTabsAndReturnsToTheLastSubTabChosen) {
    const struct {
        const char* select;
        History history;  // afterwards; the last entry is the selected tab
    } steps[] = {
        // A fresh tree: down the first tabs to one without sub-tabs.
        {"root\\app", {"root\\app\\chain\\gate"}},
        {"root\\app\\tools", {"root\\app\\chain\\gate", "root\\app\\tools\\tuner"}},
        // A sibling replaces its sibling: one entry per parent folder.
        {"root\\app\\chain\\drive", {"root\\app\\tools\\tuner", "root\\app\\chain\\drive"}},
        {"root\\app\\tools\\looper", {"root\\app\\chain\\drive", "root\\app\\tools\\looper"}},
        // Back to a tab: the sub-tab last chosen under it.
        {"root\\app\\chain", {"root\\app\\tools\\looper", "root\\app\\chain\\drive"}},
        // A tab without sub-tabs is selected itself.
        {"root\\app\\ctl", {"root\\app\\tools\\looper", "root\\app\\chain\\drive", "root\\app\\ctl"}},
        // Back to the app folder: where the user was last.
        {"root\\app", {"root\\app\\tools\\looper", "root\\app\\chain\\drive", "root\\app\\ctl"}},
        {"root\\app\\tools", {"root\\app\\chain\\drive", "root\\app\\ctl", "root\\app\\tools\\looper"}},
    };
    for (const auto& step : steps) {
        folders.setSelectedFolderPath(step.select);
        EXPECT_EQ(folders._selectedFoldersList, step.history) << "after selecting " << step.select;
    }
    EXPECT_EQ(folders.getSelectedFolder(), "root\\app\\tools\\looper");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FolderControllerTest, RefusesWhatIsNotATabAndForgetsTabsThatAreGone) {
    EXPECT_EQ(folders.getSelectedFolder(), std::nullopt);
    folders.setSelectedFolderPath("root\\app\\nowhere");
    folders.setSelectedFolderPath("root\\app\\ctl\\tempo");  // not a tab, no tabs below
    EXPECT_TRUE(folders._selectedFoldersList.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FolderController - setSelectedFolderPath: invalid node as argument",
                                                   "FolderController - setSelectedFolder: failed."}));

    folders.setSelectedFolderPath("root\\app\\chain\\drive");
    folders.setSelectedFolderPath("root\\app\\tools\\looper");
    // The device is browsed again and reports a tree without the drive tab.
    tree =
        std::make_unique<NodesSystem>(testing::rows({R"(root:{"type":"item"})", R"(root\app:{"type":"item"})",
                                                     R"(root\app\chain:{"type":"item","item_type":"hfolder"})",
                                                     R"(root\app\chain\gate:{"type":"item","item_type":"hfolder"})",
                                                     R"(root\app\tools:{"type":"item","item_type":"hfolder"})",
                                                     R"(root\app\tools\looper:{"type":"item","item_type":"hfolder"})"}),
                                      "AA:BB:CC:DD:EE:FF", clock);
    log.lines().clear();

    folders.setSelectedFolderPath("root\\app\\chain");
    EXPECT_EQ(folders._selectedFoldersList, (History{"root\\app\\tools\\looper", "root\\app\\chain\\gate"}));
    // Passed over once for "chain" and once for "gate" on the way down, then dropped.
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            "FolderController - setSelectedFolderPath: invalid nodePath in _selectedFoldersList.",
            "FolderController - setSelectedFolderPath: invalid nodePath in _selectedFoldersList.",
            "FolderController - _setNewSelectedPath: invalid nodePath in _selectedFoldersList. will delete it."}));
}

}  // namespace
}  // namespace ferlo
