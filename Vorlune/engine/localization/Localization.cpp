/*
 * Keeps the locales, switches between them and turns tokens into text. Selecting a locale loads
 * its fonts, makes it current and then runs the change handlers; until that has happened, tokens
 * show their own text. The TranslateFormat overloads copy their parameters into static slots
 * shared by all instances and then call Format or FormatEvaluators, which weave those slots
 * between the pieces of the current locale's text. Font tokens are resolved through a block of
 * indices that LocalizationTokens defines. The binary form does not hold the number of texts per
 * locale, so reading it depends on the token table.
 */
#include "engine/localization/Localization.h"

#include "TextExcerpt.h"

#include "engine/errors/ArgumentException.h"
#include "ContentManager.h"
#include "ContentReader.h"
#include "ContentReaderRegistry.h"
#include "ContentWriter.h"
#include "engine/errors/EngineException.h"
#include "engine/localization/LocalizationTokens.h"

#include <algorithm>

namespace Zividuz::Engine {

namespace {

constexpr std::string_view missingParameter = "??";
constexpr std::string_view fallbackLocale = "EN";

} // namespace

// Compares each entry with those before it, because Find returns the first match and a second
// entry of the same name could not be reached.
Localization::Localization(std::vector<LocaleEntry> entries) : locales(std::move(entries))
{
    for (size_t i = 0; i < locales.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (locales[i].Name() == locales[j].Name())
                throw ArgumentException("entries", "Repeated language code \"" + Framework::TextExcerpt(locales[i].Name()) + "\".");
}

const LocaleEntry* Localization::Find(std::string_view code) const
{
    for (const LocaleEntry& entry : locales)
        if (entry.Name() == code)
            return &entry;
    return nullptr;
}

bool Localization::SelectLocale(Framework::ContentManager& content, std::string_view code)
{
    if (const LocaleEntry* entry = Find(code)) {
        SetLocale(content, *entry);
        return true;
    }
    // The fallback is already active, so there is nothing to load and no handler runs.
    if (currentLocale && currentLocale->Name() == fallbackLocale)
        return false;
    // Also the way in when no locale is active yet.
    const LocaleEntry* english = Find(fallbackLocale);
    if (!english)
        throw EngineException("Locale \"" + Framework::TextExcerpt(code) + "\" not found, and " + assetName +
                              " has no \"EN\" locale.");
    SetLocale(content, *english);
    return false;
}

void Localization::SetLocale(Framework::ContentManager& content, const LocaleEntry& entry)
{
    // Compared by address, since entries live in locales. Selecting the active locale again
    // neither reloads fonts nor notifies anyone.
    if (&entry == currentLocale)
        return;
    const int32_t firstFont = LocalizationTokens::FirstFontIndex();
    const int32_t fonts = LocalizationTokens::FontsCount();
    // At least one font is needed because element 0 becomes the default font. The test also keeps
    // a negative count from turning into a huge size below.
    if (fonts < 1)
        throw EngineException("The localization token file names no fonts.");
    // Loaded aside first, so a font that fails to load leaves the active locale whole.
    std::vector<const Framework::SpriteFont*> loaded(static_cast<size_t>(fonts), nullptr);
    entry.LoadFonts(content, loaded, firstFont, fonts);

    // Points into locales, which is not changed after construction, so the pointer stays valid for
    // the life of this object. Nothing before this point has altered the active state.
    currentLocale = &entry;
    firstFontIndex = firstFont;
    allSpriteFonts = std::move(loaded);
    defaultFont = allSpriteFonts[0];
    // Handlers run last, so they already see the new locale and its fonts.
    for (size_t i = 0; i < onLocaleChange.size(); ++i)
        onLocaleChange[i].second();
}

// For a token with an index the view leads into the current entry's joined strings, so no text is
// built here. An index beyond the locale's texts throws from GetString.
std::string_view Localization::Translate(const LocToken& token) const
{
    if (token.index < 0 || !currentLocale)
        return token.token;
    return currentLocale->GetString(token.index);
}

// Returns false, leaving both pointers untouched, when the token has to show its own text: it is a
// literal with a negative index, or no locale is active.
bool Localization::CurrentParts(const LocToken& token, const std::vector<std::string>*& pieces,
                                const std::vector<uint8_t>*& gaps) const
{
    if (token.index < 0 || !currentLocale)
        return false;
    currentLocale->GetParts(token.index, pieces, gaps);
    return true;
}

void Localization::Format(GarbageFreeString& target, const LocToken& token, int32_t count) const
{
    const std::vector<std::string>* pieces = nullptr;
    const std::vector<uint8_t>* gaps = nullptr;
    if (!CurrentParts(token, pieces, gaps)) {
        target.Append(std::string_view(token.token));
        return;
    }
    if (pieces->empty())
        return;
    // Only four slots exist, whatever the caller's count or the locale's gap index says.
    const int32_t filled = std::min(count, maxFormatParams);
    // There is one piece more than there are gaps, so each gap follows its own piece and the last
    // piece is left for after the loop.
    for (size_t i = 0; i < gaps->size(); ++i) {
        target.Append(std::string_view((*pieces)[i]));
        const int32_t p = (*gaps)[i];
        target.Append(p < filled ? std::string_view(tmpParams[static_cast<size_t>(p)]) : missingParameter);
    }
    target.Append(std::string_view(pieces->back()));
}

void Localization::FormatEvaluators(GarbageFreeString& target, const LocToken& token, int32_t count) const
{
    const std::vector<std::string>* pieces = nullptr;
    const std::vector<uint8_t>* gaps = nullptr;
    if (!CurrentParts(token, pieces, gaps)) {
        target.Append(std::string_view(token.token));
        return;
    }
    if (!pieces->empty()) {
        const int32_t filled = std::min(count, maxFormatParams);
        for (size_t i = 0; i < gaps->size(); ++i) {
            target.Append(std::string_view((*pieces)[i]));
            const int32_t p = (*gaps)[i];
            if (p < filled && tmpParamEvaluators[static_cast<size_t>(p)])
                tmpParamEvaluators[static_cast<size_t>(p)](target, p);
            else
                target.Append(missingParameter);
        }
        target.Append(std::string_view(pieces->back()));
    }
    // Releases whatever the callbacks captured and keeps them from running in a later call. A
    // token whose text has no pieces also comes through here.
    for (ParamEvaluator& slot : tmpParamEvaluators)
        slot = nullptr;
}

// The slots keep their text after the call. The count given to Format is what hides the leftovers
// of an earlier call with more parameters.
void Localization::TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0)
{
    tmpParams[0].assign(p0);
    Format(target, token, 1);
}

void Localization::TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0,
                                   std::string_view p1)
{
    tmpParams[0].assign(p0);
    tmpParams[1].assign(p1);
    Format(target, token, 2);
}

void Localization::TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0,
                                   std::string_view p1, std::string_view p2)
{
    tmpParams[0].assign(p0);
    tmpParams[1].assign(p1);
    tmpParams[2].assign(p2);
    Format(target, token, 3);
}

void Localization::TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0,
                                   std::string_view p1, std::string_view p2, std::string_view p3)
{
    tmpParams[0].assign(p0);
    tmpParams[1].assign(p1);
    tmpParams[2].assign(p2);
    tmpParams[3].assign(p3);
    Format(target, token, 4);
}

void Localization::TranslateFormat(GarbageFreeString& target, const LocToken& token,
                                   std::span<const LocToken> parameters)
{
    const size_t count = std::min<size_t>(parameters.size(), maxFormatParams);
    for (size_t i = 0; i < count; ++i)
        tmpParams[i].assign(Translate(parameters[i]));
    Format(target, token, static_cast<int32_t>(count));
}

void Localization::TranslateFormat(GarbageFreeString& target, const LocToken& token,
                                   std::span<const ParamEvaluator> evaluators)
{
    const size_t count = std::min<size_t>(evaluators.size(), maxFormatParams);
    for (size_t i = 0; i < count; ++i)
        tmpParamEvaluators[i] = evaluators[i];
    FormatEvaluators(target, token, static_cast<int32_t>(count));
}

void Localization::FeedTranslationToContext(const LocToken& token, TranslationContext& context) const
{
    context.BeginTranslation();
    const std::vector<std::string>* pieces = nullptr;
    const std::vector<uint8_t>* gaps = nullptr;
    if (!CurrentParts(token, pieces, gaps)) {
        context.AppendString(token.token);
    } else if (!pieces->empty()) {
        for (size_t i = 0; i < gaps->size(); ++i) {
            context.AppendString((*pieces)[i]);
            context.AppendParameter((*gaps)[i]);
        }
        context.AppendString(pieces->back());
    }
    context.FinalizeTranslation();
}

const Framework::SpriteFont* Localization::GetFont(const LocToken& token) const
{
    if (allSpriteFonts.empty())
        return nullptr;
    // Widened to 64 bits so the subtraction cannot overflow. With a first font index of 100 and
    // three fonts, token 101 gives the second font, token 40 or a literal gives the default one,
    // and token 103 throws.
    const int64_t d = static_cast<int64_t>(token.index) - firstFontIndex;
    if (d < 0)
        return allSpriteFonts[0];
    if (d >= static_cast<int64_t>(allSpriteFonts.size()))
        throw ArgumentOutOfRangeException("token", "Token \"" + Framework::TextExcerpt(token.token) + "\" is not a font token.");
    return allSpriteFonts[static_cast<size_t>(d)];
}

std::vector<std::string> Localization::LanguageCodes() const
{
    std::vector<std::string> codes;
    codes.reserve(locales.size());
    for (const LocaleEntry& entry : locales)
        codes.push_back(entry.Name());
    return codes;
}

// The returned number identifies the handler for removal. Numbers count up from 1 and are not
// handed out again after a removal; removing an unknown one does nothing.
int32_t Localization::AddOnLocaleChange(LocaleChangeHandler handler)
{
    const int32_t subscription = nextSubscription++;
    onLocaleChange.emplace_back(subscription, std::move(handler));
    return subscription;
}

void Localization::RemoveOnLocaleChange(int32_t subscription)
{
    std::erase_if(onLocaleChange, [subscription](const auto& entry) { return entry.first == subscription; });
}

// These codes are matched exactly against entry names, and several are not ISO codes (GER, SP,
// JP), so the locale data has to use the same spelling. A value outside the enumeration gives
// "EN".
std::string_view Localization::PlatformLanguageToString(PlatformAPI::PlatformLanguage language)
{
    using L = PlatformAPI::PlatformLanguage;
    switch (language) {
    case L::English: return "EN";
    case L::Polish: return "PL";
    case L::German: return "GER";
    case L::Spanish: return "SP";
    case L::French: return "FR";
    case L::BrazilianPortuguese: return "PTBR";
    case L::Russian: return "RU";
    case L::Japanese: return "JP";
    case L::Korean: return "KO";
    case L::TraditionalChinese: return "TCH";
    case L::SimplifiedChinese: return "SCH";
    }
    return "EN";
}

std::unique_ptr<Localization> Localization::FromBinary(Framework::ContentReader& input)
{
    return FromBinary(input, LocalizationTokens::TotalTokens());
}

std::unique_ptr<Localization> Localization::FromBinary(Framework::ContentReader& input, int32_t tokens)
{
    // A locale entry is at least its name's length byte.
    const size_t count = input.ReadCount(1);
    std::vector<LocaleEntry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(LocaleEntry::FromBinary(tokens, input));
        // The constructor checks this too, but here a repeat is reported through the reader, as
        // soon as the entry has been read.
        for (size_t j = 0; j + 1 < entries.size(); ++j)
            if (entries[j].Name() == entries.back().Name())
                input.Fail("repeated language code \"" + Framework::TextExcerpt(entries.back().Name()) + "\"");
    }
    return std::make_unique<Localization>(std::move(entries));
}

// The number of texts per locale is not written. Reading back needs the same token count that the
// entries were built with.
void Localization::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteInt32(static_cast<int32_t>(locales.size()));
    for (const LocaleEntry& entry : locales)
        entry.ToBinary(output);
}

void Localization::Register(Framework::ContentReaderRegistry& registry)
{
    // The lambda selects the overload that asks LocalizationTokens for the count, so loading
    // locale data may first load the token file.
    registry.Register<Localization>(extension, [](Framework::ContentReader& input) { return FromBinary(input); });
}

} // namespace Zividuz::Engine
