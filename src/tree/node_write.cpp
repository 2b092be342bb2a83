/*
 * Builds the write message for a node's value and the key by which a newer write replaces a queued
 * one.
 */
#include "tree/node_write.h"

namespace ferlo {

std::string writeCommandPrefix(const std::string& path) { return "write " + path; }

std::string writeReplacementKey(const std::string& path) { return writeCommandPrefix(path) + ":"; }

bool refuseNonFinite(bool finite, const char* routine) {
    // Returns true for a refused value, so the caller must stop there.
    if (!finite) logLine(std::string(routine) + ". refused a value that is not a finite number.");
    return !finite;
}

void queueValueWrite(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                     const std::string& jsonValue, bool forceAsciiCheck, MessageCallback onComplete,
                     MessageCallback onFail) {
    // The value goes in verbatim and must already be JSON: 0.5 for root\gain gives write
    // root\gain:{"value":0.5}, which begins with the replacement key.
    devices.transmitMessage(physicalID, writeCommandPrefix(path) + ":{\"value\":" + jsonValue + "}", forceAsciiCheck,
                            std::move(onComplete), std::move(onFail), writeReplacementKey(path));
}

}  // namespace ferlo
