/*
 * Checks a table of songs, looked up by song number, entry index and key, first on a small
 * in-memory fixture and then on the sample files. Two more tests cover the note-list parser and
 * the click-to-hearts rule of P011. The in-memory tests build their own file through fixture(), so
 * the answers they expect are read off the three tables there. Songs and manual sets count from 1,
 * and a lookup that finds nothing answers with an empty text, an empty list or 0. The tests that
 * load files or count log lines make a TestEngine before anything else.
 */
#include "game/minigames/bonfire/SoundMusicFile.h"

#include "game/minigames/bonfire/P011.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace
{

// The times go in as one comma-separated text, so the range checks exercise the splitting and the
// number parsing too.
engine::ValueMap segment(const char* time, const char* slide, const char* click, const char* hold)
{
    return {{"time", engine::Value(time)}, {"slide", engine::Value(slide)}, {"click", engine::Value(click)},
            {"hold", engine::Value(hold)}};
}

// Song 1: two segments; the manual table: two sets; timings with numbers and numeric texts.
std::shared_ptr<SoundMusicFile> fixture()
{
    // Entry 0 carries only the music, so playable segments start at index 1; all three entries
    // count towards getMusicMaxOrder(). The last segment has one time and one slide key, for the
    // short-list cases.
    engine::ValueVector song{engine::Value(engine::ValueMap{{"music", engine::Value("P011:BGM01")}}),
                             engine::Value(segment("1500,4200", "A,B", "K", "H")),
                             engine::Value(segment("1500", "A", "", ""))};
    // "C,," has empty pieces after its only key, and the second set exists but holds no keys.
    engine::ValueVector manual{engine::Value(engine::ValueMap{{"click", engine::Value("C,,")},
                                                              {"slide", engine::Value("L,R")},
                                                              {"hold", engine::Value("M")}}),
                               engine::Value(engine::ValueMap{})};
    // A numeric key such as "2" is an entry index written as text: index 2 reads 8000.
    engine::ValueMap timing{{"num", engine::Value("4")}, {"end", engine::Value(31947)}, {"2", engine::Value("8000")}};
    return SoundMusicFile::createFromData({song}, manual, {timing});
}

TEST(SoundMusicFile, LookupsBySongSegmentAndKey)
{
    auto file = fixture();
    using namespace ZRP011EnumClass;
    EXPECT_EQ(file->getMusicMaxOrder(1), 3);
    // Index 99 lies far past the file, yet the music is found: it belongs to the song, and the
    // index plays no part for this key.
    EXPECT_EQ(file->getMusicById(1, 99, MusicKeyMusic), "P011:BGM01");
    EXPECT_EQ(file->getSlideMusicID(1, 1, SlideRight), "B");
    EXPECT_EQ(file->getSlideMusicID(1, 1, SlideLeft), "A");
    // A tap is neither side of the slide, so it has no key even where both sides have one.
    EXPECT_EQ(file->getSlideMusicID(1, 1, SlideTap), "");
    // A one-key slide has no right-hand key.
    EXPECT_EQ(file->getSlideMusicID(1, 2, SlideRight), "");
    EXPECT_EQ(file->getSlideMusicID(1, 2, SlideLeft), "A");
    EXPECT_EQ(file->getClickMusicID(1, 1), "K");
    EXPECT_EQ(file->getClickMusicID(1, 2), "");
    EXPECT_EQ(file->getHoldMusicID(1, 1), "H");
    EXPECT_EQ(file->getMusicTimeRange(1, 1), (std::vector<float>{1500.0f, 4200.0f}));
    // One time alone is no range, so "1500" gives an empty list and not a list of one.
    EXPECT_TRUE(file->getMusicTimeRange(1, 2).empty());
    // For the count and the end the index is passed as 0; it matters for NoteKeyEntry, where it
    // picks the timing.
    EXPECT_EQ(file->getMusicNoteById(1, 0, NoteKeyNum), 4);
    EXPECT_EQ(file->getMusicNoteById(1, 0, NoteKeyEnd), 31947);
    EXPECT_EQ(file->getMusicNoteById(1, 2, NoteKeyEntry), 8000);
    EXPECT_EQ(file->getManualClickMusicID(1), "C");
    EXPECT_EQ(file->getManualSlideMusicID(1, SlideRight), "R");
    EXPECT_EQ(file->getManualHoldMusicID(1), "M");
    EXPECT_EQ(file->getManualMusicById(1, MusicKeyTime), "");
}

TEST(SoundMusicFile, NumbersOutsideTheFilesGiveEmptyAnswers)
{
    auto file = fixture();
    using namespace ZRP011EnumClass;
    // Each row breaks just one of the two numbers, so a missing check cannot hide behind the
    // other. Valid indices of song 1 run from 0 to 2, which makes 3 the first one past the file.
    const struct
    {
        const char* label;
        int song;
        int index;
    } cases[] = {{"song 0", 0, 1}, {"song 2", 2, 1}, {"index -1", 1, -1}, {"index past the file", 1, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(file->getMusicById(c.song, c.index, MusicKeySlide), "");
        EXPECT_EQ(file->getSlideMusicID(c.song, c.index, SlideRight), "");
        EXPECT_TRUE(file->getMusicTimeRange(c.song, c.index).empty());
        EXPECT_EQ(file->getMusicNoteById(c.song, c.index, NoteKeyEntry), 0);
    }
    // A missing song answers -1.
    EXPECT_EQ(file->getMusicMaxOrder(2), -1);
    // Sets 0 and 3 lie outside the table while set 2 is there but empty; all three must answer
    // alike.
    for (int set : {0, 2, 3})
    {
        SCOPED_TRACE(set);
        EXPECT_EQ(file->getManualClickMusicID(set), "");
        EXPECT_EQ(file->getManualHoldMusicID(set), "");
    }
    auto empty = SoundMusicFile::createEmpty();
    EXPECT_EQ(empty->getMusicMaxOrder(1), -1);
    EXPECT_EQ(empty->getMusicById(1, 0, MusicKeyMusic), "");
}

TEST(SoundMusicFile, TheSampleFilesLoad)
{
    engine::TestEngine engine;
    auto file = SoundMusicFile::create();
    ASSERT_NE(file, nullptr);
    for (int song = 1; song <= 3; ++song)
    {
        SCOPED_TRACE(song);
        // Two is the least a playable song can have: the music entry and one segment.
        EXPECT_GE(file->getMusicMaxOrder(song), 2);
        EXPECT_FALSE(file->getMusicById(song, 0, ZRP011EnumClass::MusicKeyMusic).empty());
        // The end is stored in milliseconds and the duration is in seconds; they may differ by 50
        // ms.
        EXPECT_NEAR(file->getMusicNoteById(song, 0, ZRP011EnumClass::NoteKeyEnd) / 1000.0f,
                    P011::getBgmDuration(song), 0.05f);
    }
}

TEST(P011NoteList, ANoteWithoutOneOfItsKeysIsSkipped)
{
    engine::TestEngine engine;
    // Texts and a plain number are mixed on purpose, as both forms must be read.
    const auto note = [](const char* key, bool withPerfect) {
        engine::ValueMap map{{"key", engine::Value(key)}, {"soundName", engine::Value("P011:pick_1")},
                             {"startTime", engine::Value("0.5")}, {"endTime", engine::Value(1.5)}};
        if (withPerfect)
            map["perfectTime"] = engine::Value("1");
        return engine::Value(map);
    };
    // Note 8 lacks its perfectTime and "junk" is no map, so two of the four inputs drop out and
    // the rest keep their order.
    const auto notes = P011::parseNoteList({note("7", true), note("8", false), engine::Value("junk"),
                                            note("x", true)});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].key, 7);
    EXPECT_FLOAT_EQ(notes[0].startTime, 0.5f);
    EXPECT_FLOAT_EQ(notes[0].endTime, 1.5f);
    EXPECT_FLOAT_EQ(notes[0].perfectTime, 1.0f);
    // A non-numeric key reads 0.
    EXPECT_EQ(notes[1].key, 0);
    EXPECT_TRUE(P011::parseNoteList({}).empty());
    EXPECT_GE(engine.countLogLines("skipping note"), 2);
}

TEST(P011Stars, ClickCountsGiveHearts)
{
    // Both sides of each threshold are tried: 19 and 20, then 50 and 51.
    const struct
    {
        int clicks;
        int stars;
    } cases[] = {{0, 1}, {19, 1}, {20, 2}, {50, 2}, {51, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clicks);
        EXPECT_EQ(P011::starsForClicks(c.clicks), c.stars);
    }
}

} // namespace
