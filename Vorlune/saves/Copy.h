#pragma once
// The base of compact copies: a small snapshot of a live object owned elsewhere (a physics
// point, a timer) taken on save and written back into the existing live object on load.
#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Saves::CopiedData {

class Copy {
public:
    virtual ~Copy() = default;
    // `live` points to an object of the copy's live class.
    virtual void CopyFromObject(const void* live) = 0;
    virtual void CopyToObject(void* live) const = 0;
    virtual const Reflection::Type* LiveType() const = 0;

    static void Describe(Reflection::TypeBuilder<Copy>& type) { type.Name("Zividuz.Saves.CopiedData.Copy", vorluneModule); }
};

template <class T>
class CopyOf : public Copy {
public:
    virtual void CopyFrom(const T& live) = 0;
    virtual void CopyTo(T& live) const = 0;

    void CopyFromObject(const void* live) final { CopyFrom(*static_cast<const T*>(live)); }
    void CopyToObject(void* live) const final { CopyTo(*static_cast<T*>(live)); }
    const Reflection::Type* LiveType() const final { return Reflection::TypeOf<T>(); }
};

} // namespace Zividuz::Saves::CopiedData
