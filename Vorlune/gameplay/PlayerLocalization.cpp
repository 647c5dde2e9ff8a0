/*
 * Keeps one static table of tokens that the accessors and Members read through Built, which fills
 * it on first use. The member list macro generates the slots, the table entries and the accessors,
 * so they share one order.
 */
#include "gameplay/PlayerLocalization.h"
#include "engine/text/AsciiCase.h"

#include <array>
#include <cctype>
#include <string>

namespace Zividuz::Gameplay {

using Engine::LocToken;

namespace {

// Turns the list into indices: LEVEL_GATES_AT is 0 and the last is 68, which makes TOKEN_COUNT 69.
enum Slot : int {
#define VORLUNE_PLAYER_TOKEN(name) name##_AT,
    VORLUNE_PLAYER_LOCALIZATION_MEMBERS(VORLUNE_PLAYER_TOKEN)
#undef VORLUNE_PLAYER_TOKEN
    TOKEN_COUNT
};
static_assert(TOKEN_COUNT == PlayerLocalization::tokenCount);

// The members point into tokens of the same table, so a copy would still point at the original.
struct Table {
    std::array<LocToken, TOKEN_COUNT> tokens;
    std::array<PlayerLocalization::Member, TOKEN_COUNT> members{};
    bool isBuilt = false;
};

Table& TheTable()
{
    static Table table;
    return table;
}

const Table& Built()
{
    Table& table = TheTable();
    if (!table.isBuilt)
        PlayerLocalization::Build();
    return table;
}

} // namespace

void PlayerLocalization::Build()
{
    // Uses TheTable because Built would call back into this method while the flag is unset. Tokens
    // are overwritten in place, so references handed out earlier see the new values.
    Table& table = TheTable();
#define VORLUNE_PLAYER_TOKEN(name)                                                                                   \
    table.tokens[name##_AT] = LocToken::Create(Engine::ToLowerAscii(#name));                                                        \
    table.members[name##_AT] = {#name, &table.tokens[name##_AT]};
    VORLUNE_PLAYER_LOCALIZATION_MEMBERS(VORLUNE_PLAYER_TOKEN)
#undef VORLUNE_PLAYER_TOKEN
    table.isBuilt = true;
}

std::span<const PlayerLocalization::Member> PlayerLocalization::Members()
{
    return Built().members;
}

#define VORLUNE_PLAYER_TOKEN(name)                                                                                   \
    const LocToken& PlayerLocalization::name() { return Built().tokens[name##_AT]; }
VORLUNE_PLAYER_LOCALIZATION_MEMBERS(VORLUNE_PLAYER_TOKEN)
#undef VORLUNE_PLAYER_TOKEN

} // namespace Zividuz::Gameplay
