/*
 * Fixes the numbers that platform code shares for storage categories, languages, workshop states
 * and errors, and achievements. Every enumerator has an explicit value on a 32-bit signed base, so
 * moving a line changes nothing, while renumbering changes what a cast yields.
 */
#pragma once
#include <cstdint>

namespace PlatformAPI {

enum class StorageCategory : std::int32_t { SAVEGAME = 0, CONFIG = 1 };

enum class PlatformLanguage : std::int32_t {
    English = 0,
    Polish = 1,
    German = 2,
    Spanish = 3,
    French = 4,
    BrazilianPortuguese = 5,
    Russian = 6,
    Japanese = 7,
    Korean = 8,
    TraditionalChinese = 9,
    SimplifiedChinese = 10,
};

enum class UGCError : std::int32_t {
    NO_ERROR = 0,
    CREATE_FAIL = 1,
    UPDATE_START_FAIL = 2,
    UPDATE_FAIL = 3,
    UPLOAD_FAIL = 4,
    SUBMIT_FAIL = 5,
};

enum class ItemVisibility : std::int32_t { Public = 0, FriendsOnly = 1, Private = 2, Unlisted = 3 };

enum class ItemUploadStatus : std::int32_t { Invalid = 0, Preparing = 1, Uploading = 2, Finalizing = 3 };

// COUNT is the number of achievements, not an achievement.
enum class PlatformAchievement : std::int32_t {
    BEAT_LAB = 0,
    BEAT_JUNKYARD = 1,
    BEAT_MINES = 2,
    BEAT_JUNKYARD2 = 3,
    BEAT_JUNGLE = 4,
    BEAT_WATER = 5,
    BEAT_BUREAU = 6,
    BEAT_WATER2 = 7,
    BEAT_NUCLEAR = 8,
    BEAT_WEAPONS = 9,
    BEAT_BUNKER = 10,
    BREAK_FREE = 11,
    FIRST_HEAD_RIPPED_OFF = 12,
    FIRST_HUMAN_EATEN = 13,
    FIND_FIRST_SECRET = 14,
    FIND_3_SECRETS = 15,
    FIND_6_SECRETS = 16,
    FIND_ALL_SECRETS = 17,
    BEAT_SEQUENCE0 = 18,
    BEAT_SEQUENCE1 = 19,
    BEAT_SEQUENCE2 = 20,
    // The achievements run from 0 to 20 without a gap, which is what makes 21 their number. A new
    // one takes 21 and moves COUNT to 22.
    COUNT = 21,
};

} // namespace PlatformAPI
