/*
 * Loads atlas and skeleton files through FileUtils from the test data directory, and checks both
 * success and missing files. The fixture points the shared FileUtils at that directory for each
 * test and restores it afterwards, while a fake texture loader records which page images are asked
 * for.
 */
#include "platform/skeleton/SkeletonFileLoader.h"

#include "platform/files/FileUtils.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using skeleton_test::FakeTextureLoader;

namespace
{

class SkeletonFileLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // FileUtils is one object for the whole program, so its settings are saved before they
        // change; otherwise later tests would inherit this root.
        m_oldRoot = m_files.getAssetRoot();
        m_oldPaths = m_files.getSearchPaths();
        m_files.setAssetRoot(std::string(VELLI_TEST_DATA) + "/platform/skeleton/");
        m_files.setSearchPaths({});
    }
    void TearDown() override
    {
        m_files.setAssetRoot(m_oldRoot);
        m_files.setSearchPaths(m_oldPaths);
    }

    FileUtils& m_files = FileUtils::getInstance();
    std::string m_oldRoot;
    std::vector<std::string> m_oldPaths;
    FakeTextureLoader m_textures;
};

} // namespace

TEST_F(SkeletonFileLoaderTest, BothAtlasFormsLoadWithPagesBesideTheAtlas)
{
    for (const char* name : {"data/fixture.atlas", "data/fixture_compact.atlas"})
    {
        SCOPED_TRACE(name);
        auto atlas = SkeletonFileLoader::loadAtlas(name);
        ASSERT_TRUE(atlas);
        ASSERT_EQ(atlas->getPages().size(), 1u);
        EXPECT_EQ(atlas->getRegions().size(), 10u);
        EXPECT_TRUE(atlas->findRegion("rot")->isRotated);
        EXPECT_EQ(m_textures.paths().back(), m_files.getAssetRoot() + "data/fixture.png");
    }
}

TEST_F(SkeletonFileLoaderTest, MissingFilesAnswerNull)
{
    test::LogCapture log;
    EXPECT_EQ(SkeletonFileLoader::loadAtlas("data/missing.atlas"), nullptr);
    EXPECT_EQ(log.count("cannot read data/missing.atlas"), 1u);

    auto atlas = SkeletonFileLoader::loadAtlas("data/fixture.atlas");
    ASSERT_TRUE(atlas);
    AttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    EXPECT_EQ(SkeletonFileLoader::loadSkeletonData(reader, "data/missing.json"), nullptr);
    EXPECT_FALSE(reader.getError().empty());
    // The same reader is used again: a read that succeeds must clear the error the failed one
    // left.
    auto data = SkeletonFileLoader::loadSkeletonData(reader, "data/fixture.json");
    ASSERT_TRUE(data);
    EXPECT_EQ(reader.getError(), "");
}
