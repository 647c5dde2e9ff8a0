/*
 * Answers workshop operations with NotImplementedException for desktop back ends that have no
 * workshop. Nothing is stored or sent, so callers have to ask Supported first.
 */
#include "UGCDesktop.h"
#include "PlatformExceptions.h"

namespace PlatformAPI {

bool UGCDesktop::IsUpdatingItem() { throw NotImplementedException(); }
void UGCDesktop::CreateNewMod() { throw NotImplementedException(); }
void UGCDesktop::StartModUpdate(std::uint64_t) { throw NotImplementedException(); }
void UGCDesktop::SetModMetadata(const std::string&) { throw NotImplementedException(); }
void UGCDesktop::SetModTitle(const std::string&) { throw NotImplementedException(); }
void UGCDesktop::SetModDescription(const std::string&) { throw NotImplementedException(); }
void UGCDesktop::SetModTags(const std::vector<std::string>&) { throw NotImplementedException(); }
void UGCDesktop::SetModVisibility(ItemVisibility) { throw NotImplementedException(); }
void UGCDesktop::SetModContentDirectory(const std::string&) { throw NotImplementedException(); }
void UGCDesktop::SetModPreviewImage(const std::string&) { throw NotImplementedException(); }
// Clean-up throws like the rest, so it cannot be called unconditionally after a failed update.
void UGCDesktop::CleanUpModUpdate() { throw NotImplementedException(); }
void UGCDesktop::SubmitModUpdate(const std::string&) { throw NotImplementedException(); }
// Throws before touching either count, so the caller's variables keep their values.
ItemUploadStatus UGCDesktop::GetUploadStatus(std::uint64_t&, std::uint64_t&) { throw NotImplementedException(); }
// Raises instead of returning an empty list, which would read as a player without subscriptions.
std::vector<std::string> UGCDesktop::GetSubscribedMods() { throw NotImplementedException(); }

} // namespace PlatformAPI
