#pragma once
#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Scripting {

// The empty value of a script: a real object, so that no null pointer reaches the registry.
// Only its one instance (GraphTree::NULL_) exists; it becomes no object where it is passed on.
class Null {
public:
    static const Null& Instance();

    static void Describe(Reflection::TypeBuilder<Null>& type) { type.Name("Zividuz.Scripting.GraphTree+Null", vorluneModule); }

private:
    Null() = default;
};

} // namespace Zividuz::Scripting
