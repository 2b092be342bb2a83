#include "tree/node_write.h"

namespace ferlo {

std::string writeCommandPrefix(const std::string& path) { return "write " + path; }

void queueValueWrite(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                     const std::string& jsonValue, bool forceAsciiCheck, MessageCallback onComplete,
                     MessageCallback onFail) {
    const auto prefix = writeCommandPrefix(path);
    devices.transmitMessage(physicalID, prefix + ":{\"value\":" + jsonValue + "}", forceAsciiCheck,
                            std::move(onComplete), std::move(onFail), prefix);
}

}  // namespace ferlo
