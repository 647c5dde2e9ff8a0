#pragma once
#include "Access.h"
#include "MarkerSet.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Reflection {

class Type;
class Value;

// A callable member. Arguments arrive as values and are converted to the parameter types
// (see Convert); the result comes back as a value (no value for void).
class Method {
public:
    virtual ~Method() = default;

    std::string_view Name() const { return name; }
    const Type* DeclaringType() const { return declaringType; }
    bool IsStatic() const { return isStatic; }
    // nullptr for void.
    const Type* ResultType() const { return resultType; }
    const std::vector<const Type*>& Parameters() const { return parameters; }
    Access GetAccess() const { return access; }
    const MarkerSet& Markers() const { return markers; }

    // object: an instance of the type whose method list holds this record (ignored when
    // static). Throws ReflectionError on a wrong argument count or an argument that does
    // not convert.
    virtual Value Invoke(void* object, std::span<Value> arguments) const = 0;

protected:
    Method() = default;
    Method(const Method&) = default;

private:
    template <class T>
    friend class TypeBuilder;
    friend class Type;
    friend class MethodBuilder;

    std::string name;
    const Type* declaringType = nullptr;
    bool isStatic = false;
    const Type* resultType = nullptr;
    std::vector<const Type*> parameters;
    Access access = Access::Public;
    MarkerSet markers;
};

} // namespace Reflection
