#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace PlatformAPI {

// A subscriber list that any thread may change: each change swaps in a new list with a
// compare-and-swap loop, and raising the event walks the list it saw when it started.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Event() : list(std::make_shared<const List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Token Subscribe(Handler handler)
    {
        const Token token = nextToken.fetch_add(1);
        Swap([&](List& entries) { entries.push_back({token, std::move(handler)}); });
        return token;
    }

    void Unsubscribe(Token token)
    {
        Swap([&](List& entries) {
            std::erase_if(entries, [&](const Entry& entry) { return entry.token == token; });
        });
    }

    bool HasSubscribers() const { return !list.load()->empty(); }

    // Calls every subscriber in subscription order; without subscribers nothing happens.
    void Invoke(Args... args) const
    {
        const std::shared_ptr<const List> entries = list.load();
        for (const Entry& entry : *entries) {
            entry.handler(args...);
        }
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    using List = std::vector<Entry>;

    template <typename Change>
    void Swap(Change change)
    {
        std::shared_ptr<const List> seen = list.load();
        for (;;) {
            auto next = std::make_shared<List>(*seen);
            change(*next);
            if (list.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next)))) {
                return;
            }
        }
    }

    std::atomic<std::shared_ptr<const List>> list;
    std::atomic<Token> nextToken{1};
};

} // namespace PlatformAPI
