// HelperFunctions on live transforms: resets, axis edits, look rotations, copies and component lookups.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/World.h"
#include "tools/HelperFunctions.h"

using Keldrin::Tools::HelperFunctions;
using namespace engine;

namespace {

// Exercises HelperFunctions on real transforms and audio sources. The fixture hangs a child under
// a parent that is moved, turned and scaled, so a helper that mixes up local and world space gives
// a visibly different result. Tests that need round numbers first reset the child to the world
// origin. The audio test steps frames by hand to see when the temporary object disappears.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Has no state of its own, so the lookups below can be judged purely by type and address.
class Marker : public Behaviour {
    SPOKES_COMPONENT(Marker)
};

class HelperFunctionsOnTransforms : public ::testing::Test {
protected:
    // With these values the child's world position is {16, 4, -2}: {1, 2, 3} is doubled to {2, 4,
    // 6}, turned by 90 degrees about y to {6, 4, -2}, then moved by 10 in x.
    void SetUp() override {
        world.scenes().CreateScene("Test");
        parent = &GameObject::Create("Parent").transform();
        parent->SetPosition({10, 0, 0});
        parent->SetEulerAngles({0, 90, 0});
        parent->SetLocalScale({2, 2, 2});
        child = &GameObject::Create("Child").transform();
        child->SetParent(parent, false);
        child->SetLocalPosition({1, 2, 3});
        child->SetLocalEulerAngles({10, 20, 30});
        child->SetLocalScale({3, 3, 3});
    }
    // The world owns the objects; parent and child only point into it and are valid as long as it
    // lives.
    World world;
    Transform* parent = nullptr;
    Transform* child = nullptr;
};

TEST_F(HelperFunctionsOnTransforms, LocalAndWorldResets) {
    // With false the scale stays at 3, while position and rotation become the world's origin and
    // identity.
    HelperFunctions::Reset(*child, false);
    ExpectNear(child->position(), {0, 0, 0});
    EXPECT_LT(math::Angle(child->rotation(), math::Identity()), 1e-3f);
    EXPECT_EQ(child->localScale(), Vector3(3));
    // A local reset lands on the parent instead, hence {10, 0, 0}, and true also sets the scale to
    // 1.
    HelperFunctions::LocalReset(*child, true);
    ExpectNear(child->position(), {10, 0, 0});
    EXPECT_EQ(child->localScale(), Vector3(1));
}

TEST_F(HelperFunctionsOnTransforms, AxisEditsWorkInWorldSpace) {
    HelperFunctions::ResetPos(*child);
    HelperFunctions::SetY(*child, 5);
    // In local space this would go wrong visibly: the parent's turn and scale would make it a move
    // of 4 along world -z.
    HelperFunctions::AddX(*child, 2);
    HelperFunctions::AddZ(*child, -1);
    ExpectNear(child->position(), {2, 5, -1});
}

TEST_F(HelperFunctionsOnTransforms, LookAtAndAwayAndCopies) {
    HelperFunctions::ResetRot(*child);
    // Seen from the origin, the target at {0, 0, 5} lies exactly along +z, so looking away must
    // give -z.
    HelperFunctions::ResetPos(*child);
    GameObject& target = GameObject::Create("Target");
    target.transform().SetPosition({0, 0, 5});
    ExpectNear(HelperFunctions::GetLookAtRotation(*child, target) * math::kForward, {0, 0, 1});
    HelperFunctions::LookAwayFrom(*child, target.transform());
    ExpectNear(child->forward(), {0, 0, -1});

    Transform& copy = GameObject::Create("Copy").transform();
    HelperFunctions::CopyTransformValuesFrom(copy, *parent, false);
    ExpectNear(copy.position(), parent->position());
    EXPECT_LT(math::Angle(copy.rotation(), parent->rotation()), 1e-2f);
}

TEST_F(HelperFunctionsOnTransforms, ComponentLookups) {
    GameObject& go = child->gameObject();
    EXPECT_FALSE(HelperFunctions::HasComponent<Marker>(go));
    Marker& added = HelperFunctions::GetOrAddComponent<Marker>(*child);
    // The same address proves that the second call found the existing component and did not add
    // another.
    EXPECT_EQ(&HelperFunctions::GetOrAddComponent<Marker>(go), &added);
    EXPECT_TRUE(HelperFunctions::HasComponent<Marker>(added));
}

TEST_F(HelperFunctionsOnTransforms, OneShotAudioPlaysAtItsPointAndGoesAfterTheClip) {
    // The final 0 keeps a driver choice that is already in the environment. This has to come
    // before the first sound is played.
    ASSERT_EQ(setenv("ALSOFT_DRIVERS", "null", 0), 0); // never real hardware in tests
    AudioClipPtr clip = Synth::ToClip("", Synth::Tone(Wave::Sine, 440, 0.5, 0.5f));
    AudioSource* source = HelperFunctions::PlayClipAtPoint(clip, {1, 2, 3}, 0.5f, 1.5f, -1);
    ASSERT_TRUE(source);
    GameObject* go = world.Find("One-shot audio");
    ASSERT_EQ(go, &source->gameObject());
    ExpectNear(go->transform().position(), {1, 2, 3});
    EXPECT_EQ(source->clip, clip);
    EXPECT_EQ(source->volume, 0.5f);
    EXPECT_EQ(source->pitch, 1.5f);
    EXPECT_EQ(source->panStereo, -1.0f);
    EXPECT_TRUE(source->isPlaying());
    // The clip lasts 0.5 s, or 30 frames. After 29 frames the object still exists and after 31 it
    // is gone. At pitch 1.5 the sound would need only about 20 frames, so the lifetime follows the
    // clip's own length and not the pitch.
    for (int i = 0; i < 29; ++i)
        world.Frame(1.0 / 60);
    EXPECT_TRUE(world.Find("One-shot audio"));
    for (int i = 0; i < 2; ++i)
        world.Frame(1.0 / 60);
    EXPECT_FALSE(world.Find("One-shot audio"));

    // A null clip yields a null source, so callers must check the result before using it.
    EXPECT_EQ(HelperFunctions::Play(nullptr), nullptr);
    AudioSource* atOrigin = HelperFunctions::Play(clip);
    ASSERT_TRUE(atOrigin);
    ExpectNear(atOrigin->transform().position(), {0, 0, 0});
    EXPECT_EQ(atOrigin->volume, 1.0f);
}

} // namespace
