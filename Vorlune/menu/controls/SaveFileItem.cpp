/*
 * Presents one save slot as a button with a date beside its caption. SetSave fills the row from a
 * save's details, while SetEmpty and SetInitializing share a marker path that shows the
 * unknown-time text. The layout step places the date relative to the client area, and OnDraw then
 * uses the absolute rectangle derived from it.
 */
#include "menu/controls/SaveFileItem.h"

#include "engine/ui/Caption.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/style/StyleDescription.h"
#include "engine/ui/style/Stylesheet.h"

#include <cstdio>

namespace Zividuz::Menu::Controls {

using namespace Engine::UI;

namespace {

// A tick is 100 nanoseconds, so a minute has 60 times 10,000,000 of them.
constexpr int64_t ticksPerMinute = 600'000'000;
constexpr int64_t ticksPerDay = 864'000'000'000;
// 0001-01-01 counted back from 1970-01-01.
constexpr int64_t daysBeforeEpoch = 719'162;

Engine::LocToken Token(std::string_view name)
{
    return Engine::LocToken::Create(name);
}

std::string CaptionFor(Saves::SaveStateType type, int32_t number)
{
    switch (type) {
    case Saves::SaveStateType::CHECKPOINT:
        return "savefile_checkpoint";
    case Saves::SaveStateType::QUICK_SAVE:
        return "savefile_quicksave";
    case Saves::SaveStateType::BACKUP:
        return "savefile_backup";
    case Saves::SaveStateType::SAVE:
        break;
    }
    // Slot numbers count from zero but captions from one, so number 0 gives "savefile_save_1". The
    // widening keeps the largest int32_t from overflowing.
    return "savefile_save_" + std::to_string(static_cast<int64_t>(number) + 1);
}

} // namespace

SaveFileItem::SaveFileItem(IUIHost& manager, UIEventHandler action, Saves::SaveStateType type, int32_t number)
    : Button(manager, Engine::LocToken(), std::move(action)), type(type), number(number)
{
}

bool SaveFileItem::FormatDate(int64_t ticks, std::string& text)
{
    if (ticks < 0 || ticks > Saves::SaveDate::maxTicks)
        return false;
    const int64_t minutes = (ticks % ticksPerDay) / ticksPerMinute;
    // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
    const int64_t z = ticks / ticksPerDay - daysBeforeEpoch + 719'468;
    // Years are counted from 1 March in eras of 400 years, or 146,097 days, which puts a leap day
    // at the end of its year. For 7 March 2024, z is 739257, giving era 5, doe 8772, yoe 24 and
    // doy 6.
    const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const int64_t doe = z - era * 146'097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five of them span 153 days. A doy of 6 gives mp 0, day 7
    // and month 3; an mp of 10 is January.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February still belong to the counted year that began the March before, so they
    // need one more: January 2024 has yoe 23 in era 5.
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d", static_cast<int>(month), static_cast<int>(day),
                  static_cast<int>(year), static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    text = buffer;
    return true;
}

std::string SaveFileItem::UnknownTime() const
{
    return ResolveCaption(manager, Token("savefile_unknown_time"));
}

void SaveFileItem::SetSave(const Saves::SaveFileInfo& info)
{
    // A save of another type than the row's is shown as an empty slot.
    if (info.isEmpty || info.type != type) {
        SetEmpty();
        return;
    }
    isEmpty = false;
    SetCaptionID(Token(CaptionFor(type, info.number)));
    // An unusable date affects only the date text; the row still counts as holding a save.
    if (!FormatDate(info.header.date.ticks, date))
        date = UnknownTime();
    SetLayoutDirty();
}

void SaveFileItem::ShowMarker(const char* caption)
{
    // A row showing the working marker therefore also reports itself as empty.
    isEmpty = true;
    SetCaptionID(Token(caption));
    date = UnknownTime();
    SetLayoutDirty();
}

void SaveFileItem::SetEmpty()
{
    ShowMarker("savefile_empty");
}

void SaveFileItem::SetInitializing()
{
    ShowMarker("savefile_working");
}

void SaveFileItem::ReloadLocale(bool refresh)
{
    if (isEmpty)
        date = UnknownTime();
    Button::ReloadLocale(refresh);
}

void SaveFileItem::LoadStyles(Stylesheet& stylesheet)
{
    const StylesheetContext context = manager.StyleContext();
    regularStyle = &stylesheet.GetStyle("save_item", context);
    selectedStyle = &stylesheet.GetStyle("save_item_selected", context);
    activeStyle = &stylesheet.GetStyle("save_item_active", context);
    disabledStyle = &stylesheet.GetStyle("save_item_disabled", context);
    soundStyle = stylesheet.GetSoundStyle("save_item_sounds", context);
    dateStyleRegular = &stylesheet.GetStyle("save_item_date", context);
    dateStyleSelected = &stylesheet.GetStyle("save_item_date_selected", context);
    dateStyleActive = &stylesheet.GetStyle("save_item_date_active", context);
    dateStyleDisabled = &stylesheet.GetStyle("save_item_date_disabled", context);
}

void SaveFileItem::UpdateStyle()
{
    Button::UpdateStyle();
    dateStyle = isDisabled ? dateStyleDisabled
                : IsActive ? dateStyleActive
                : IsSelected() ? dateStyleSelected
                               : dateStyleRegular;
}

void SaveFileItem::ComputeCustomStyle(const Framework::Rectangle& parentArea)
{
    Button::ComputeCustomStyle(parentArea);
    if (dateStyle)
        dateStyle->ComputeFontStyle(date, dateRect, clientRect);
}

void SaveFileItem::ComputeCustomRectangles()
{
    absoluteDateRect = {dateRect.X + absoluteClientRect.X, dateRect.Y + absoluteClientRect.Y, dateRect.Width,
                        dateRect.Height};
}

void SaveFileItem::OnDraw(Graphics::BatchManager& batches)
{
    Button::OnDraw(batches);
    if (dateStyle)
        dateStyle->DrawText(date, absoluteDateRect, batches);
}

} // namespace Zividuz::Menu::Controls
