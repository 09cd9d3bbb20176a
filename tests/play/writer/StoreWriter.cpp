// A child for the kill test: writes the settings store and the car file over and over, each round one step
// further, and says "ready" once it starts writing and "stored N" once both files hold round N. "check" only reads them and says "state N LEVEL".
// Either way a state that does not hang together (a round half in one file, or a reset) exits with 3.
#include "game/mainmap/ZRCarData.h"
#include "platform/files/FileUtils.h"
#include "platform/store/KeyValueStore.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

constexpr int kHeartsModulo = 100;
constexpr int kLevels = 5;
// Texts of varying length, so that rounds write files of different sizes.
constexpr int kLongestText = 4000;

int textLength(int round)
{
    return round * 37 % kLongestText;
}

void writeRound(int round)
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey("killRound", round);
    store.setIntegerForKey("heartNum", round % kHeartsModulo);
    store.setIntegerForKey("gameLevel", 1 + round % kLevels);
    store.setStringForKey("killText", std::string(static_cast<size_t>(textLength(round)), 'v'));
    store.flush();
}

// The stored round, or -1 when the store does not hang together.
int readRound()
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    const int round = store.getIntegerForKey("killRound", 0);
    if (round == 0)
        return 0;
    if (store.getIntegerForKey("heartNum", -1) != round % kHeartsModulo ||
        store.getIntegerForKey("gameLevel", -1) != 1 + round % kLevels ||
        store.getStringForKey("killText").size() != static_cast<size_t>(textLength(round)))
        return -1;
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0))
    {
        std::fprintf(stderr, "usage: velli_store_writer write|check ASSETS WRITABLE\n");
        return 2;
    }
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetRoot(argv[2]);
    files.setWritablePath(argv[3]);
    int round = readRound();
    ZRCarData cars;
    const int level = cars.getGameLevel();
    // The car file is written after the store: it holds this round or the one before, never more.
    if (round < 0 || (round > 0 && level != round && level != round - 1))
    {
        std::printf("broken %d %d\n", round, level);
        return 3;
    }
    if (std::strcmp(argv[1], "check") == 0)
    {
        std::printf("state %d %d\n", round, level);
        return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // A round cut off between the two files is finished first, as the game would on its next save.
    if (level != round)
    {
        cars.writePlayerLevel(round);
        if (!cars.saveFile())
            return 4;
    }
    for (;;)
    {
        ++round;
        writeRound(round);
        cars.writePlayerLevel(round);
        if (!cars.saveFile())
            return 4;
        std::printf("stored %d\n", round);
        std::fflush(stdout);
    }
}
