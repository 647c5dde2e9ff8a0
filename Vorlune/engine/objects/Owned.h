#pragma once
#include <concepts>
#include <memory>
#include <utility>

namespace Zividuz::Engine {

// Deleter of owned engine objects. A base destructor can't reach a derived class's disposal
// steps, so an object that is destroyed without having been disposed is finalised here,
// while it is still whole: DisposeInFinalizer runs the most-derived DisposeUnmanaged once.
template <class T>
struct FinalizingDelete {
    FinalizingDelete() = default;
    template <class U>
        requires std::convertible_to<U*, T*>
    FinalizingDelete(const FinalizingDelete<U>&) noexcept
    {
    }

    void operator()(T* p) const
    {
        if constexpr (requires { p->DisposeInFinalizer(); })
            p->DisposeInFinalizer();
        delete p;
    }
};

// How engine code owns gameplay objects and disposable resources.
template <class T>
using Owned = std::unique_ptr<T, FinalizingDelete<T>>;

template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args)
{
    return Owned<T>(new T(std::forward<Args>(args)...));
}

} // namespace Zividuz::Engine
