/*
 * Implements the default loader with dlopen and dlsym, sharing one instance that is built on first
 * use.
 */
#include "FunctionLoader.h"
#include <dlfcn.h>

namespace PlatformAPI {

namespace {

class SystemFunctionLoader final : public FunctionLoader {
public:
    LibraryHandle LoadLibrary(const std::string& name) override
    {
        // RTLD_LAZY leaves functions unresolved until they are first called.
        return dlopen(name.c_str(), RTLD_LAZY);
    }

protected:
    void* LoadSymbol(LibraryHandle library, const std::string& name) override
    {
        return dlsym(library, name.c_str());
    }
};

} // namespace

FunctionLoader& FunctionLoader::System()
{
    static SystemFunctionLoader loader;
    return loader;
}

} // namespace PlatformAPI
