#pragma once
#include "Matrix.h"
#include "Quaternion.h"
#include "Vector3.h"

#include <string>
#include <vector>

namespace Zividuz::Graphics3D {

// One skeleton clip: per bone (by name) its keys in time order.
class AnimationClipData {
public:
    struct Keyframe {
        double time = 0.0;
        Framework::Quaternion rotation;
        Framework::Vector3 translation;

        Framework::Matrix Transform() const;
        // Takes the rotation from the matrix's first three rows (normalised) and its translation row.
        void SetTransform(const Framework::Matrix& m);
        // A w-first quaternion in X, Y, Z, W order.
        static Framework::Quaternion Shift(const Framework::Quaternion& q) { return {q.Y, q.Z, q.W, q.X}; }
    };
    struct BoneReference {
        std::string name;
        std::vector<Keyframe> keyframes;
    };

    std::vector<BoneReference> bones;
    std::string name;
    double duration = 0.0;
};

// The clips of one asset.
struct SkeletalAnimation {
    std::vector<AnimationClipData> clips;
};

} // namespace Zividuz::Graphics3D
