/*
 * Judges a stored password by counting, per link, how often the challenge changed since the last
 * one seen, and picks the notice for the prompt. The counts persist between observe() calls.
 */
#include "ui/rules/password_check.h"

#include "ui/rules/app_localizations.h"

namespace ferlo {

PasswordCheck::Verdict PasswordCheck::observe(const Challenges& now, bool secure) {
    if (secure) return Verdict::accepted;
    bool answered = false;
    for (const auto& [link, challenge] : now) {
        if (challenge.empty()) continue;
        auto& last = last_[link];
        // With "a" stored at the start, seeing "a", "b", "b", "c" counts 0, 1, 1, 2, so only "c"
        // refuses.
        if (challenge != last) {
            last = challenge;
            ++newChallenges_[link];
        }
        if (newChallenges_[link] >= 2) answered = true;
    }
    return answered ? Verdict::refused : Verdict::waiting;
}

std::string passwordPromptNotice(bool answeredWrong, bool sessionRefused, const std::string& deviceName) {
    if (sessionRefused) return filledText("sessionRefused", {{"name", deviceName}});
    return answeredWrong ? filledText("wrongPassword", {}) : std::string();
}

}  // namespace ferlo
