#include "gameplay/objects/humans/HumanCorpse.h"

#include "engine/objects/Interface.h"
#include "gameplay/objects/humans/Human.h"

namespace Zividuz::Gameplay::Objects {

HumanCorpse::HumanCorpse() : Corpse(capabilities) {}

void HumanCorpse::Initialize(IHumanWorld& w, Human& human)
{
    owner = &human;
    armorType = human.armorType;
    InitializeCore(w);
}

void HumanCorpse::InitializeCore(IHumanWorld& w) { world = &w; }

void HumanCorpse::Destroy() { ++destroyed; }

uint32_t HumanCorpse::get_Affiliation() { return owner ? owner->get_Affiliation() : 0; }

} // namespace Zividuz::Gameplay::Objects
