#pragma once

#include <map>
#include <string>

namespace ferlo {

// Where a connection finds the password the user gave for a device. The
// platform's credential store backs it in the application.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;

    // The password stored for the physical identifier; "" when there is none.
    virtual std::string getPassword(const std::string& physicalID) const = 0;
};

class InMemoryPasswordStore final : public PasswordStore {
public:
    std::string getPassword(const std::string& physicalID) const override;

    void setPassword(const std::string& physicalID, std::string password);
    void removePassword(const std::string& physicalID);

private:
    std::map<std::string, std::string> passwords_;
};

}  // namespace ferlo
