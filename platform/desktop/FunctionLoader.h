#pragma once
#include "PlatformExceptions.h"
#include <string>

namespace PlatformAPI {

// A loaded native library; null when it could not be loaded.
using LibraryHandle = void*;

// Loads native libraries by file name and binds their entry points by name. System() is the
// operating system's loader; tests hand the desktop platform their own.
class FunctionLoader {
public:
    virtual ~FunctionLoader() = default;

    // Null when the library cannot be loaded; never raises.
    virtual LibraryHandle LoadLibrary(const std::string& name) = 0;

    // The entry point as a function pointer of type F: null for a null library; raises
    // EntryPointNotFoundException naming the entry point when the library lacks it.
    template <typename F>
    F* LoadFunction(LibraryHandle library, const std::string& name)
    {
        if (library == nullptr) {
            return nullptr;
        }
        void* address = LoadSymbol(library, name);
        if (address == nullptr) {
            throw EntryPointNotFoundException(name);
        }
        return reinterpret_cast<F*>(address);
    }

    static FunctionLoader& System();

protected:
    // The address of the entry point, or null when the library has none.
    virtual void* LoadSymbol(LibraryHandle library, const std::string& name) = 0;
};

} // namespace PlatformAPI
