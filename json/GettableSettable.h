#pragma once
#include "Member.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace VorluneJson {

class CachedType;

// One member as the serializer maps it: a field or a property of the registry, with its
// declared type's cached record and its string-table index during a binary write.
class GettableSettable {
public:
    GettableSettable(const Reflection::Member& member, const class CachedType* memberType);

    const std::string name;
    // The cached record of the member's declared type.
    const CachedType* const memberType;
    // Index of the name in the string table while a binary write runs, -1 otherwise.
    int32_t _tmpStrId = -1;
    // The member a text read last found after this one: documents of one type list their members
    // in the same order, so the next name is usually this one's and needs no look-up.
    GettableSettable* readAfter = nullptr;
    // What a reader may store straight into the field (Reflection::Member::DirectField).
    const Reflection::DirectStorage directStorage;
    // A name that stands in text as it is (no escapes), for a reader to match in place.
    const bool plainName;
    // Where a number or text field lies in an object of the owning type (the same for every
    // object of it), once a read has asked the member; -1 before.
    mutable std::ptrdiff_t fieldOffset = -1;

    bool IsField() const { return member.IsField(); }
    Reflection::Value GetValue(const void* target) const { return member.Get(target); }
    void SetValue(void* target, Reflection::Value&& value) const { member.Set(target, std::move(value)); }
    // See Reflection::Member::ResetForRead.
    void* ResetForRead(void* target) const { return member.ResetForRead(target); }
    void* DirectField(void* target) const { return member.DirectField(target); }
    // DirectField of a number or text field, without asking the member again.
    void* ScalarField(void* target) const
    {
        if (fieldOffset < 0) {
            void* field = member.DirectField(target);
            fieldOffset = static_cast<char*>(field) - static_cast<char*>(target);
            return field;
        }
        return static_cast<char*>(target) + fieldOffset;
    }

private:
    const Reflection::Member& member;
};

} // namespace VorluneJson
