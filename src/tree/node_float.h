#pragma once

#include "base/numbers.h"
#include "tree/device_directory.h"
#include "tree/node_with_candidate.h"

#include <optional>
#include <string>

namespace ferlo {

class NodeEnum;

// A real number in a range, with a unit, a display precision and a control curve.
class NodeFloat : public NodeWithCandidate<double> {
public:
    NodeFloat(std::string nodeName, Node* parentNode, const Context& context)
        : NodeWithCandidate(std::move(nodeName), parentNode, context) {}

    const char* typeKeyword() const override { return "float"; }
    const char* className() const override { return "NodeFloat"; }
    void interpretField(const std::string& key, const Json& value) override;

    double getActualValue() const { return candidateValue ? *candidateValue : value; }
    // Clamped to [min, max].
    void setCandidateValue(double x);
    double clampToRange(double x) const;

    bool isNodeTimer() const;
    bool isNodeTemp() const;
    std::string getUnit() const;
    std::string toValueString(std::optional<double> customValue = std::nullopt, bool includeUnit = true) const;
    // Parses what the user typed and writes it through `devices`; false when
    // the text is not acceptable (nothing written).
    bool stringToValue(DeviceDirectory& devices, const std::string& text) const;

    std::optional<long long> nodeTimerGetHH() const;
    std::optional<long long> nodeTimerGetMM() const;
    std::optional<long long> nodeTimerGetSS() const;

    double value = 0.0;
    double def = 0.0;
    double min = 0.0;
    double max = 1.0;
    std::string unit;
    double shape = 0.5;
    bool inv = false;
    long long dec = 2;

private:
    // The device's temperature-unit enumeration, looked up in this node's tree.
    const NodeEnum* temperatureUnitNode() const;
};

void nodeFloatTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                           double value);

// Maps a control position in [0, 1] to a normalised value along the node's curve.
double shapeFunction(bool inverted, double x, double shape);
// 3725 -> "1:02:05", 125 -> "02:05".
std::string secondsToHHMMSS(double seconds);

NodeEnum* getTemperatureUnitNode(const DeviceDirectory& devices, const std::string& physicalID);
std::string getTemperatureUnit(const DeviceDirectory& devices, const std::string& physicalID);
// The unit a temperature-unit enumeration selects ("C" without one).
std::string temperatureUnitOf(const NodeEnum* unitNode);
bool unitIsFahrenheit(const std::string& unit);
bool isTemperatureUnitText(const std::string& unit);
std::string displayTemperatureUnit(const std::string& selected);

}  // namespace ferlo
