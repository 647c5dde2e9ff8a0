#pragma once
#include <string>

namespace PlatformAPI {

// The current player. Name is the folder of the player's data under the data root (empty
// for a player without a storefront account); DisplayName is what the player sees.
class User {
public:
    virtual ~User() = default;

    bool IsValid() const { return isValid; }
    void SetIsValid(bool value) { isValid = value; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& DisplayName() const { return displayName; }
    void SetDisplayName(std::string value) { displayName = std::move(value); }

    virtual void SetUser(std::string newName, std::string newDisplayName, bool newIsValid)
    {
        name = std::move(newName);
        displayName = std::move(newDisplayName);
        isValid = newIsValid;
    }

private:
    bool isValid = false;
    std::string name;
    std::string displayName;
};

} // namespace PlatformAPI
