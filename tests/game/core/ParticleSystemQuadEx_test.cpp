/*
 * Checks that creating a particle effect from a file plays the sound row named after that file, so
 * "particles/skip.plist" plays "Effect:skip". Names that give no row stay silent, and a file that
 * fails to load answers null.
 */
#include "game/core/ParticleSystemQuadEx.h"

#include "HelpersTestSupport.h"

namespace
{

using ParticleSystemQuadExTest = HelpersFixture;

TEST_F(ParticleSystemQuadExTest, CreatePlaysTheEffectRowNamedByTheFile)
{
    ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create("particles/skip.plist");
    ASSERT_NE(particle, nullptr);
    EXPECT_TRUE(hasPlayed("Effect:skip"));
}

TEST_F(ParticleSystemQuadExTest, NamesThatGiveNoRowPlayNothing)
{
    struct Case
    {
        const char* label;
        const char* file;
        const char* key;
    };
    const Case cases[] = {
        {"no folder", "skip.plist", "Effect:skip"},
        {"no extension in the last part", "a.b/skip", "Effect:skip"},
        {"not a row", "particles/heart.plist", "Effect:heart"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh sound manager, so a play recorded by an earlier case cannot count here.
        Common::sound.reset();
        // Made from a file without a sound row, so creating it adds no sound to the one under
        // test.
        ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create("particles/heart.plist");
        ASSERT_NE(particle, nullptr);
        particle->playSoundEffect(c.file);
        EXPECT_FALSE(hasPlayed(c.key));
    }
}

TEST_F(ParticleSystemQuadExTest, AFileThatDoesNotLoadAnswersNullAndPlaysNothing)
{
    EXPECT_EQ(ParticleSystemQuadEx::create("particles/missing/skip.plist"), nullptr);
    EXPECT_EQ(ParticleSystemQuadEx::create("render/sheet.plist"), nullptr);
    EXPECT_EQ(ParticleSystemQuadEx::create(nullptr), nullptr);
    EXPECT_FALSE(hasPlayed("Effect:skip"));
}

} // namespace
