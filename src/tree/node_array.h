#pragma once

#include "tree/device_directory.h"
#include "tree/node_with_candidate.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ferlo {

using ByteList = std::vector<std::uint8_t>;

// A series of numbers packed two bytes each into a text ("b2d0" integers,
// "b2d1" tenths). Both bytes of a pair have the top bit set, so the packed text
// never holds a zero, a quote, a backslash or any other ASCII character.
class NodeArray : public NodeWithCandidate<ByteList> {
public:
    NodeArray(std::string nodeName, Node* parentNode, const Context& context)
        : NodeWithCandidate(std::move(nodeName), parentNode, context) {}

    const char* typeKeyword() const override { return "array"; }
    const char* className() const override { return "NodeArray"; }
    void interpretField(const std::string& key, const Json& value) override;
    // Every value of it notifies, changed or not.
    bool unchangedRowsMatter() const override { return true; }

    const ByteList& getActualValue() const { return candidateValue ? *candidateValue : value; }
    int getDataSize() const;
    std::size_t getLength() const;
    std::vector<double> getFloatData(bool visualData = true) const;
    bool isTemperatureArray() const;
    std::string getUnit() const;
    ByteList encode(const std::vector<double>& numbers) const;
    void setCandidateValue(ByteList bytes);

    ByteList value;
    std::string enc;
    std::string unit;
    long long dec = 0;
    double min = 0.0;
    double max = 0.0;
};

// Packing of one number, shared with tools that build arrays.
void encodePackedNumber(double number, bool tenths, ByteList& out);
double decodePackedNumber(std::uint8_t first, std::uint8_t second, bool tenths);

void nodeArrayTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                           const std::vector<double>& numbers, std::function<void(bool)> done);

}  // namespace ferlo
