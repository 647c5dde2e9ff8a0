#pragma once
// A human's corpse as the creature's grab sees it: parts that can be devoured, a corpse that may
// refuse, and parts that drop through one-way platforms. The humans' own corpse derives from it.
#include "engine/objects/GameObject.h"

namespace Zividuz::Physics {
class Body;
}

namespace Zividuz::Gameplay::Objects {

class Corpse : public Engine::GameObject {
public:
    // The owner of one part's bodies; the grab recognises exactly this type.
    class Part : public Engine::GameObject {
    public:
        Part(Corpse& parentCorpse, Physics::Body* mainBody)
            : GameObject(0), parentCorpse(&parentCorpse), mainBody(mainBody)
        {
        }
        uint32_t get_Affiliation() override { return parentCorpse->get_Affiliation(); }

        Corpse* parentCorpse;
        Physics::Body* mainBody;
    };

    using GameObject::GameObject;
    virtual bool IsDevourable() = 0;
    // True when the part was devoured; a head does not count for growth.
    virtual bool DevourPart(Physics::Body* part, bool& attachBowel, bool& countsForGrowth) = 0;
    // The part falls through one-way level platforms for the next steps.
    virtual void MakePlatformTransparent(Physics::Body* part) = 0;

    // What a tadpole needs: whether the corpse can still be possessed (a corpse that cannot
    // says no), the object to possess in its place (zombie: that object dies when the
    // possession ends; null: nothing to possess) and the body its middle lies in.
    virtual bool CanBeImpersonated() { return false; }
    virtual Engine::GameObject* PrepareImpersonation(bool& zombie)
    {
        zombie = false;
        return nullptr;
    }
    virtual Physics::Body* BodyMiddle() { return nullptr; }
};

} // namespace Zividuz::Gameplay::Objects
