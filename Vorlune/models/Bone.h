#pragma once
#include "Matrix.h"
#include "Quaternion.h"
#include "Vector3.h"

#include <string>
#include <vector>

namespace Zividuz::Graphics3D {

// A bone of a posed skeleton. Its bind matrix (relative to the parent) is kept with the scale
// taken out of its rows, so a pose (rotation and translation) replaces the bind pose while the
// bind scale stays.
class Bone {
public:
    // Registers itself as a child of parent, which must outlive it.
    Bone(std::string name, const Framework::Matrix& bindTransform, Bone* parent);
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    const std::string& Name() const { return name; }
    Bone* Parent() const { return parent; }
    const Framework::Matrix& BindTransform() const { return bindTransform; }
    Framework::Vector3 BindScale() const { return bindScale; }
    const Framework::Matrix& SkinTransform() const { return skinTransform; }
    const Framework::Matrix& AbsoluteTransform() const { return absoluteTransform; }
    const std::vector<Bone*>& Children() const { return children; }
    // The local transform of the current pose: scale(bindScale) x rotation x translation x bind.
    Framework::Matrix LocalTransform() const;

    void ComputeAbsoluteTransform();
    // Poses the bone so that its local transform becomes scale(bindScale) x m.
    void SetCompleteTransform(const Framework::Matrix& m);

    Framework::Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f}; // all zero builds the identity
    Framework::Vector3 translation;

private:
    Bone* parent;
    Framework::Matrix bindTransform;
    Framework::Vector3 bindScale;
    std::string name;
    Framework::Matrix skinTransform;
    std::vector<Bone*> children;
    Framework::Matrix absoluteTransform;
};

} // namespace Zividuz::Graphics3D
