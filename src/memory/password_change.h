#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ferlo {

class ConnectionsSet;
class StorageEngine;

// A lock password may hold the characters 1 to 126 only (what the device's
// keyboard-less firmware compares); "" removes the lock.
bool passwordKeepsAsciiRule(std::string_view password);

// "write root\sys\pwd:{"value":"..."}", the password escaped as JSON: a quote,
// a backslash or a line break can not end the value or start a command line.
std::string passwordWriteMessage(std::string_view password);

// Sets the device's lock password. Once the device has shown that it took it
// (the next request, made with the new password's token, is authorised), the
// local store keeps it, so that the session goes on with the new password's
// tokens: `done(true)`. `done(false)` when the write failed or was not
// queued, or the device kept its old password: the store then keeps the old
// one too. Nothing here logs the password.
void changeDevicePassword(ConnectionsSet& devices, StorageEngine& store, const std::string& physicalID,
                          const std::string& password, std::function<void(bool ok)> done);

}  // namespace ferlo
