/*
 * Builds a synthetic device's node tree as text for the benchmarks to parse and apply. One pass
 * adds each node to the browse response and, if it has a value, to the matching answer, so both
 * keep the same order. The output depends on the node count alone.
 */
#include "generated_device.h"

#include <string>

namespace ferlo::bench {

namespace {

void addRow(GeneratedDevice& device, const std::string& path, const std::string& description,
            const std::string& value) {
    device.browseResponse += path + ":" + description + "\r\n";
    device.browseJsonTexts.push_back(description);
    // The root and folders pass no value and get no answer row; other values must already be JSON
    // text, quotes included.
    if (!value.empty()) {
        const auto row = "{\"value\":" + value + "}";
        device.readRootAnswer += path + ":" + row + "\r\n";
        device.valueJsonTexts.push_back(row);
    }
}

}  // namespace

GeneratedDevice generateDevice(int nodeCount) {
    GeneratedDevice device;
    addRow(device, "root", R"({"type":"item","desc":"Generated"})", "");
    // The root counts, so a count of 1 or more gives exactly that many browse rows.
    int built = 1;
    for (int folder = 0; built < nodeCount; ++folder) {
        const auto folderPath = "root\\f" + std::to_string(folder);
        addRow(device, folderPath, R"({"type":"item","item_type":"vfolder","desc":"Folder )" + std::to_string(folder) + "\"}",
               "");
        ++built;
        // The count can run out inside a folder: 1000 nodes make 90 full folders, then f90 with 8
        // parameters.
        for (int i = 0; i < 10 && built < nodeCount; ++i, ++built) {
            const auto path = folderPath + "\\p" + std::to_string(i);
            // Folder 8, parameter 5 gives 1.525; the remainder keeps gains below the maximum of
            // 12.
            const auto x = std::to_string(folder % 7) + "." + std::to_string(i) + "25";
            switch (i % 5) {
                case 0:
                    addRow(device, path,
                           R"({"type":"float","desc":"Gain","value":)" + x +
                               R"(,"def":0.0,"min":-60.0,"max":12.0,"unit":"dB","shape":0.3,"dec":1})",
                           x);
                    break;
                case 1:
                    // The answer's C differs from the browse row's B, which shows that the answer
                    // was applied.
                    addRow(device, path, R"({"type":"enum","desc":"Mode","value":"B","options":["A","B","C","D"]})",
                           "\"C\"");
                    break;
                case 2:
                    addRow(device, path, R"({"type":"item","desc":"Name","value":"Clean channel"})",
                           "\"Crunch channel\"");
                    break;
                case 3:
                    addRow(device, path, R"({"type":"action","desc":"Tap","value":"idle","action_type":"tap"})",
                           "\"idle\"");
                    break;
                default:
                    addRow(device, path, R"({"type":"float","desc":"Mix","value":0.5,"max":100.0,"unit":"%"})",
                           "0." + std::to_string(i) + "5");
                    break;
            }
        }
    }
    return device;
}

}  // namespace ferlo::bench
