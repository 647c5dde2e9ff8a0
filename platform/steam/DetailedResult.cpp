/*
 * Turns a Steam result code into text for log lines, using a table indexed by the code and falling
 * back to the number.
 */
#include "steam/DetailedResult.h"
#include <array>

namespace PlatformAPI {

// For example, 16 gives "Timeout", 4 gives "4" and 56 gives "56".
std::string DetailedResultName(std::int32_t result)
{
    // 1 to 55; 4 is not a result.
    static constexpr std::array<const char*, 56> names = {
        nullptr,
        "OK",
        "Fail",
        "NoConnection",
        nullptr,
        "InvalidPassword",
        "LoggedInElsewhere",
        "InvalidProtocolVer",
        "InvalidParam",
        "FileNotFound",
        "Busy",
        "InvalidState",
        "InvalidName",
        "InvalidEmail",
        "DuplicateName",
        "AccessDenied",
        "Timeout",
        "Banned",
        "AccountNotFound",
        "InvalidSteamID",
        "ServiceUnavailable",
        "NotLoggedOn",
        "Pending",
        "EncryptionFailure",
        "InsufficientPrivilege",
        "LimitExceeded",
        "Revoked",
        "Expired",
        "AlreadyRedeemed",
        "DuplicateRequest",
        "AlreadyOwned",
        "IPNotFound",
        "PersistFailed",
        "LockingFailed",
        "LogonSessionReplaced",
        "ConnectFailed",
        "HandshakeFailed",
        "IOFailure",
        "RemoteDisconnect",
        "ShoppingCartNotFound",
        "Blocked",
        "Ignored",
        "NoMatch",
        "AccountDisabled",
        "ServiceReadOnly",
        "AccountNotFeatured",
        "AdministratorOK",
        "ContentVersion",
        "TryAnotherCM",
        "PasswordRequiredToKickSession",
        "AlreadyLoggedInElsewhere",
        "Suspended",
        "Cancelled",
        "DataCorruption",
        "DiskFull",
        "RemoteCallFailed",
    };
    // The range is tested before the table is read, so negative codes never become an index. The
    // null test catches the gaps at 0 and 4, since building a std::string from a null pointer is
    // undefined.
    if (result >= 0 && result < static_cast<std::int32_t>(names.size()) && names[static_cast<std::size_t>(result)]) {
        return names[static_cast<std::size_t>(result)];
    }
    // Handled apart from the table, which would otherwise need fifty empty slots between 56 and
    // 105.
    if (result == 106) {
        return "GSLTExpired";
    }
    // Unnamed codes stay identifiable in the log.
    return std::to_string(result);
}

} // namespace PlatformAPI
