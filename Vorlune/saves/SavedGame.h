#pragma once
// One snapshot of the game as a save file holds it: the stored payload, its form, its time
// stamp and checksum. Immutable once built, so it can be kept and decoded any number of times.
#include "saves/SaveHeader.h"
#include "saves/SaveRoot.h"
#include "saves/SaveWrap.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace VorluneJson {
class JsonSerializer;
}
namespace PlatformAPI {
class Storage;
class StorageContext;
} // namespace PlatformAPI
namespace Zividuz::Saves {

// How payloads are written and read: the save serializer (one thread at a time) and the forms.
struct SaveEncoding {
    VorluneJson::JsonSerializer* serializer = nullptr;
    bool saveInBinary = true;
    bool saveCompressed = false;
    SaveWrap::Encoder encoder; // empty: LZ4's high-compression encoder
};

class SavedGame {
public:
    // For writing: serialises the root as the registered save root type (the binary or the text
    // form), wraps it when asked and writes the console line "Save size:".
    SavedGame(const SaveDate& date, const SaveEncoding& encoding, const std::unique_ptr<SaveRoot>& root);
    // Read from a file: fails with "Checksums mismatch." when the bytes are not the ones summed.
    SavedGame(SaveFileMode mode, const SaveDate& date, std::vector<std::uint8_t> stored, const SaveChecksum& expected);

    // Header and payload into the writer of that item; the caller commits the context.
    void WriteToStorage(PlatformAPI::StorageContext& context, std::int32_t item) const;
    std::unique_ptr<SaveRoot> Decode(const SaveEncoding& encoding) const;

    // Reads and checks the SAVEGAME item `name`; the read context is closed on every path.
    static std::shared_ptr<const SavedGame> Read(PlatformAPI::Storage& storage, const std::string& name);
    static SaveChecksum Sha1(std::span<const std::uint8_t> bytes);

    const SaveChecksum& Checksum() const { return checksum; }
    const std::vector<std::uint8_t>& SavedData() const { return savedData; }
    SaveFileMode Mode() const { return mode; }
    const SaveDate& Date() const { return date; }
    std::int32_t PhysicalSize() const { return static_cast<std::int32_t>(savedData.size()); }

private:
    SaveChecksum checksum{};
    std::vector<std::uint8_t> savedData;
    SaveFileMode mode = SaveFileMode::NONE;
    SaveDate date;
};

} // namespace Zividuz::Saves
