#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Zividuz::Engine {

// A list of callbacks raised in every step (or per particle), so raising allocates nothing. Callbacks run in the
// order added and are removed by the token Add returned; one added while the list is raised
// runs from the next raise on, one removed while it is raised is not called again.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;
    using Token = uint64_t;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    Token Add(Callback callback)
    {
        const Token token = ++lastToken;
        (raising > 0 ? pending : entries).push_back({token, std::move(callback), false});
        ++live;
        return token;
    }
    // Unknown tokens are ignored.
    void Remove(Token token)
    {
        for (auto* list : {&entries, &pending})
            for (Entry& e : *list)
                if (e.token == token && !e.removed) {
                    e.removed = true;
                    --live;
                }
        if (raising == 0)
            Compact();
    }
    bool HasCallbacks() const { return live > 0; }

    void Raise(Args... args)
    {
        ++raising;
        struct Done {
            CallbackList& list;
            ~Done()
            {
                if (--list.raising == 0)
                    list.Compact();
            }
        } done{*this};
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].removed)
                entries[i].callback(args...);
    }

private:
    struct Entry {
        Token token;
        Callback callback;
        bool removed;
    };
    void Compact()
    {
        std::erase_if(entries, [](const Entry& e) { return e.removed; });
        for (Entry& e : pending)
            if (!e.removed)
                entries.push_back(std::move(e));
        pending.clear();
    }

    std::vector<Entry> entries;
    std::vector<Entry> pending;
    Token lastToken = 0;
    int32_t live = 0;
    int32_t raising = 0;
};

} // namespace Zividuz::Engine
