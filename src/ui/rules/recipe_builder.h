#pragma once

// The recipe builder's state and arithmetic: which recipe curves take part,
// the bumps the user places on them, the length change, and the curves that
// come out. Curves are kept and computed in the device's units; only what is
// shown is turned into Fahrenheit. Arrays are named by their paths, never
// held: a later browse replaces the tree.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// One raised-cosine bump: full height `y` at time `x`, nothing at `x ± radius`.
struct ArrayEdit {
    double x = 0;       // seconds from the start
    double radius = 0;  // half-width in seconds, 10 to 600
    double y = 0;       // height in the array's device unit, -30 to 30
    friend bool operator==(const ArrayEdit&, const ArrayEdit&) = default;
};

struct BuilderData {
    std::string path;  // the array's absolute path
    std::vector<ArrayEdit> edits;
};

// One array as the device held it, the curve the edits are placed on.
struct CurveSource {
    std::string path;
    std::string desc;
    std::vector<double> raw;  // device units
    double min = 0, max = 0;
};

inline constexpr double kMinRadius = 10, kMaxRadius = 600;
inline constexpr double kMaxHeight = 30;
inline constexpr int kTimeStep = 10;
inline constexpr std::size_t kShortestForRemoval = 60, kLongestForAddition = 1200;

// Half-width and height from the sliders' positions (0 to 1) and back.
double radiusFromSlider(double position);
double sliderFromRadius(double radius);
double heightFromSlider(double position);
double sliderFromHeight(double height);

// What the user has made of the recipe's curves.
class BuilderItem {
public:
    std::vector<BuilderData> builderData;
    std::optional<std::string> selectedPath;
    int timeOffset = 0;
    bool editing = false;
    // The temperature array last chosen: the probe the recipe follows.
    std::optional<std::string> masterPath;
    // The arrays the first write of this run began from; empty before it. A
    // write changes the device's arrays, so from then on the edits are placed
    // on these: the preview and a retry after a refused curve would otherwise
    // add them a second time to the curves already written.
    std::vector<CurveSource> writtenFrom;

    // One entry per array (edits empty), `first` selected, no length change.
    void setBuilderData(const std::vector<std::string>& paths, const std::string& first, bool firstIsTemperature);
    // The user's choice of a curve: shown, edited, and the master when it is a temperature.
    void setSelectedNode(const std::string& path, bool isTemperature);
    // Stepping through the curves shows and edits them without making any the master.
    void stepToNode(const std::string& path);

    // The array to place the edits on: the one the first write began from, else `device`.
    const CurveSource& baseOf(const CurveSource& device) const;

    void startEditing();
    void edit_x(double t);
    void edit_radius01(double position);
    void edit_y01(double position);
    double get_edit_x() const;
    // The slider position, or the half-width in seconds.
    double get_edit_radius(bool inSeconds = false) const;
    double get_edit_y() const;
    // The edit being placed: none unless editing.
    std::optional<ArrayEdit> openEdit() const;

    void confirmEditing();
    void cancelEditing();
    bool canUndoEditing() const;
    void undoEditing();
    bool hasSomeEdits() const;

    void addTime() { timeOffset += kTimeStep; }
    void removeTime() { timeOffset -= kTimeStep; }

    const BuilderData* dataOf(const std::string& path) const;
    const BuilderData* selectedData() const;

private:
    BuilderData* selectedEntry();
    ArrayEdit* lastEdit();
    const ArrayEdit* lastEdit() const;
};

// The curve as it will be written, in device units: cut or stretched by
// `timeOffset` (stretched with copies of the last value), every bump added in
// the order made, then limited to [min, max] when the array has a range
// (max > min; an array without one keeps its values). No values, no curve.
std::vector<double> editedCurve(const std::vector<double>& raw, int timeOffset, const std::vector<ArrayEdit>& edits,
                                double min, double max);

// Device values as shown: Fahrenheit when the array shows it.
std::vector<double> shownCurve(std::vector<double> deviceValues, bool fahrenheit);

// The number of values the edited curve has.
std::size_t editedLength(std::size_t rawLength, int timeOffset);

// The length box's buttons.
bool canRemoveTime(std::size_t duration);
bool canAddTime(std::size_t duration);
// "Create recipe": not while an edit is open, and only when some curve was reshaped.
bool canCreateRecipe(const BuilderItem& item);

// The arrays that take part, relative to the module, from the master-probe
// options (none without that enumeration): the probe curves it offers, then
// power, airflow and drum.
std::vector<std::string> builderPaths(const std::vector<std::string>* masterProbeOptions);

// The option before or after the shown one, wrapping; none when the shown one
// is not an option.
std::optional<std::string> steppedOption(const std::vector<std::string>& options, const std::string& shown,
                                         int direction);

// The master-probe option that names the master curve (its desc, "BT" without
// one), compared without regard to case; none when no option does.
std::optional<std::string> masterProbeOption(const std::vector<std::string>& options,
                                             const std::optional<std::string>& masterDesc);

}  // namespace ferlo
