#pragma once
#include "JsonSerializer.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

// The one object through which engine and game code read JSON files and texts into typed
// objects and write objects as JSON text (indented, keys sorted). Main thread only.
class JsonUtils {
public:
    JsonUtils() = default;

    // A missing or unreadable file fails with std::filesystem::filesystem_error, syntax and
    // type errors with the JSON library's exceptions; the file is closed in every case.
    template <class T>
    T ReadJsonFromFile(const std::filesystem::path& path)
    {
        const std::string text = ReadText(path);
        return serializer.Deserialize<T>(text);
    }

    template <class T>
    T ReadJson(std::string_view text)
    {
        return serializer.Deserialize<T>(text);
    }

    template <class T>
    std::string WriteJson(const T& value)
    {
        return serializer.Serialize(value);
    }

    // The file's text as UTF-8: a byte-order mark is honoured (UTF-8, UTF-16 and UTF-32 in
    // either byte order) and dropped; without one the file is UTF-8.
    static std::string ReadText(const std::filesystem::path& path);

private:
    VorluneJson::JsonSerializer serializer{VorluneJson::JsonOptions::NONE};
};

} // namespace Zividuz::Engine
