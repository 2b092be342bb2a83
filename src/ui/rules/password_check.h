#pragma once

#include <map>
#include <string>
#include <utility>

namespace ferlo {

// Whether a protected device took the password the prompt stored. Every answer
// of such a device carries a fresh challenge, and each request carries the
// token made from the password stored when the request went out: the answer
// to a request already on its way when the password was stored says nothing
// about it. So from the second new challenge on a link, the device has
// answered a request made with the new password.
class PasswordCheck {
public:
    enum class Verdict { waiting, accepted, refused };
    // The challenge of each link of the device, by connection identifier.
    using Challenges = std::map<std::string, std::string>;

    // The links' challenges when the password was stored.
    explicit PasswordCheck(Challenges atSend) : last_(std::move(atSend)) {}

    // Looks at the links now: accepted once the session is secure, refused once
    // the device has answered the new password and is still not secure.
    Verdict observe(const Challenges& now, bool secure);

private:
    Challenges last_;
    std::map<std::string, int> newChallenges_;
};

// The line under the prompt's field; "" when there is nothing to say. A device
// that refuses a password it took before has most likely given its session to
// another client: the password is right and the link tries again by itself,
// so the line says so instead of calling the password wrong.
std::string passwordPromptNotice(bool answeredWrong, bool sessionRefused, const std::string& deviceName);

}  // namespace ferlo
