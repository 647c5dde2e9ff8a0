/*
 * Turns a root record into stored bytes and back, and moves those bytes to and from storage. When
 * saving, the root is serialised, optionally wrapped, then checksummed; Decode unwraps and
 * deserialises, guided by the mode flags kept with the payload rather than by the caller's
 * settings. Read verifies the payload's checksum but doesn't decode it, so a damaged payload is
 * found before a record is built. The save root type must be registered before a snapshot is made
 * from a root or decoded.
 */
#include "saves/SavedGame.h"

#include "saves/SaveExceptions.h"
#include "saves/SaveSerializer.h"

#include "engine/output/Out.h"

#include "DataReader.h"
#include "DataWriter.h"
#include "JsonSerializer.h"
#include "PlatformEnums.h"
#include "Storage.h"
#include "StorageContext.h"

#include <openssl/evp.h>

#include <cstring>
#include <limits>

namespace Zividuz::Saves {

using Root = std::unique_ptr<SaveRoot>;

SavedGame::SavedGame(const SaveDate& date, const SaveEncoding& encoding, const Root& root) : date(date)
{
    if (!root)
        throw Engine::EngineException("There is no game world record to save.");
    // The payload names the root's run-time type, so a derived record comes back as itself.
    const Reflection::Type* rootType = SaveSerializer::SaveRootType();
    std::vector<std::uint8_t> bytes;
    if (encoding.saveInBinary) {
        // The flag records the form for Decode, so a later change of settings does not affect this
        // snapshot.
        mode = mode | SaveFileMode::BINARY;
        bytes = encoding.serializer->SerializeValueToBinary(Reflection::Slot<Root>::Get(root), rootType);
    } else {
        const std::string text = encoding.serializer->SerializeValue(Reflection::Slot<Root>::Get(root), rootType);
        bytes.assign(text.begin(), text.end());
    }
    if (encoding.saveCompressed) {
        mode = mode | SaveFileMode::COMPRESSED;
        savedData = SaveWrap::Wrap(bytes, encoding.encoder);
    } else {
        savedData = std::move(bytes);
    }
    // PhysicalSize casts the size to int32, so a larger payload must be refused before that is
    // used.
    if (savedData.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Engine::EngineException("The save is too large: " + std::to_string(savedData.size()) + " bytes");
    // Taken over the bytes as stored, after any wrap, so a file can be checked without unwrapping
    // it.
    checksum = Sha1(savedData);
    Engine::Out::Log("Save size:", PhysicalSize());
}

SavedGame::SavedGame(SaveFileMode mode, const SaveDate& date, std::vector<std::uint8_t> stored, const SaveChecksum& expected)
    : savedData(std::move(stored)), mode(mode), date(date)
{
    // The hash is of the member, since `stored` has already been moved from.
    checksum = Sha1(savedData);
    if (checksum != expected)
        throw SaveFileCorruptedOrIOErrorException("Checksums mismatch.");
}

void SavedGame::WriteToStorage(PlatformAPI::StorageContext& context, std::int32_t item) const
{
    PlatformAPI::DataWriter& writer = context.GetStorageWriter(item);
    // The header goes first: Read takes the byte count from it before asking for the payload.
    SaveHeader::Write(writer, date, mode, PhysicalSize(), checksum);
    writer.WriteBytes(std::as_bytes(std::span(savedData)));
    writer.Flush();
}

Root SavedGame::Decode(const SaveEncoding& encoding) const
{
    // Declared outside the branch because `bytes` may point into it until the decode is done.
    std::vector<std::uint8_t> unwrapped;
    std::span<const std::uint8_t> bytes = savedData;
    if (HasMode(mode, SaveFileMode::COMPRESSED)) {
        unwrapped = SaveWrap::Unwrap(savedData);
        bytes = unwrapped;
    }
    const Reflection::Type* rootType = SaveSerializer::SaveRootType();
    Reflection::Value value;
    if (HasMode(mode, SaveFileMode::BINARY)) {
        value = encoding.serializer->DeserializeValueFromBinary(bytes, bytes.size(), rootType);
    } else {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        value = encoding.serializer->DeserializeValue(text, rootType);
    }
    Root root;
    // A value that can't be set into the root pointer is reported as a JsonException, so callers
    // don't see the reflection layer's own error.
    try {
        Reflection::Slot<Root>::Set(root, std::move(value));
    } catch (const Reflection::ReflectionError& error) {
        throw VorluneJson::JsonException(error.what());
    }
    // A null root is refused here as it is on saving, so callers get a non-null pointer.
    if (!root)
        throw Engine::EngineException("The save holds no game world record.");
    return root;
}

std::shared_ptr<const SavedGame> SavedGame::Read(PlatformAPI::Storage& storage, const std::string& name)
{
    using PlatformAPI::StorageCategory;
    if (!storage.StorageItemExists(StorageCategory::SAVEGAME, name))
        throw SaveFileNotFound(name);
    std::unique_ptr<PlatformAPI::StorageContext> context = storage.CreateReadContext(StorageCategory::SAVEGAME, {name});
    // Disposes the context when the scope ends, by return or throw. It is declared after
    // `context`, so it runs while the context still exists.
    struct Closer {
        PlatformAPI::StorageContext& context;
        ~Closer() { context.Dispose(); }
    } closer{*context};

    std::int32_t totalSize = 0;
    PlatformAPI::DataReader& reader = context->GetStorageReader(0, totalSize);
    const SaveHeader header = SaveHeader::Read(reader);
    switch (header.error) {
    case SaveHeaderError::CORRUPTED_HEADER:
        throw SaveFileCorruptedOrIOErrorException("File header couldn't be read.");
    case SaveHeaderError::WRONG_SIGNATURE:
        throw SaveFileCorruptedOrIOErrorException("Invalid file signature.");
    case SaveHeaderError::UNSUPPORTED_VERSION:
        throw UnsupportedSaveVersionException();
    case SaveHeaderError::OK:
        break;
    }
    // Tested outside the try block, so this error keeps its own message.
    if (header.totalBytes == 0)
        throw SaveFileCorruptedOrIOErrorException("Total data bytes count is 0.");
    try {
        // Must come before the cast to size_t below, which would turn a negative count into a huge
        // one.
        if (header.totalBytes < 0)
            throw SaveFileCorruptedOrIOErrorException("Negative data bytes count.");
        // ReadBytes allocates no more than the bytes that follow; a short read fails the checksum.
        const std::vector<std::byte> raw = reader.ReadBytes(header.totalBytes);
        if (raw.size() != static_cast<std::size_t>(header.totalBytes))
            throw SaveFileCorruptedOrIOErrorException("The payload is cut short.");
        std::vector<std::uint8_t> stored(raw.size());
        std::memcpy(stored.data(), raw.data(), raw.size());
        return std::make_shared<const SavedGame>(header.mode, header.date, std::move(stored), header.checksum);
    } catch (const std::exception&) {
        // Every standard exception from the block, a checksum mismatch included, becomes this one
        // error type and text.
        throw SaveFileCorruptedOrIOErrorException("Save file is corrupted.");
    }
}

SaveChecksum SavedGame::Sha1(std::span<const std::uint8_t> bytes)
{
    SaveChecksum digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
        length != digest.size())
        throw Engine::EngineException("SHA-1 of the save could not be computed.");
    return digest;
}

} // namespace Zividuz::Saves
