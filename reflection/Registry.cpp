/*
 * Keeps one descriptor per C++ type and finds it again by C++ type or by module and full name.
 * GetOrCreate drives the process: it enters a blank type in the map, lets the caller's function
 * fill it in, and requests made meanwhile join the same session. When the outermost request ends,
 * FinishSession derives the remaining names, enters them in the name table and marks the types
 * complete. The look-ups return a type only once it is complete. One recursive mutex guards the
 * maps, the pending list and the depth counter.
 */
#include "Registry.h"

#include "ReflectionError.h"
#include "Type.h"

#include <typeinfo>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

namespace Reflection {

namespace {

std::string Demangle(const char* name)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the raw name is used instead.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Splits "A[[x, y]], B, C" at the commas outside brackets.
std::vector<std::string_view> SplitTopLevel(std::string_view text)
{
    // For the example above, the comma between x and y is met at depth 2 and skipped, while the
    // later ones are met at depth 0, giving "A[[x, y]]", "B" and "C". Empty text still gives one
    // empty part.
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']')
            --depth;
        else if (text[i] == ',' && depth == 0) {
            parts.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.push_back(Trim(text.substr(start)));
    return parts;
}

} // namespace

namespace detail {
std::string DemangledName(const std::type_info& info)
{
    return Demangle(info.name());
}
} // namespace detail

Registry& Registry::Instance()
{
    static Registry* registry = new Registry(); // never destroyed: types outlive static destructors
    return *registry;
}

const Type* Registry::Find(std::type_index cppType) const
{
    std::lock_guard lock(mutex);
    auto it = byCppType.find(cppType);
    // A type still being described, or one whose description failed, stays in the map but is
    // reported as not found.
    return it != byCppType.end() && it->second->IsComplete() ? it->second : nullptr;
}

const Type* Registry::FindByFullName(std::string_view moduleName, std::string_view fullName) const
{
    std::lock_guard lock(mutex);
    std::string key(moduleName);
    key += '\n';
    key += fullName;
    auto it = byName.find(key);
    return it != byName.end() && it->second->IsComplete() ? it->second : nullptr;
}

const Type* Registry::Resolve(std::string_view qualifiedName, std::string_view defaultModule) const
{
    const auto parts = SplitTopLevel(qualifiedName);
    if (parts.empty() || parts[0].empty())
        return nullptr;
    // Only the first two parts are used. Generic arguments keep their own commas inside brackets,
    // so the second part is the module of the outer type.
    return FindByFullName(parts.size() > 1 ? parts[1] : defaultModule, parts[0]);
}

// The lock is held while describe runs, and describe may call back in on the same thread, which is
// why the mutex is recursive. If A needs B, depth goes 1, 2, back to 1 after B and 0 after A; only
// then are both named and completed. A nested caller can therefore receive a type that is not
// complete yet.
const Type* Registry::GetOrCreate(std::type_index cppType, void (*describe)(Type&))
{
    std::lock_guard lock(mutex);
    if (auto it = byCppType.find(cppType); it != byCppType.end()) {
        if (!it->second->failure.empty())
            throw ReflectionError(it->second->failure);
        return it->second;
    }
    // Registered before it is described, so types that refer to themselves or to each
    // other find each other instead of recursing.
    auto* type = new Type(cppType);
    byCppType.emplace(cppType, type);
    pending.push_back(type);
    ++depth;
    try {
        describe(*type);
        if (--depth == 0)
            FinishSession();
    } catch (const std::exception& error) {
        // Everything described in this request fails with it: those types may refer to the
        // one that failed.
        if (--depth == 0 || depth < 0) {
            const std::string message = "Type " + Demangle(cppType.name()) + " cannot be described: " + error.what();
            for (Type* failed : pending)
                if (!failed->IsComplete() && failed->failure.empty())
                    failed->failure = message;
            pending.clear();
            depth = 0;
            throw ReflectionError(message);
        }
        // A nested failure passes on unchanged, so the outermost request builds the message and
        // names the type it was asked for.
        throw;
    }
    return type;
}

void Registry::NameType(Type& type)
{
    if (!type.name.empty() || type.nameRule == Type::NameRule::Given)
        return;
    if (type.nameRule == Type::NameRule::ArrayOf) {
        auto& element = const_cast<Type&>(*type.element);
        NameType(element);
        type.name = element.name + "[]";
        type.fullName = element.fullName + "[]";
        type.module = element.module;
        return;
    }
    // Generic: the short name was given ("List`1"); the full name lists the arguments.
    type.name = type.fullName;
    // With arguments A and B the result has the form "Name[[A, ...],[B, ...]]", each argument
    // written as its qualified name. Arguments must be named first, because QualifiedName reads
    // their full names.
    std::string full = type.fullName + "[";
    for (std::size_t i = 0; i < type.genericArguments.size(); ++i) {
        auto& argument = const_cast<Type&>(*type.genericArguments[i]);
        NameType(argument);
        full += (i ? ",[" : "[") + argument.QualifiedName() + "]";
    }
    type.fullName = full + "]";
}

void Registry::FinishSession()
{
    std::vector<Type*> session;
    session.swap(pending);
    for (Type* type : session) {
        NameType(*type);
        if (type->name.empty() || type->fullName.empty())
            throw ReflectionError("Type " + Demangle(type->cppType.name()) + " was described without a name");
    }
    // Keys are built only after the whole session is named.
    for (Type* type : session) {
        std::string key = std::string(type->module.name) + '\n' + type->fullName;
        auto [it, added] = byName.emplace(std::move(key), type);
        if (!added && it->second != type)
            throw ReflectionError("Two types are named " + type->QualifiedName());
    }
    // Set last, so no type of the session counts as complete if naming or registering throws. The
    // release store makes the names visible to a thread that reads the flag with acquire.
    for (Type* type : session)
        type->complete.store(true, std::memory_order_release);
}

} // namespace Reflection
