/*
 * Handles a real-valued parameter: its range, its text form, and writes from numbers or typed
 * text. The unit text selects one of three treatments: timer, temperature or plain number.
 * Temperatures are held in Celsius and converted only when shown or typed, following the unit node
 * in the same tree. Typed text goes through stringToValue to nodeFloatTransmitData, which finds
 * the node by path, sets a candidate within the range and queues it.
 */
#include "tree/node_float.h"

#include "base/text.h"
#include "tree/node_enum.h"
#include "tree/node_write.h"

#include <cmath>
#include <cstdio>

namespace ferlo {

namespace {

constexpr const char* kTemperatureUnitPath = "root\\sys\\temp_unit";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A whole number of at most ten characters, optionally signed; none for anything else.
std::optional<long long> parseTimerField(const std::string& text) {
    const auto t = trimmed(text);
    // The length limit also keeps the later multiplication by 3600 far inside the range of long
    // long.
    if (t.size() > 10) return std::nullopt;
    return parseWholeNumber(t);
}

// Whole seconds of a timer value; out-of-range values are bounded, not undefined.
long long wholeSeconds(double x) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(x > 0)) return 0;
    return x >= 1e15 ? 1000000000000000LL : static_cast<long long>(x);
}

// The width is a minimum: 5 becomes "05", while 125 keeps its three digits.
std::string zeroPadded(long long n, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, n);
    return buffer;
}

}  // namespace

void NodeFloat::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        // A JSON integer is ignored here. Of this type's own keys, only a changed value notifies.
        if (v.is_number_float()) setAndNotify(value, v.get<double>());
    } else if (key == "def") {
        readReal(v, def);
    } else if (key == "min") {
        readReal(v, min);
    } else if (key == "max") {
        readReal(v, max);
    } else if (key == "unit") {
        readText(v, unit);
    } else if (key == "shape") {
        readReal(v, shape);
    } else if (key == "inv") {
        // The flag travels as a number, where anything but zero means true; a JSON boolean leaves
        // inv as it was.
        long long flag = 0;
        if (readInteger(v, flag)) inv = flag != 0;
    } else if (key == "dec") {
        readInteger(v, dec);
    }
}

// NaN fails both comparisons and passes through, so it has to be refused earlier, as
// nodeFloatTransmitData does.
double NodeFloat::clampToRange(double x) const { return x < min ? min : (x > max ? max : x); }

void NodeFloat::setCandidateValue(double x) {
    takeCandidate(clampToRange(x));
    notifyListeners();
}

bool NodeFloat::isNodeTimer() const { return unit == "mm:ss" || unit == "hh:mm:ss"; }

const NodeEnum* NodeFloat::temperatureUnitNode() const {
    return dynamic_cast<const NodeEnum*>(findInSameTree(kTemperatureUnitPath));
}

// A temperature unit alone is not enough: without a unit node on the device the number is treated
// as plain and keeps its own unit text.
bool NodeFloat::isNodeTemp() const { return isTemperatureUnitText(unit) && temperatureUnitNode() != nullptr; }

std::string NodeFloat::getUnit() const {
    if (isNodeTemp()) return displayTemperatureUnit(temperatureUnitOf(temperatureUnitNode()));
    return unit;
}

// For 7325 seconds in "hh:mm:ss" the three getters give 2, 2 and 5.
std::optional<long long> NodeFloat::nodeTimerGetHH() const {
    if (unit != "hh:mm:ss") return std::nullopt;
    return wholeSeconds(getActualValue()) / 3600;
}

std::optional<long long> NodeFloat::nodeTimerGetMM() const {
    if (!isNodeTimer()) return std::nullopt;
    const auto s = wholeSeconds(getActualValue());
    // Without an hours field the minutes run past 59: 7325 seconds give 122.
    return unit == "hh:mm:ss" ? (s % 3600) / 60 : s / 60;
}

std::optional<long long> NodeFloat::nodeTimerGetSS() const {
    if (!isNodeTimer()) return std::nullopt;
    return wholeSeconds(getActualValue()) % 60;
}

std::string NodeFloat::toValueString(std::optional<double> customValue, bool includeUnit) const {
    // A custom value (the link editor shows what a range end stands for) is
    // formatted exactly as the node's own value would be.
    const double shown = customValue.value_or(getActualValue());
    if (isNodeTimer()) {
        // Zero, negative numbers and NaN appear as a timer that is not set.
        if (!(shown > 0)) return "--";
        const auto s = wholeSeconds(shown);
        const bool withHours = unit == "hh:mm:ss";
        std::string text = withHours ? std::to_string(s / 3600) + ":" : std::string();
        // 7325 seconds read "2:02:05" with hours and "122:05" without. The hours are not padded,
        // and includeUnit has no effect on timers.
        return text + zeroPadded(withHours ? (s % 3600) / 60 : s / 60, 2) + ":" + zeroPadded(s % 60, 2);
    }
    if (isNodeTemp()) {
        const auto shownUnit = getUnit();
        // Only the displayed number changes: a stored 20 is shown as 68 when Fahrenheit is
        // selected.
        const double x = unitIsFahrenheit(shownUnit) ? shown * 1.8 + 32 : shown;
        return formatFixed(x, dec) + (includeUnit ? shownUnit : "");
    }
    return formatFixed(shown, dec) + (includeUnit ? getUnit() : "");
}

// Returns false, with nothing sent, when the text cannot be read. A readable number outside the
// range is bounded rather than refused.
bool NodeFloat::stringToValue(DeviceDirectory& devices, const std::string& text) const {
    if (isNodeTimer()) {
        const auto fields = splitString(text, ":");
        const bool withHours = unit == "hh:mm:ss";
        if (fields.size() != (withHours ? 3u : 2u)) return false;
        std::vector<long long> numbers;
        for (const auto& field : fields) {
            auto n = parseTimerField(field);
            if (!n) return false;
            numbers.push_back(*n);
        }
        long long seconds = 0;
        if (withHours) {
            if (numbers[1] > 59 || numbers[2] > 59) return false;
            seconds = numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
        } else {
            // Only the seconds are limited here, so "90:00" is accepted and means 5400 seconds.
            if (numbers[1] > 59) return false;
            seconds = numbers[0] * 60 + numbers[1];
        }
        nodeFloatTransmitData(devices, physicalID, getPath(), clampToRange(static_cast<double>(seconds)));
        return true;
    }
    const bool temperature = isNodeTemp();
    const auto suffix = toUpper(temperature ? getUnit() : unit);
    std::string number = text;
    // The unit may be typed in either case or left out. "3.5 DB" with the unit "dB" leaves "3.5 ",
    // and the trimming below removes the blank.
    if (endsWith(toUpper(text), suffix)) number.resize(text.size() - suffix.size());
    auto x = parseReal(trimmed(number));
    if (!x) return false;
    double result = *x;
    // Must come before the bounds, which are in Celsius: a typed 68 becomes 20 and is then
    // compared with min and max.
    if (temperature && unitIsFahrenheit(getUnit())) result = (result - 32) / 1.8;
    if (result > max) result = max;
    if (result < min) result = min;
    nodeFloatTransmitData(devices, physicalID, getPath(), result);
    return true;
}

void nodeFloatTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                           double value) {
    auto* node = findNodeToWrite<NodeFloat>(devices, physicalID, path, "nodeFloatTxData");
    // Refused before the candidate is set, so the node keeps its present value.
    if (!node || refuseNonFinite(std::isfinite(value), "nodeFloatTxData")) return;
    node->setCandidateValue(value);
    // Sends the node's actual value instead of the argument, so the number written is the one
    // bounded by setCandidateValue.
    queueValueWrite(devices, physicalID, path, formatFixed(node->getActualValue(), 6));
}

// Maps 0 to 1 onto 0 to 1 along an exponential curve, where shape is the result at the midpoint.
// With shape 0.25, c is 9, and x = 0.5 gives (3 - 1) / (9 - 1) = 0.25.
double shapeFunction(bool inverted, double x, double shape) {
    x = x < 0 ? 0 : (x > 1 ? 1 : x);
    // NaN slips through the bounds above, as its comparisons are false.
    if (std::isnan(x)) x = 0;
    if (inverted) x = 1 - x;
    if (!(shape > 0 && shape < 1)) shape = 0.5;
    // Near 0.5 c approaches 1 and the formula below approaches 0 / 0, so the straight line it
    // tends to is used instead.
    if (shape > 0.49 && shape < 0.51) return x;
    const double c = (1 / shape - 1) * (1 / shape - 1);
    return (std::pow(c, x) - 1) / (c - 1);
}

std::string secondsToHHMMSS(double seconds) {
    const auto s = wholeSeconds(seconds);
    const auto hours = s / 3600;
    std::string text;
    // Hours appear only when there are any: 3725 gives "1:02:05" and 125 gives "02:05". Zero gives
    // "00:00", unlike toValueString.
    if (hours >= 1) text = std::to_string(hours) + ":";
    const auto minutes = hours >= 1 ? (s % 3600) / 60 : s / 60;
    return text + zeroPadded(minutes, 2) + ":" + zeroPadded(s % 60, 2);
}

NodeEnum* getTemperatureUnitNode(const DeviceDirectory& devices, const std::string& physicalID) {
    return dynamic_cast<NodeEnum*>(devices.getNodeFromPath(physicalID, kTemperatureUnitPath));
}

// Reads the actual value, so a newly chosen unit counts while it is still a candidate. Celsius is
// assumed when there is no unit node.
std::string temperatureUnitOf(const NodeEnum* unitNode) { return unitNode ? unitNode->getActualValue() : "C"; }

std::string getTemperatureUnit(const DeviceDirectory& devices, const std::string& physicalID) {
    return temperatureUnitOf(getTemperatureUnitNode(devices, physicalID));
}

bool unitIsFahrenheit(const std::string& unit) {
    const auto u = toUpper(unit);
    // The literal is split because F is a hex digit and would otherwise be read as part of the
    // \xB0 escape; the same holds for C.
    return u == "F" || u == "\xC2\xB0" "F";
}

bool isTemperatureUnitText(const std::string& unit) {
    const auto u = toUpper(unit);
    return u == "C" || u == "\xC2\xB0" "C" || u == "F";
}

std::string displayTemperatureUnit(const std::string& selected) {
    const auto u = toUpper(selected);
    if (u == "C") return "\xC2\xB0" "C";
    if (u == "F") return "\xC2\xB0" "F";
    // Any other text, including one that already has the degree sign, is returned unchanged.
    return selected;
}

}  // namespace ferlo
