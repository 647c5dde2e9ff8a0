#pragma once
#include <stdexcept>
#include <string>

namespace PlatformAPI {

// Base of every error the platform layer raises.
class PlatformException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Storage context misuse: no text of their own, only the default one naming the type.
class StorageContextInReadModeException : public PlatformException {
public:
    StorageContextInReadModeException();
};
class StorageContextInWriteModeException : public PlatformException {
public:
    StorageContextInWriteModeException();
};
class StorageContextAlreadyInUseException : public PlatformException {
public:
    StorageContextAlreadyInUseException();
};
class StorageContextInvalidSaveItemException : public PlatformException {
public:
    StorageContextInvalidSaveItemException();
};

// A file could not be opened, read, written, replaced or synchronised.
class PlatformIOException : public PlatformException {
public:
    using PlatformException::PlatformException;
};

class FileNotFoundException : public PlatformIOException {
public:
    using PlatformIOException::PlatformIOException;
};

// The file is held open by another context (or process).
class FileSharingException : public PlatformIOException {
public:
    using PlatformIOException::PlatformIOException;
};

class EndOfStreamException : public PlatformIOException {
public:
    EndOfStreamException();
};

class NotImplementedException : public PlatformException {
public:
    NotImplementedException();
};

// A native library lacks an entry point the program binds.
class EntryPointNotFoundException : public PlatformException {
public:
    explicit EntryPointNotFoundException(const std::string& entryPoint);
    const std::string& EntryPoint() const { return entryPoint; }

private:
    std::string entryPoint;
};

} // namespace PlatformAPI
