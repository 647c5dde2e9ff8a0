#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Framework {

// A multicast notification (file named apart from the platform layer's Event.h, which shares
// the include path). Subscribe returns a token for Unsubscribe; handlers may
// subscribe or unsubscribe while the event is being raised (changes apply to later raises).
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Subscribe(Handler handler)
    {
        const Token token = ++lastToken;
        handlers.emplace_back(token, std::move(handler));
        return token;
    }
    void Unsubscribe(Token token)
    {
        std::erase_if(handlers, [token](const auto& entry) { return entry.first == token; });
    }
    void Raise(Args... args) const
    {
        const auto snapshot = handlers;
        for (const auto& entry : snapshot)
            entry.second(args...);
    }
    bool HasSubscribers() const { return !handlers.empty(); }

private:
    std::vector<std::pair<Token, Handler>> handlers;
    Token lastToken = 0;
};

} // namespace Framework
