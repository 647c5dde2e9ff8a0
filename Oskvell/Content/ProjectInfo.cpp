/*
 * Copies a project record field by field and describes its fields to the reflection layer under
 * their JSON names. A new field has to be added to both methods, or it is lost when a record is
 * cloned or written.
 */
#include "Content/ProjectInfo.h"

namespace Oskvell::Content {

void ProjectInfo::CloneTo(ProjectInfo& target) const
{
    target.directory = directory;
    target.id = id;
    target.savePrefix = savePrefix;
    target.firstLevel = firstLevel;
    target.title = title;
    target.description = description;
    target.visibility = visibility;
    target.tags.assign(tags.begin(), tags.end());
}

void ProjectInfo::Describe(Reflection::TypeBuilder<ProjectInfo>& type)
{
    type.Name("Oskvell.Content.ProjectInfo", PlatformAPI::oskvellModule);
    // Where a record was found and whether it may be changed belong to this run, so both fields
    // stay out of the JSON.
    type.Field("directory", &ProjectInfo::directory).Mark<Reflection::JsonIgnore>();
    type.Field("readOnly", &ProjectInfo::readOnly).Mark<Reflection::JsonIgnore>();
    type.Field("id", &ProjectInfo::id);
    type.Field("savePrefix", &ProjectInfo::savePrefix);
    type.Field("firstLevel", &ProjectInfo::firstLevel);
    type.Field("title", &ProjectInfo::title);
    type.Field("description", &ProjectInfo::description);
    type.Field("visibility", &ProjectInfo::visibility);
    type.Field("tags", &ProjectInfo::tags);
}

} // namespace Oskvell::Content
