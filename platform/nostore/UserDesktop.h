/*
 * Passes a player's names and validity straight to SetUser once, at construction.
 */
#pragma once
#include "User.h"

namespace PlatformAPI {

class UserDesktop final : public User {
public:
    UserDesktop(std::string name, std::string displayName, bool isValid)
    {
        SetUser(std::move(name), std::move(displayName), isValid);
    }
};

} // namespace PlatformAPI
