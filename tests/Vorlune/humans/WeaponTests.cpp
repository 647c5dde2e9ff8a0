// The carried weapons over the headless human world with the real particle set: what a shot
// spawns, plays, lights and shakes.
#include "WeaponRig.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "sound/SoundSource.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace WeaponTesting;

// Base and factory

using WeaponFactory = WeaponRig;

// The lookup folds case but does not trim or complete a name: "PISTOL" gives the pistol, while
// "Pistol " with its trailing space and the bare "rifle" give null. Callers must therefore be
// ready for a null weapon.
TEST_F(WeaponFactory, NamesAreLowerCasedAndMatchedExactly)
{
    const struct {
        const char* name;
        const char* made; // null: no weapon
        int32_t tier;
    } rows[] = {{"pistol", "pistol", 1},
                {"PISTOL", "pistol", 1},
                {"Shotgun", "shotgun", 3},
                {"assault_rifle", "assault_rifle", 2},
                {"FlameThrower", "flamethrower", 3},
                {"phaser", "phaser", 3},
                {"TASER", "taser", 1},
                {"", nullptr, 0},
                {"Pistol ", nullptr, 0},
                {"rifle", nullptr, 0},
                // Its carrier's weapon comes later.
                {"mech_minigun", nullptr, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<Weapon> made = Weapon::CreateWeapon(world, row.name);
        if (!row.made) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->name, row.made);
        EXPECT_EQ(made->tier, row.tier);
    }
    // Name and tier could be right on an object of the wrong class, so the dynamic type is checked
    // too. The temporary weapon lives until the end of the full expression, which keeps the raw
    // pointer valid for the cast.
    EXPECT_NE(dynamic_cast<Weapons::Pistol*>(Weapon::CreateWeapon(world, "PISTOL").get()), nullptr);
    EXPECT_NE(dynamic_cast<Weapons::Shotgun*>(Weapon::CreateWeapon(world, "shotgun").get()), nullptr);
    EXPECT_NE(dynamic_cast<Weapons::AssaultRifle*>(Weapon::CreateWeapon(world, "assault_rifle").get()), nullptr);
}

TEST_F(WeaponFactory, TheBaseStartsAtRestWithItsDefaults)
{
    BareWeapon w(world);
    // The angle is -40 degrees in radians. Y grows downwards, so a negative angle kicks the weapon
    // up.
    EXPECT_EQ(w.Recoil, Engine::EngineMath::AngleToVector2(-0.6981317f));
    EXPECT_EQ(w.BaseProjectileSpeed, 40.0f);
    EXPECT_EQ(w.CockDuration, 1.0f);
    EXPECT_EQ(w.ShootingDuration, 1.5f);
    // The total is the cocking time plus the shooting time, 1.0 + 1.5.
    EXPECT_EQ(w.TotalDuration(), 2.5f);
    EXPECT_EQ(w.maxRoundReloadFrames, 10);
    EXPECT_TRUE(w.cockTracker.IsFinished());
    EXPECT_EQ(w.cockTracker.Period(), 1.0f);
    EXPECT_TRUE(w.recoilTracker.IsFinished());
    EXPECT_EQ(w.recoilTracker.Period(), 0.15f);
    ASSERT_NE(w.noAmmoSound, nullptr) << "the bank has the click";
    EXPECT_EQ(w.noAmmoSound->Path(), PathOf("sounds/weapons/no_ammo"));
    EXPECT_TRUE(w.CanShoot());
    // The counters fall by one a step and stop at 0.
    w.roundReload = 2;
    // The two counters start at different values, so one Update brings the second to 0 while the
    // first still has a step to go. The two further updates take one step more than is needed and
    // show that neither counter goes below 0.
    w.postShootFrames = 1;
    EXPECT_FALSE(w.CanShoot());
    w.Update();
    EXPECT_EQ(w.roundReload, 1);
    EXPECT_EQ(w.postShootFrames, 0);
    w.Update();
    w.Update();
    EXPECT_EQ(w.roundReload, 0);
    EXPECT_EQ(w.postShootFrames, 0);
    EXPECT_TRUE(w.CanShoot());
    w.ReloadRound();
    EXPECT_EQ(w.roundReload, 10);
    // The lerp is the share of the reload still to wait, here 10 of 10 frames.
    EXPECT_FLOAT_EQ(w.ReloadLerp(), 1.0f);
}

TEST_F(WeaponFactory, TheRecoilKicksTowardsItsPeakAndIsStraightAtRest)
{
    EXPECT_EQ(Weapon::RecoilCurve(0.0f), 0.0f);
    // The cubic does not quite return to zero: 6.6348 - 13.282 + 6.6475 leaves 0.0003. Near a
    // third of the way it reaches about 0.986, close to its peak.
    EXPECT_NEAR(Weapon::RecoilCurve(1.0f), 0.0003f, 1e-5f);
    EXPECT_GT(Weapon::RecoilCurve(0.33f), 0.9f);
    BareWeapon w(world);
    EXPECT_EQ(w.get_CurrentRecoil(), Vector2(1, 0)) << "before the first shot";
    w.recoilTracker.Set();
    Tick(3); // 0.05 s of 0.15
    // Three of the nine steps give x near 1/3 and k near 0.986, so the direction is almost the
    // full recoil, with a Y of about -0.64. The progress is read from the tracker so that tick
    // rounding does not enter the comparison.
    const float x = static_cast<float>(w.recoilTracker.Progress());
    const float k = 6.6348f * x * x * x - 13.282f * x * x + 6.6475f * x;
    const Vector2 expected = Vector2::Normalize(Vector2(1, 0) + (w.Recoil - Vector2(1, 0)) * k);
    EXPECT_NEAR(w.get_CurrentRecoil().X, expected.X, 1e-6f);
    EXPECT_NEAR(w.get_CurrentRecoil().Y, expected.Y, 1e-6f);
    EXPECT_LT(w.get_CurrentRecoil().Y, -0.3f) << "kicked up towards -40 degrees";
    // Six more steps make nine, the whole 0.15 s. The result is then exactly (1, 0), without the
    // 0.0003 that the curve would leave.
    Tick(6);
    EXPECT_EQ(w.get_CurrentRecoil(), Vector2(1, 0)) << "back at rest once 0.15 s have passed";
}

TEST_F(WeaponFactory, AnAICarrierCocksOnItsFirstPullAndFiresOnceTheSecondHasPassed)
{
    auto pistol = MakeAs<Weapons::Pistol>("pistol");
    const Vector2 at(100, 200);
    pistol->Shoot(&shooter, at, Vector2(1, 0), false);
    EXPECT_EQ(set->Bullets().UsedParticles(), 0) << "the first pull fires nothing";
    // `played` holds the cocking sound. The report of a shot goes through the AI hearing to
    // `heard`, so the counts of `played` in this test do not grow when the pistol fires.
    ASSERT_EQ(world.played.size(), 1u);
    EXPECT_EQ(world.played[0].path, PathOf("sounds/weapons/pistol_cock"));
    EXPECT_EQ(world.played[0].position, at);
    EXPECT_EQ(world.played[0].volume, 1.0f);
    EXPECT_TRUE(pistol->isCocked);
    int firedAt = -1;
    // The trigger is pulled again after each step of the clock, because the cocking delay is
    // judged inside Shoot. The limit of 61 leaves one step beyond the expected 60, and a late shot
    // then fails instead of looping on.
    for (int step = 1; step <= 61 && firedAt < 0; ++step) {
        Tick();
        pistol->Shoot(&shooter, at, Vector2(1, 0), false);
        if (set->Bullets().UsedParticles() > 0)
            firedAt = step;
    }
    EXPECT_EQ(firedAt, 60) << "one second after the cock";
    EXPECT_EQ(world.played.size(), 1u) << "the cock sound played once";
    // Decocked, the next AI pull cocks again; a player's pull never waits.
    pistol->Decock();
    // With the reload cleared, the missing cock is the one thing left that can hold the shot back.
    // The bullet count therefore stays at 1 while a second cocking sound appears.
    pistol->roundReload = 0;
    pistol->Shoot(&shooter, at, Vector2(1, 0), false);
    EXPECT_EQ(set->Bullets().UsedParticles(), 1);
    EXPECT_EQ(world.played.size(), 2u);
    auto player = MakeAs<Weapons::Pistol>("pistol");
    player->Shoot(&shooter, at, Vector2(1, 0), true);
    EXPECT_EQ(set->Bullets().UsedParticles(), 2) << "a player-controlled carrier fires at once";
}

TEST_F(WeaponFactory, AnEmptyWeaponClicksEveryFifthStepOfAHeldTrigger)
{
    BareWeapon w(world);
    w.noAmmo = true;
    std::vector<int> clicks;
    // The order within a step matters: the pull may click and start a wait, and the Update after
    // it takes one frame off. A click at step 0 is thus followed by silent pulls at steps 1 to 4
    // and the next click at step 5.
    for (int step = 0; step < 13; ++step) {
        const size_t before = world.played.size();
        EXPECT_FALSE(w.HasAmmo(Vector2(50, 60)));
        if (world.played.size() > before)
            clicks.push_back(step);
        w.Update();
    }
    EXPECT_EQ(clicks, (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(world.played.back().path, PathOf("sounds/weapons/no_ammo"));
    EXPECT_EQ(world.played.back().position, Vector2(50, 60));
    w.noAmmo = false;
    // Clears the wait left by the last click, so that the final check can show that a pull with
    // ammunition starts none.
    w.roundReload = 0;
    EXPECT_TRUE(w.HasAmmo(Vector2()));
    EXPECT_EQ(w.roundReload, 0);
}

TEST_F(WeaponFactory, TheMuzzleFlashFadesOverItsIntervalAndTheRumbleFallsWithDistance)
{
    BareWeapon w(world);
    ASSERT_TRUE(w.name == "bare");
    w.muzzleFlash.emplace(world.lighting->CreateLight(Vector2(), 160, 32, Framework::Color(229, 178, 102), true, 1, 300));
    // The flash is described by its start and end on the world's clock, not by a frame count. The
    // test sets both by hand because the bare weapon's Shoot does nothing.
    w.muzzleFlashStart = world.clock.time;
    w.muzzleFlashEnd = world.clock.time + 0.05;
    Tick(); // a third of the way
    w.DrawMuzzleFlash();
    ASSERT_EQ(world.lighting->QueuedLights().size(), 1u);
    EXPECT_EQ(world.lighting->QueuedLights()[0], &*w.muzzleFlash);
    const double t = (world.clock.time - w.muzzleFlashStart) / 0.05;
    // At a third of the way about two thirds of 255 remain, near 170. The cast truncates, so the
    // expected value repeats the same arithmetic from the clock instead of naming a number.
    EXPECT_EQ(w.muzzleFlash->color.A, static_cast<uint8_t>(static_cast<int32_t>((1.0 - t) * 255.0)));
    // Four steps in all are about 0.067 s, past the 0.05 s of the flash. The queue is not emptied
    // in between, so an unchanged size of 1 means that the second draw added nothing.
    Tick(3);
    w.DrawMuzzleFlash();
    EXPECT_EQ(world.lighting->QueuedLights().size(), 1u) << "no light once the flash is over";

    // The camera's centre is (256, 128): at 56 px the strength is 64 / 64; further out it falls.
    for (const auto& [at, strength] : {std::pair{Vector2(200, 128), 1.0f}, std::pair{Vector2(256, 248), 0.5f},
                                       std::pair{Vector2(256, 128), 1.0f}}) {
        // The expected strengths fit 64 / (distance + 8), held at 1: 56 px gives 64 / 64, 120 px
        // gives 64 / 128, and at the centre itself 64 / 8 is cut to 1.
        w.Vibrate(Engine::VibrationCurves::shoot, at);
        ASSERT_FALSE(world.vibrations.empty());
        EXPECT_EQ(world.vibrations.back().first, &Engine::VibrationCurves::shoot);
        EXPECT_FLOAT_EQ(world.vibrations.back().second, strength);
        EXPECT_EQ(world.vibrationDistributions.back(), (std::pair{0.1f, 0.1f}));
    }
}

// Firearms

using Firearms = WeaponRig;

// The sound events are built from the weapon's name, so a gun's factory name must match its event
// under sounds/weapons, with "_cock" added for the cocking sound.
TEST_F(Firearms, EachGunHasItsRowOfTheTable)
{
    const struct {
        const char* name;
        float cock, shooting, speed;
        int32_t reload, postShoot;
        float recoilDegrees;
        bool isShort;
    } rows[] = {{"pistol", 0.2f, 3.0f, 40, 30, 6, -15, true},
                {"assault_rifle", 0.5f, 3.0f, 40, 7, 6, -5, false},
                {"shotgun", 0.5f, 3.0f, 30, 50, 12, -20, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto gun = MakeAs<Weapons::Firearm>(row.name);
        EXPECT_EQ(gun->CockDuration, row.cock);
        EXPECT_EQ(gun->ShootingDuration, row.shooting);
        EXPECT_EQ(gun->BaseProjectileSpeed, row.speed);
        EXPECT_EQ(gun->maxRoundReloadFrames, row.reload);
        EXPECT_EQ(gun->IsShort, row.isShort);
        // The recoil is stored as a direction, so it is turned back into an angle before it is
        // compared with the table's degrees.
        EXPECT_NEAR(std::atan2(gun->Recoil.Y, gun->Recoil.X), row.recoilDegrees * pi / 180, 1e-5f);
        // This has to be read before the sheet is given: the frames shown after a shot stay 0
        // until SetBaseSpritesheet has run.
        EXPECT_EQ(gun->maxPostShootFrames, 0) << "set with the carrier's sheet";
        gun->SetBaseSpritesheet(&CarrierSheet());
        EXPECT_EQ(gun->maxPostShootFrames, row.postShoot);
        ASSERT_NE(gun->shootSound, nullptr);
        ASSERT_NE(gun->cockSound, nullptr);
        EXPECT_EQ(gun->shootSound->Path(), PathOf((std::string("sounds/weapons/") + row.name).c_str()));
        EXPECT_EQ(gun->cockSound->Path(), PathOf((std::string("sounds/weapons/") + row.name + "_cock").c_str()));
        ASSERT_TRUE(gun->muzzleFlash.has_value());
        EXPECT_EQ(gun->muzzleFlash->radius, 160.0f);
        EXPECT_EQ(gun->muzzleFlash->bleeding, 32.0f);
        EXPECT_EQ(gun->muzzleFlash->color, Framework::Color(229, 178, 102));
        EXPECT_TRUE(gun->muzzleFlash->IsCastingShadows());
    }
}

TEST_F(Firearms, OneShotSpawnsTheTracerFlameCaseAndSparksAndIsHeard)
{
    for (const char* name : {"pistol", "assault_rifle"}) {
        SCOPED_TRACE(name);
        // A new set for each gun keeps the particle counts and the indices at 0 independent of the
        // gun before. The world holds a plain pointer to the set, and the assignment destroys the
        // old one, so the pointer must be renewed before anything fires.
        set = std::make_unique<ParticleSystemSet>(particleWorld);
        world.particles = set.get();
        heard.heard.clear();
        world.shakes.clear();
        world.directionalShakes.clear();
        world.vibrations.clear();
        auto gun = MakeAs<Weapons::Firearm>(name);
        gun->SetBaseSpritesheet(&CarrierSheet());
        // The aim has length 5 and must be normalised by the gun: d is (0.6, 0.8), so the bullet
        // flies at (24, 32) and not at five times that.
        const Vector2 at(200, 150), aim(3, 4), d = Vector2::Normalize(aim);
        // Where the carrier last drew it.
        const Vector2 muzzle = gun->muzzle = at + d * 6.0f;
        // Fired as a player, so that no cocking pull is needed first. The muzzle was set by hand
        // above because nothing draws the gun in this test.
        gun->Shoot(&shooter, at, aim, true);

        ASSERT_EQ(set->Bullets().UsedParticles(), 1);
        // The bullet starts at the position passed to Shoot, while the flame, the sparks and the
        // light sit at the muzzle 6 px further along the aim. The case leaves 9 px along the aim
        // from the shot's position.
        EXPECT_EQ(set->Bullets().Positions()[0], at);
        EXPECT_EQ(set->Bullets().Velocities()[0], d * 40.0f);
        EXPECT_EQ(set->Bullets().UserData()[0].Value(), &shooter);
        ASSERT_EQ(set->PistolFlameCone().UsedParticles(), 1);
        EXPECT_EQ(set->PistolFlameCone().Positions()[0], muzzle);
        EXPECT_EQ(set->PistolFlameCone().Velocities()[0], Vector2());
        ASSERT_EQ(set->Casings().UsedParticles(), 1);
        EXPECT_EQ(set->Casings().Positions()[0], at + d * 9.0f);
        const Vector2 caseVelocity = set->Casings().Velocities()[0];
        const Vector2 caseDirection = Weapons::Firearm::CaseVelocity(aim, 1.0f);
        // A cross product near zero means that the two vectors are parallel. This checks the
        // direction of the case without fixing its speed.
        EXPECT_NEAR(caseVelocity.X * caseDirection.Y - caseVelocity.Y * caseDirection.X, 0.0f, 1e-4f)
            << "along the turned perpendicular";
        ASSERT_EQ(set->Sparks().UsedParticles(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(set->Sparks().Positions()[static_cast<size_t>(i)], muzzle);
            // Sparks drift around 12 percent of the bullet's velocity, here (2.88, 3.84), and may
            // differ from it by up to 1.5.
            EXPECT_LE(Vector2::Distance(set->Sparks().Velocities()[static_cast<size_t>(i)], d * 40.0f * 0.12f), 1.5f);
        }
        ASSERT_EQ(heard.heard.size(), 1u);
        EXPECT_EQ(heard.heard[0].path, PathOf((std::string("sounds/weapons/") + name).c_str()));
        EXPECT_EQ(heard.heard[0].position, at);
        EXPECT_EQ(heard.heard[0].velocity, Vector2());
        EXPECT_EQ(heard.heard[0].volume, 1.0f);
        EXPECT_EQ(heard.heard[0].loudness, 0.1f);
        EXPECT_EQ(heard.heard[0].type, Zividuz::Sounds::AISoundType::ENVIRONMENT);
        EXPECT_FALSE(heard.heard[0].isSilent);
        // The 6 frames come from the carrier's sheet set above; without it the maximum is still 0.
        EXPECT_EQ(gun->postShootFrames, 6);
        EXPECT_NEAR(gun->muzzleFlashEnd - gun->muzzleFlashStart, 0.05, 1e-12);
        EXPECT_EQ(gun->muzzleFlashStart, world.clock.time);
        EXPECT_LT(Vector2::Distance(gun->muzzleFlash->Position(), muzzle), 1.0f) << "the light moved to the muzzle";
        ASSERT_EQ(world.vibrations.size(), 1u);
        EXPECT_EQ(world.vibrations[0].first, &Engine::VibrationCurves::shoot);
        EXPECT_FALSE(gun->recoilTracker.IsFinished());
        // Inside the camera's chamber: a kick along the aim and a shake.
        ASSERT_EQ(world.directionalShakes.size(), 1u);
        EXPECT_EQ(world.directionalShakes[0], (std::pair{d * 40.0f, 0.1f}));
        ASSERT_EQ(world.shakes.size(), 1u);
        EXPECT_EQ(world.shakes[0], (std::pair{50.0f, 0.2f}));
    }
}

// For a horizontal aim the perpendicular is turned by 0.3 rad, so the case goes up and backwards.
// Aiming right at speed 2 gives about (-0.59, -1.91), and aiming left mirrors only the X.
TEST_F(Firearms, TheCaseFliesAcrossTheAimTurnedBack)
{
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const struct {
        Vector2 aim;
        Vector2 expected;
    } rows[] = {{{1, 0}, {-s, -c}},
                {{-1, 0}, {s, -c}},
                // Straight up or down: the unturned perpendicular, s = 1.
                {{0, 1}, {1, 0}},
                {{0, -1}, {-1, 0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.aim.X << "," << row.aim.Y);
        const Vector2 v = Weapons::Firearm::CaseVelocity(row.aim, 2.0f);
        EXPECT_NEAR(v.X, 2 * row.expected.X, 1e-5f);
        EXPECT_NEAR(v.Y, 2 * row.expected.Y, 1e-5f);
    }
}

// The steps of a held trigger on which the gun fired, the trigger pulled whenever it may shoot.
std::vector<int> ShotSteps(Weapons::Firearm& gun, CPUParticleSystem& pool, Engine::GameObject* owner, bool player,
                           int steps, WeaponRig& rig)
{
    std::vector<int> shots;
    // Each step pulls the trigger, then updates the gun, then moves the clock. A shot at step 0
    // with a reload of 30 frames is counted down by the updates of steps 0 to 29, so the next
    // falls on step 30. The clock has to move as well, because an AI carrier's cocking is timed by
    // it.
    for (int step = 0; step < steps; ++step) {
        const int before = pool.UsedParticles();
        if (gun.CanShoot())
            gun.Shoot(owner, Vector2(100, 100), Vector2(1, 0), player);
        if (pool.UsedParticles() > before)
            shots.push_back(step);
        gun.Update();
        // Emptying the pool each step keeps a long run from filling it; in a full pool a shot
        // might not raise the count and would be missed.
        pool.Clear();
        rig.Tick();
    }
    return shots;
}

TEST_F(Firearms, EachGunWaitsItsReloadBetweenRounds)
{
    auto pistol = MakeAs<Weapons::Firearm>("pistol");
    // The run lasts one step longer than the last expected shot, since 91 steps are numbered 0 to
    // 90. The shotgun is watched through the buckshot pool because it spawns no bullets.
    EXPECT_EQ(ShotSteps(*pistol, set->Bullets(), &shooter, true, 91, *this), (std::vector<int>{0, 30, 60, 90}));
    auto shotgun = MakeAs<Weapons::Firearm>("shotgun");
    EXPECT_EQ(ShotSteps(*shotgun, set->Buckshot(), &shooter, true, 101, *this), (std::vector<int>{0, 50, 100}));
    auto player = MakeAs<Weapons::Firearm>("assault_rifle");
    EXPECT_EQ(ShotSteps(*player, set->Bullets(), &shooter, true, 36, *this), (std::vector<int>{0, 7, 14, 21, 28, 35}))
        << "a player's rifle never pauses";
}

TEST_F(Firearms, AnAIRiflemanFiresBurstsOfThreeToFiveRounds)
{
    auto rifle = MakeAs<Weapons::AssaultRifle>("assault_rifle");
    const std::vector<int> shots = ShotSteps(*rifle, set->Bullets(), &shooter, false, 600, *this);
    // About 540 steps remain after cocking. A burst of five takes 4 * 7 + 30 = 58 steps and one of
    // three takes 44, so at least nine bursts fit and both lower limits leave plenty of room.
    ASSERT_GT(shots.size(), 20u);
    EXPECT_GE(shots[0], 59) << "after the cocking second";
    // The first shot already counts as one round. A gap of 7 adds a round to the current burst and
    // a gap of 30 opens the next: shots at 60, 67, 74 and 104 are a burst of three and the start
    // of another.
    std::vector<int> bursts{1};
    for (size_t i = 1; i < shots.size(); ++i) {
        const int gap = shots[i] - shots[i - 1];
        ASSERT_TRUE(gap == 7 || gap == 30) << "gap " << gap << " before shot " << i;
        if (gap == 7)
            ++bursts.back();
        else
            bursts.push_back(1);
    }
    bursts.pop_back(); // the last may be cut off
    ASSERT_GT(bursts.size(), 4u);
    std::set<int> sizes(bursts.begin(), bursts.end());
    // The set is ordered, so its first element is the shortest burst and its last the longest.
    EXPECT_GE(*sizes.begin(), 3);
    EXPECT_LE(*sizes.rbegin(), 5);
    EXPECT_GT(sizes.size(), 1u) << "the burst lengths vary";
    // A forced reload starts a new burst.
    rifle->ammo = 1;
    rifle->ForceReload(true);
    EXPECT_GE(rifle->ammo, 3);
    EXPECT_LE(rifle->ammo, 5);
}

TEST_F(Firearms, OnlyAShotInsideTheCamerasChamberShakesIt)
{
    // The chamber's edges count as inside, which is why both corners shake the camera while half a
    // pixel beyond the right edge does not. Each row makes its own pistol, so no reload is carried
    // over.
    for (const auto& [at, inside] : {std::pair{Vector2(512, 256), true}, std::pair{Vector2(0, 0), true},
                                     std::pair{Vector2(512.5f, 100), false}, std::pair{Vector2(100, -1), false}}) {
        SCOPED_TRACE(testing::Message() << at.X << "," << at.Y);
        world.shakes.clear();
        world.directionalShakes.clear();
        auto pistol = Make("pistol");
        pistol->Shoot(&shooter, at, Vector2(-1, 0), true);
        EXPECT_EQ(world.shakes.size(), inside ? 1u : 0u);
        EXPECT_EQ(world.directionalShakes.size(), inside ? 1u : 0u);
    }
}

TEST_F(Firearms, TheShotgunSpreadsSixPelletsAndThrowsItsShell23StepsLater)
{
    auto shotgun = MakeAs<Weapons::Shotgun>("shotgun");
    const Vector2 at(150, 120), aim(1, 0);
    const Vector2 muzzle = shotgun->muzzle = at + Vector2(6, 3);
    shotgun->weaponAim = aim;
    // Seeded after the gun is made and just before the shot, so that the replay starts at the same
    // draw. Another draw from the world's generator before or between the pellets would shift all
    // later values.
    world.random = Engine::EngineRandom(4321);
    Engine::EngineRandom replay(4321);
    shotgun->Shoot(&shooter, at, aim, true);

    EXPECT_EQ(set->MachineGunFlameCone().UsedParticles(), 1);
    EXPECT_EQ(set->MachineGunFlameCone().Positions()[0], muzzle);
    ASSERT_EQ(set->Buckshot().UsedParticles(), 6);
    ASSERT_EQ(set->BulletImpactSmoke().UsedParticles(), 6);
    EXPECT_EQ(set->Bullets().UsedParticles(), 0);
    EXPECT_EQ(set->Casings().UsedParticles(), 0) << "no case at the shot";
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Each pellet takes two draws, the first for its direction and the second for its speed;
        // the factor scales a draw to the range from 0 to 1.
        const double u1 = replay.InternalSample() * 4.656612875245797e-10;
        const double u2 = replay.InternalSample() * 4.656612875245797e-10;
        // 4u² - 1 runs from -1 to 3 and is 0 at u = 0.5, so half of the draws fall below the
        // middle and the rest spread much further above it. For the speed this gives 0.8 to 1.6
        // times 30, that is 24 to 48.
        const float r1 = static_cast<float>(4 * u1 * u1 - 1), r2 = static_cast<float>(4 * u2 * u2 - 1);
        const Vector2 p = Vector2::Normalize(Vector2(1, r1 * 0.04f));
        const Vector2 v = set->Buckshot().Velocities()[i];
        EXPECT_NEAR(v.X, p.X * 30 * (1 + 0.2f * r2), 1e-4f);
        EXPECT_NEAR(v.Y, p.Y * 30 * (1 + 0.2f * r2), 1e-4f);
        EXPECT_EQ(set->Buckshot().Positions()[i], at);
        EXPECT_EQ(set->Buckshot().UserData()[i].Value(), &shooter);
        EXPECT_EQ(set->BulletImpactSmoke().Positions()[i], muzzle);
        EXPECT_EQ(set->BulletImpactSmoke().InherentColors()[i], Framework::Color(51, 51, 51));
        // The smoke reuses the pellet's second draw, so its speed of 0.2 to 0.6 rises and falls
        // with that of its pellet and costs no draw of its own.
        EXPECT_NEAR(Vector2::Distance(set->BulletImpactSmoke().Velocities()[i], Vector2()), 0.3f + 0.1f * r2, 1e-5f);
        // The spread: up to 0.04 rad one way and 0.12 the other.
        EXPECT_GE(std::atan2(v.Y, v.X), -0.0401f);
        EXPECT_LE(std::atan2(v.Y, v.X), 0.1201f);
    }
    // The carrier stops aiming; the shell still comes out on the 23rd step.
    shotgun->muzzle = Vector2(400, 0);
    shotgun->weaponAim = Vector2(0, 1);
    // The countdown runs in Update alone, without another pull or any movement of the clock.
    for (int i = 1; i <= 22; ++i)
        shotgun->Update();
    EXPECT_EQ(set->ShotgunShells().UsedParticles(), 0);
    shotgun->Update();
    ASSERT_EQ(set->ShotgunShells().UsedParticles(), 1);
    // The shell appears 9 px behind the muzzle against the aim: (400, 0) - 9 * (0, 1). Both values
    // were changed after the shot, so a position stored when firing would fail here.
    EXPECT_EQ(set->ShotgunShells().Positions()[0], Vector2(400, -9)) << "from the last drawn muzzle and aim";
    // One update more shows that the countdown throws a single shell and does not start again.
    shotgun->Update();
    EXPECT_EQ(set->ShotgunShells().UsedParticles(), 1);
}


// Flamethrower

struct Flamethrower : WeaponRig {
    // The member is made after the rig's constructor has set the particles, the hearing and the
    // clock, but before SetUp loads the level, so creating the weapon must not need a loaded room.
    // The fixture shares its name with the weapon class, hence the qualified type.
    std::unique_ptr<Weapons::Flamethrower> flamer = MakeAs<Weapons::Flamethrower>("flamethrower");
};

TEST_F(Flamethrower, ItsNumbersAreItsOwn)
{
    EXPECT_EQ(flamer->BaseProjectileSpeed, 12.0f);
    EXPECT_EQ(flamer->maxRoundReloadFrames, 0);
    EXPECT_EQ(flamer->ShootingDuration, 1.5f);
    EXPECT_EQ(flamer->CockDuration, 2.0f);
    EXPECT_EQ(flamer->Recoil, Vector2(0, 0));
    EXPECT_EQ(flamer->tier, 3);
    EXPECT_EQ(flamer->cockTracker.Period(), 1.0f) << "the cocking delay is the base's second";
    // A quarter of a second is 15 steps, the length of one burn in the tests below.
    EXPECT_EQ(flamer->shootingTracker.Period(), 0.25f);
    ASSERT_NE(flamer->sound, nullptr);
    EXPECT_EQ(flamer->sound->Path(), PathOf("sounds/weapons/flamethrower"));
    ASSERT_NE(flamer->cockSound, nullptr);
    ASSERT_NE(flamer->soundSource, nullptr);
}

TEST_F(Flamethrower, AnAICarrierSputtersSparksAtEachQuarterOfTheCockingSecond)
{
    const Vector2 at(200, 100), aim(0, -3);
    int burnedAt = -1;
    // Update is never called here: the cocking and its sparks advance through repeated pulls and
    // the clock alone. The loop leaves at the first pull that starts the flame, at step 60, before
    // a pilot could be spawned.
    for (int step = 0; step < 70 && burnedAt < 0; ++step) {
        flamer->Shoot(&shooter, at, aim, false);
        if (flamer->isProcessing)
            burnedAt = step;
        Tick();
    }
    EXPECT_EQ(burnedAt, 60);
    CPUParticleSystem& sparks = set->FlameSparks();
    ASSERT_EQ(sparks.UsedParticles(), 40) << "four bursts of ten";
    for (int i = 0; i < 40; ++i) {
        // The aim (0, -3) is normalised first: the sparks start 16 px along it and fly at speed 2,
        // with up to 0.3 of scatter. An aim used as given would put them 48 px away.
        EXPECT_EQ(sparks.Positions()[static_cast<size_t>(i)], at + Vector2(0, -16));
        EXPECT_LE(Vector2::Distance(sparks.Velocities()[static_cast<size_t>(i)], Vector2(0, -2)), 0.3f + 1e-5f);
    }
    EXPECT_EQ(world.played.size(), 1u);
    EXPECT_EQ(world.played[0].path, PathOf("sounds/weapons/flamethrower_cock"));
}

TEST_F(Flamethrower, OneShotBurnsAQuarterSecondWithAPilotEveryFiveSteps)
{
    const Vector2 at(200, 100), aim(2, 0);
    // One pull is enough for the whole burn; the updates that follow spawn the pilots and keep the
    // sound, the rumble and the shakes going.
    flamer->Shoot(&shooter, at, aim, true);
    EXPECT_TRUE(flamer->isProcessing);
    std::vector<int> pilots, burning, shakes;
    for (int step = 0; step < 25; ++step) {
        const int before = set->FlamePilots().UsedParticles();
        const size_t shakesBefore = world.shakes.size();
        // Update comes before the clock moves, so the first pilot appears at the moment of the
        // shot. The update of step 15 sees the full quarter second and ends the flame, which makes
        // 14 the last burning step.
        flamer->Update();
        if (set->FlamePilots().UsedParticles() > before)
            pilots.push_back(step);
        if (flamer->isProcessing)
            burning.push_back(step);
        if (world.shakes.size() > shakesBefore)
            shakes.push_back(step);
        if (step < 15) {
            EXPECT_TRUE(flamer->soundSource->IsPlaying()) << step;
            EXPECT_EQ(flamer->soundSource->GetParameter(flamer->actionParameterIndex), 1.0f);
        }
        Tick();
    }
    EXPECT_EQ(pilots, (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(burning.size(), 15u);
    EXPECT_EQ(burning.back(), 14);
    EXPECT_EQ(shakes.size(), 15u) << "a shake each burning step inside the chamber";
    EXPECT_EQ(world.shakes.back(), (std::pair{30.0f, 0.1f}));
    EXPECT_FALSE(flamer->soundSource->IsPlaying()) << "the loop was let go when the flame ended";
    // The rumble is tied to the pilots, three in one burn, while the camera shakes on all 15
    // burning steps.
    EXPECT_EQ(world.vibrations.size(), 3u);
    EXPECT_EQ(world.vibrations[0].first, &Engine::VibrationCurves::flamethrowerShoot);
    CPUParticleSystem& pool = set->FlamePilots();
    for (int i = 0; i < 3; ++i) {
        // Nothing moves the particles in this test, so after the loop they still have the position
        // and velocity they were spawned with. The velocity (12, 0) shows again that the length of
        // the aim does not count.
        EXPECT_EQ(pool.Positions()[static_cast<size_t>(i)], at + Vector2(0, 4));
        EXPECT_EQ(pool.Velocities()[static_cast<size_t>(i)], Vector2(12, 0));
        EXPECT_EQ(pool.UserData()[static_cast<size_t>(i)].Value(), &shooter);
    }
}

TEST_F(Flamethrower, ItsFrameIsTheFirstWhateverTheReload)
{
    flamer->SetBaseSpritesheet(&CarrierSheet());
    // The maximum reload is 0, so a frame worked out as reload / maximum would divide by zero. The
    // values below zero and far above the maximum check that no reload leads to a frame outside
    // the weapon's single one.
    for (const int reload : {0, 3, -7, 1000}) {
        flamer->roundReload = reload;
        EXPECT_EQ(flamer->FrameIndex(), 0) << "no reload frames: never 0 / 0";
    }
}

TEST_F(Flamethrower, CleanUpLetsTheFlameLoopGoAtOnce)
{
    flamer->Shoot(&shooter, Vector2(50, 50), Vector2(1, 0), true);
    flamer->Update();
    ASSERT_TRUE(flamer->soundSource->IsPlaying());
    flamer->CleanUp();
    EXPECT_FALSE(flamer->soundSource->IsPlaying());
    EXPECT_FALSE(flamer->isProcessing);
    // Its shooter gone, a pilot is nobody's.
    {
        // This target is destroyed at the end of the block, while the flame it started is still
        // burning. The weapon must hold it in a way that turns to null and does not keep a
        // dangling pointer.
        Zividuz::Gameplay::Testing::Target gone{Engine::Interface::HURTABLE, 3};
        flamer->Shoot(&gone, Vector2(50, 50), Vector2(1, 0), true);
    }
    // With the counter at 0 the next update is due to spawn a pilot. The clock has not moved since
    // the shot, so the burn is not over either.
    flamer->flamerCounter = 0;
    flamer->Update();
    // The pool still holds the pilot of the first shooter, so the newest one is looked up at the
    // end.
    const int last = set->FlamePilots().UsedParticles() - 1;
    EXPECT_EQ(set->FlamePilots().UserData()[static_cast<size_t>(last)].Value(), nullptr);
}


// Phaser

struct Phaser : WeaponRig {
    // Made before SetUp loads the level, like the flamethrower above, so its beam and lights must
    // not depend on the room.
    std::unique_ptr<Weapons::Phaser> phaser = MakeAs<Weapons::Phaser>("phaser");
    // The block of the room's east side begins at x 416; this muzzle is 50 px from it.
    const Vector2 muzzle{366, 200};
    // Updates the weapon before moving the clock, so n steps take exactly n frames off the charge.
    void Charge(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            phaser->Update();
            Tick();
        }
    }
};

TEST_F(Phaser, ItIsMadeWithItsBeamAndItsLights)
{
    EXPECT_EQ(phaser->BaseProjectileSpeed, 2000.0f);
    EXPECT_EQ(phaser->CockDuration, 0.0f);
    EXPECT_EQ(phaser->maxRoundReloadFrames, 30);
    EXPECT_NEAR(std::atan2(phaser->Recoil.Y, phaser->Recoil.X), -15 * pi / 180, 1e-5f);
    EXPECT_EQ(phaser->TopLevel(), 5) << "the beam has a frame a level";
    // The beam's end needs one frame for each level, just as the beam does; a shorter sequence
    // would leave the top level without a picture.
    EXPECT_EQ(phaser->beamEnd->Count(), 5);
    ASSERT_TRUE(phaser->beamLight.has_value());
    EXPECT_EQ(phaser->beamLight->radius, 2000.0f);
    EXPECT_EQ(phaser->beamLight->bleeding, 32.0f);
    EXPECT_EQ(phaser->beamLight->color, Framework::Color(40, 255, 183));
    EXPECT_FALSE(phaser->beamLight->IsCastingShadows());
    EXPECT_EQ(phaser->beamLight->intensity, 5.0f);
    ASSERT_TRUE(phaser->muzzleFlash.has_value());
    EXPECT_EQ(phaser->muzzleFlash->radius, 160.0f);
    EXPECT_TRUE(phaser->muzzleFlash->IsCastingShadows());
}

TEST_F(Phaser, APullStartsAChargeAndAnotherOnlyReAims)
{
    // Although an AI carrier pulls, the charge starts at once, because the phaser's cocking time
    // is 0.
    phaser->Shoot(&shooter, muzzle, Vector2(1, 0), false);
    EXPECT_EQ(phaser->attack, 600) << "no cocking";
    EXPECT_EQ(phaser->beamLevel, -1);
    EXPECT_EQ(phaser->gunAttack, 0);
    // At the pull the beam simply reaches 1000 px along the aim, to (1366, 200), past the block at
    // 416. The old target starts out equal to the new one.
    EXPECT_EQ(phaser->beamTarget, muzzle + Vector2(1000, 0));
    EXPECT_EQ(phaser->oldBeamTarget, phaser->beamTarget);
    Charge(10);
    phaser->Shoot(&shooter, Vector2(300, 100), Vector2(0, -1), false);
    // The second pull must not start the charge again: after ten updates 590 of the 600 frames are
    // left and the gun's own counter has risen to 10. Only the muzzle and the aim are replaced.
    EXPECT_EQ(phaser->attack, 590);
    EXPECT_EQ(phaser->gunAttack, 10);
    EXPECT_EQ(phaser->muzzle, Vector2(300, 100));
    EXPECT_EQ(phaser->weaponAim, Vector2(0, -1));
}

TEST_F(Phaser, TheLevelsRiseEvery120StepsAndFireFromTheSecond)
{
    phaser->Shoot(&shooter, muzzle, Vector2(1, 0), false);
    std::vector<int> levelUps;
    int level = -1;
    for (int step = 1; step <= 600; ++step) {
        // The counts are taken before the update, and what this step adds is the difference.
        // Bullets are neither cleared nor moved here, so they pile up to the total checked at the
        // end.
        const int bullets = set->Bullets().UsedParticles();
        const size_t shakes = world.shakes.size();
        phaser->Update();
        Tick();
        // The beam goes from -1 to 0 when the charge begins. Comparing with at least 0 keeps that
        // change from being counted as a rise.
        if (phaser->beamLevel > std::max(level, 0)) {
            levelUps.push_back(step);
            const int fired = set->Bullets().UsedParticles() - bullets;
            EXPECT_EQ(fired, phaser->beamLevel >= 2 ? phaser->beamLevel * 5 : 0) << "level " << phaser->beamLevel;
            ASSERT_GE(world.shakes.size(), shakes + 1);
            // The index picks the first shake recorded in this step, since a rising step may
            // record more than one. The top level shakes ten times as hard as the others.
            EXPECT_EQ(world.shakes[shakes], (std::pair{phaser->beamLevel == 5 ? 100.0f : 10.0f, 5.0f}));
            // The details are checked at the first volley because its particles start at index 0;
            // later volleys add to the same pools, and these totals would no longer hold.
            if (phaser->beamLevel == 2) {
                // The wall 50 px away ends the smoke and the discharge; the volley flies from the muzzle.
                EXPECT_EQ(fired, 10);
                for (int i = 0; i < 10; ++i) {
                    EXPECT_EQ(set->Bullets().Positions()[static_cast<size_t>(i)], muzzle);
                    EXPECT_EQ(set->Bullets().Velocities()[static_cast<size_t>(i)], Vector2(2000, 0));
                    EXPECT_EQ(set->Bullets().UserData()[static_cast<size_t>(i)].Value(), &shooter);
                }
                EXPECT_EQ(set->Smoke().UsedParticles(), 4) << "at 0, 16, 32 and 48 px";
                EXPECT_EQ(set->Discharge().UsedParticles(), 13 * 4) << "4 every 4 px up to 48";
                for (int i = 0; i < set->Discharge().UsedParticles(); ++i)
                    EXPECT_LE(set->Discharge().Positions()[static_cast<size_t>(i)].X, 416.0f);
                // The target began 1000 px out and has been drawn back to the wall by now, within
                // half a pixel.
                EXPECT_NEAR(Vector2::Distance(phaser->beamTarget, Vector2(416, 200)), 0.0f, 0.5f);
            }
        } else if (phaser->beamLevel > 0 && phaser->beamLevel < 5) {
            // Between rises a steady shake grows with the level, for example 6 at level 3. Level 5
            // is left out of this branch: it is reached on the last step of the loop, which is
            // itself a rise.
            EXPECT_EQ(world.shakes.back(), (std::pair{phaser->beamLevel * 2.0f, 0.2f}));
        }
        level = phaser->beamLevel;
    }
    EXPECT_EQ(levelUps, (std::vector<int>{120, 240, 360, 480, 600}));
    EXPECT_EQ(phaser->attack, 0);
    // Level 1 fires nothing, and levels 2 to 5 fire five bullets a level, 70 in all.
    EXPECT_EQ(set->Bullets().UsedParticles(), 10 + 15 + 20 + 25);
}



} // namespace
