#include "engine/ui/UILocalization.h"

#include <array>
#include <cctype>
#include <string>

namespace Zividuz::Engine::UI {

namespace {

enum Slot : int {
#define VORLUNE_UI_TOKEN(name) name##_AT,
#define VORLUNE_UI_SLOTS(name)
    VORLUNE_UI_LOCALIZATION_MEMBERS(VORLUNE_UI_TOKEN, VORLUNE_UI_SLOTS)
#undef VORLUNE_UI_TOKEN
#undef VORLUNE_UI_SLOTS
    TOKEN_COUNT
};

struct Table {
    std::array<LocToken, TOKEN_COUNT> tokens;
    bool isBuilt = false;
};

Table& TheTable()
{
    static Table table;
    return table;
}

std::string Lower(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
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
    Table& table = TheTable();
#define VORLUNE_UI_TOKEN(name) table.tokens[name##_AT] = LocToken::Create(Lower(#name));
#define VORLUNE_UI_SLOTS(name)
    VORLUNE_UI_LOCALIZATION_MEMBERS(VORLUNE_UI_TOKEN, VORLUNE_UI_SLOTS)
#undef VORLUNE_UI_TOKEN
#undef VORLUNE_UI_SLOTS
    table.isBuilt = true;
}

#define VORLUNE_UI_TOKEN(name) \
    const LocToken& UILocalization::name() { return Built().tokens[name##_AT]; }
#define VORLUNE_UI_SLOTS(name)
VORLUNE_UI_LOCALIZATION_MEMBERS(VORLUNE_UI_TOKEN, VORLUNE_UI_SLOTS)
#undef VORLUNE_UI_TOKEN
#undef VORLUNE_UI_SLOTS

} // namespace Zividuz::Engine::UI
