/*
 * Holds a number series as packed bytes and converts it both ways. Incoming text becomes one byte
 * per character, and getFloatData unpacks the bytes in pairs, turning Celsius into Fahrenheit for
 * display when the device's unit setting asks for it. Outgoing numbers are packed by encode, kept
 * as the candidate value and then queued as a quoted text. Readers go through getActualValue, so a
 * candidate hides the device's value while it is present.
 */
#include "tree/node_array.h"

#include "base/text.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_write.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {
constexpr std::uint32_t kMagnitudeMask = 0x1FFF;  // 13 bits: 0 to 8191
}

// The low seven bits go into the first byte, the upper six plus the sign into the second. For -300
// without tenths, 300 is 2 * 128 + 44, which gives the bytes 172 and 194.
void encodePackedNumber(double number, bool tenths, ByteList& out) {
    const bool negative = number < 0;
    double magnitude = std::fabs(number) * (tenths ? 10.0 : 1.0);
    // The tiny allowance keeps 2.3 * 10 (22.999999999999996) at 23 instead of
    // truncating it to 22.
    magnitude = std::isfinite(magnitude) ? std::floor(magnitude + 1e-9) : 0.0;
    // The remainder is taken before the cast because converting a double too large for 32 bits is
    // undefined. Magnitudes wrap at 8192, so 8200 is stored as 8.
    const auto m = static_cast<std::uint32_t>(std::fmod(magnitude, kMagnitudeMask + 1.0)) & kMagnitudeMask;
    out.push_back(static_cast<std::uint8_t>(128 + m % 128));
    out.push_back(static_cast<std::uint8_t>((negative ? 192 : 128) + m / 128));
}

double decodePackedNumber(std::uint8_t first, std::uint8_t second, bool tenths) {
    // The upper part is at most 63, so positive numbers use 128 to 191 here and negative ones 192
    // to 255. The pair 172, 194 gives -(44 + 2 * 128) = -300. Both bytes are expected to be 128 or
    // more.
    const bool negative = second > 191;
    const int base = negative ? 192 : 128;
    const double magnitude = (first - 128) + (second - base) * 128;
    const double number = negative ? -magnitude : magnitude;
    return tenths ? number * 0.1 : number;
}

void NodeArray::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        if (!v.is_string()) return;
        ByteList bytes;
        // Each character stands for one byte by its code, so the UTF-8 text must be decoded rather
        // than copied byte for byte.
        for (auto code : utf8CodePoints(v.get_ref<const std::string&>())) bytes.push_back(static_cast<std::uint8_t>(code));
        value = std::move(bytes);
        notifyListeners();
    } else if (key == "enc") {
        readText(v, enc);
    } else if (key == "unit") {
        readText(v, unit);
    } else if (key == "dec") {
        readInteger(v, dec);
    } else if (key == "min") {
        readReal(v, min);
    } else if (key == "max") {
        readReal(v, max);
    }
}

int NodeArray::getDataSize() const {
    const auto e = toUpper(enc);
    return (e == "B2D1" || e == "B2D0") ? 2 : 0;
}

// Halving drops an odd last byte, so five bytes count as two numbers and the pair access in
// getFloatData stays in range.
std::size_t NodeArray::getLength() const { return getDataSize() == 0 ? 0 : getActualValue().size() / 2; }

std::vector<double> NodeArray::getFloatData(bool visualData) const {
    std::vector<double> numbers;
    const auto length = getLength();
    if (length == 0) return numbers;
    const auto& bytes = getActualValue();
    const bool packed = enc == "b2d1" || enc == "b2d0";
    const bool tenths = enc == "b2d1";
    // Without a tree or a unit node the cast gives null, which temperatureUnitOf reads as "C", so
    // nothing is converted. Callers that need the stored numbers pass visualData as false.
    const bool toFahrenheit =
        visualData && isTemperatureArray() &&
        unitIsFahrenheit(temperatureUnitOf(dynamic_cast<const NodeEnum*>(findInSameTree("root\\sys\\temp_unit"))));
    numbers.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        double x = packed ? decodePackedNumber(bytes[2 * i], bytes[2 * i + 1], tenths) : 0.0;
        // 20 degrees Celsius comes out as 68.
        if (toFahrenheit) x = x * 1.8 + 32;
        numbers.push_back(x);
    }
    return numbers;
}

bool NodeArray::isTemperatureArray() const { return isTemperatureUnitText(unit); }

// The stored unit only marks the array as a temperature; the text returned follows the device's
// current setting.
std::string NodeArray::getUnit() const {
    if (!isTemperatureArray()) return unit;
    return displayTemperatureUnit(
        temperatureUnitOf(dynamic_cast<const NodeEnum*>(findInSameTree("root\\sys\\temp_unit"))));
}

ByteList NodeArray::encode(const std::vector<double>& numbers) const {
    ByteList bytes;
    if (enc != "b2d1" && enc != "b2d0") return bytes;
    bytes.reserve(numbers.size() * 2);
    for (double x : numbers) encodePackedNumber(x, enc == "b2d1", bytes);
    return bytes;
}

void NodeArray::setCandidateValue(ByteList bytes) {
    takeCandidate(std::move(bytes));
    notifyListeners();
}

void nodeArrayTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                           const std::vector<double>& numbers, std::function<void(bool)> done) {
    auto* node = findNodeToWrite<NodeArray>(devices, physicalID, path, "nodeArrayTransmitData");
    if (!node) return;
    // Checked before the candidate is set, because encodePackedNumber would turn an infinity or
    // NaN into a plain zero.
    const bool finite = std::all_of(numbers.begin(), numbers.end(), [](double x) { return std::isfinite(x); });
    if (refuseNonFinite(finite, "nodeArrayTransmitData")) {
        if (done) done(false);
        return;
    }
    // The node takes the new bytes before the message is queued, so listeners see them without
    // waiting for the device.
    node->setCandidateValue(node->encode(numbers));
    // Each byte travels as the character with its code, so the ASCII filter must stay off.
    std::string text = "\"";
    for (auto byte : node->getActualValue()) appendUtf8(text, byte);
    text += "\"";
    MessageCallback onComplete, onFail;
    // Without a done function both callbacks stay empty.
    if (done) {
        onComplete = [done](const std::string&) { done(true); };
        onFail = [done](const std::string&) { done(false); };
    }
    queueValueWrite(devices, physicalID, path, text, false, onComplete, onFail);
}

}  // namespace ferlo
