#pragma once
// A user setting: a default, the applied value (the one last applied and stored) and the
// current value (the one shown and edited), with its text form in the settings item and a
// change notification. ConfigurationField<> is the base every typed field derives from.
#include "SettingsText.h"

#include "Event.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Zividuz::Engine {

class ConfigurationFile;

template <typename T = void>
class ConfigurationField;

template <>
class ConfigurationField<void> {
public:
    virtual ~ConfigurationField() = default;

    // Written to the settings item even while it holds its default.
    bool isDefaultValueSaved = true;

    virtual std::string ToString() const = 0;
    // No text (nullopt) puts the default back in the current value and fails.
    virtual bool FromString(std::optional<std::string_view> text) = 0;
    virtual void RaiseEvent() = 0;
    virtual void RestoreDefaults() = 0;
    virtual void Apply() = 0;
    virtual void Discard() = 0;
    virtual bool IsChanged() const = 0;
    virtual bool IsDefault() const = 0;
};

// Whether the owner's notifications are muted (while it loads), and the owner's dirty flag.
class IConfigurationOwner {
public:
    virtual ~IConfigurationOwner() = default;
    virtual bool SupressEvents() const = 0;
    virtual void OnChange(ConfigurationField<>& field) = 0;
};

template <typename T>
class ConfigurationField : public ConfigurationField<> {
public:
    using Callback = std::function<void(ConfigurationField<T>&)>;
    using Token = typename PlatformAPI::Event<ConfigurationField<T>&>::Token;

    ConfigurationField(IConfigurationOwner& parentConfig, T defaultValue)
        : parentConfig(parentConfig), defaultValue(defaultValue), savedValue(defaultValue), value(defaultValue)
    {
    }
    // An integer kept within [minValue, maxValue] whenever it is read from text.
    ConfigurationField(IConfigurationOwner& parentConfig, T defaultValue, T minValue, T maxValue)
        requires std::is_same_v<T, int32_t>
        : ConfigurationField(parentConfig, defaultValue)
    {
        range = std::pair{minValue, maxValue};
    }
    ConfigurationField(const ConfigurationField&) = delete;
    ConfigurationField& operator=(const ConfigurationField&) = delete;

    const T& Value() const { return value; }
    void SetValue(const T& v)
    {
        if (v == value)
            return;
        value = v;
        parentConfig.OnChange(*this);
    }
    const T& DefaultValue() const { return defaultValue; }
    const T& SavedValue() const { return savedValue; }

    bool IsChanged() const override { return !(value == savedValue); }
    bool IsDefault() const override { return value == defaultValue; }

    void Apply() override
    {
        if (value == savedValue)
            return;
        savedValue = value;
        Notify();
    }
    void Discard() override
    {
        if (value == savedValue)
            return;
        value = savedValue;
        Notify();
    }
    void RestoreDefaults() override
    {
        if (value == defaultValue)
            return;
        value = defaultValue;
        parentConfig.OnChange(*this);
    }
    void RaiseEvent() override { Notify(); }
    // Notifies even while the owner mutes its fields.
    void TriggerOnChanged() { OnChanged.Invoke(*this); }

    std::string ToString() const override
    {
        if constexpr (std::is_same_v<T, bool>)
            return savedValue ? "1" : "0";
        else if constexpr (std::is_same_v<T, int32_t>)
            return std::to_string(savedValue);
        else if constexpr (std::is_same_v<T, std::string>)
            return savedValue;
        else
            return {}; // fields of other types have their own text form
    }

    bool FromString(std::optional<std::string_view> text) override
    {
        if (!text) {
            value = defaultValue;
            return false;
        }
        std::optional<T> converted = Convert(*text);
        if (!converted)
            return false;
        savedValue = *converted;
        if (!(savedValue == value)) {
            value = savedValue;
            TriggerOnChanged();
        }
        return true;
    }

    Token Subscribe(Callback callback) { return OnChanged.Subscribe(std::move(callback)); }
    void Unsubscribe(Token token) { OnChanged.Unsubscribe(token); }

    std::optional<std::pair<T, T>> Range() const { return range; }

protected:
    void Notify()
    {
        if (!parentConfig.SupressEvents())
            OnChanged.Invoke(*this);
    }
    void SetValues(const T& v)
    {
        savedValue = v;
        value = v;
    }

    IConfigurationOwner& parentConfig;

private:
    std::optional<T> Convert(std::string_view text) const
    {
        if constexpr (std::is_same_v<T, bool>) {
            return text != "0";
        } else if constexpr (std::is_same_v<T, int32_t>) {
            std::optional<int32_t> v = SettingsText::ParseInt(text);
            if (v && range)
                v = std::clamp(*v, range->first, range->second);
            return v;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return std::string(text);
        } else {
            return std::nullopt; // fields of other types have their own text form
        }
    }

    const T defaultValue;
    T savedValue;
    T value;
    std::optional<std::pair<T, T>> range;
    PlatformAPI::Event<ConfigurationField<T>&> OnChanged;
};

} // namespace Zividuz::Engine
