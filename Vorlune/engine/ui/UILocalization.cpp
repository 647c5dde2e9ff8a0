/*
 * Keeps the interface's fixed tokens in one static table, expanding the member list once for
 * positions, once for filling and once for accessors, so the three stay in step. An accessor goes
 * through Built(), which runs Build() while the table is unfilled, and then returns a reference or
 * span into the table itself. A later Build() overwrites the tokens in place, so references handed
 * out earlier see the new values.
 */
#include "engine/ui/UILocalization.h"
#include "engine/text/AsciiCase.h"

#include <cctype>
#include <string>
#include <vector>

namespace Zividuz::Engine::UI {

namespace {

// Positions in the flat token array. An array member also defines its last position, so the next
// enumerator continues after it: with ten slots, one starting at 5 ends at 14 and the next member
// gets 15.
enum Slot : int {
#define VORLUNE_UI_TOKEN(name) name##_AT,
#define VORLUNE_UI_SLOTS(name) name##_AT, name##_END = name##_AT + UILocalization::saveSlotCount - 1,
    VORLUNE_UI_LOCALIZATION_MEMBERS(VORLUNE_UI_TOKEN, VORLUNE_UI_SLOTS)
#undef VORLUNE_UI_TOKEN
#undef VORLUNE_UI_SLOTS
    TOKEN_COUNT
};

struct Table {
    std::array<LocToken, TOKEN_COUNT> tokens;
    std::vector<UILocalization::Member> members;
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
        UILocalization::Build();
    return table;
}

} // namespace

void UILocalization::Build()
{
    // Takes the table through TheTable(): Built() would call back into this function while isBuilt
    // is still false.
    Table& table = TheTable();
    // The list is appended to below, so a second Build() would otherwise duplicate each entry.
    table.members.clear();
#define VORLUNE_UI_TOKEN(name)                                                                                       \
    table.tokens[name##_AT] = LocToken::Create(Engine::ToLowerAscii(#name));                                                        \
    table.members.push_back({#name, std::span<const LocToken>(&table.tokens[name##_AT], 1)});
#define VORLUNE_UI_SLOTS(name)                                                                                       \
    for (int slot = 0; slot < saveSlotCount; ++slot)                                                                 \
        table.tokens[name##_AT + slot] = LocToken::Create("savefile_save_" + std::to_string(slot + 1));              \
    table.members.push_back({#name, std::span<const LocToken>(&table.tokens[name##_AT], saveSlotCount)});
    VORLUNE_UI_LOCALIZATION_MEMBERS(VORLUNE_UI_TOKEN, VORLUNE_UI_SLOTS)
#undef VORLUNE_UI_TOKEN
#undef VORLUNE_UI_SLOTS
    table.isBuilt = true;
}

std::span<const UILocalization::Member> UILocalization::Members()
{
    return Built().members;
}

#define VORLUNE_UI_TOKEN(name)                                                                                       \
    const LocToken& UILocalization::name() { return Built().tokens[name##_AT]; }
#define VORLUNE_UI_SLOTS(name)                                                                                       \
    std::span<const LocToken, UILocalization::saveSlotCount> UILocalization::name()                                  \
    {                                                                                                                \
        return std::span<const LocToken, saveSlotCount>(&Built().tokens[name##_AT], saveSlotCount);                  \
    }
VORLUNE_UI_LOCALIZATION_MEMBERS(VORLUNE_UI_TOKEN, VORLUNE_UI_SLOTS)
#undef VORLUNE_UI_TOKEN
#undef VORLUNE_UI_SLOTS

} // namespace Zividuz::Engine::UI
