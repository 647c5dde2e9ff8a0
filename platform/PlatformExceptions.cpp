/*
 * Gives the exceptions that take no message their fixed texts, which travel through
 * PlatformException to std::runtime_error and come back from what(). The storage context errors
 * differ only in type and text, so handlers can tell them apart by type.
 */
#include "PlatformExceptions.h"

namespace PlatformAPI {

StorageContextInReadModeException::StorageContextInReadModeException()
    : PlatformException("Exception of type 'PlatformAPI.StorageContextInReadModeException' was thrown.")
{
}

StorageContextInWriteModeException::StorageContextInWriteModeException()
    : PlatformException("Exception of type 'PlatformAPI.StorageContextInWriteModeException' was thrown.")
{
}

StorageContextAlreadyInUseException::StorageContextAlreadyInUseException()
    : PlatformException("Exception of type 'PlatformAPI.StorageContextAlreadyInUseException' was thrown.")
{
}

StorageContextInvalidSaveItemException::StorageContextInvalidSaveItemException()
    : PlatformException("Exception of type 'PlatformAPI.StorageContextInvalidSaveItemException' was thrown.")
{
}

// Derives from PlatformIOException, so a handler for I/O errors catches this too.
EndOfStreamException::EndOfStreamException()
    : PlatformIOException("Unable to read beyond the end of the stream.")
{
}

NotImplementedException::NotImplementedException()
    : PlatformException("The method or operation is not implemented.")
{
}

// The name is also kept apart from the text, so a handler need not parse what().
EntryPointNotFoundException::EntryPointNotFoundException(const std::string& name)
    : PlatformException("Unable to find an entry point named '" + name + "'."), entryPoint(name)
{
}

} // namespace PlatformAPI
