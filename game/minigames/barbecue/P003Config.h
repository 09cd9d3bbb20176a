#pragma once

#include <string>

// The barbecue's settings from the event table "configXml/P003EventTemplate.xml", read once when the scene is
// set up (the tables do not change while a scene runs). Plain value; main thread only.
struct P003Config
{
    static constexpr int kMinSmallFoods = 4;
    static constexpr int kMinMiddleFoods = 1;
    static constexpr int kMinBigFoods = 1;

    float gridSize = 0.0f;
    int numCols = 0;
    int numRows = 0;
    int smallAmount = 0;
    int middleAmount = 0;
    int bigAmount = 0;
    float eventTime = 0.0f;
    // Seconds of work that complete a seasoning, by seasoning id 1 to 3.
    float seasoningTimes[3] = {0.0f, 0.0f, 0.0f};

    // Reads every row the game needs. False when a row is missing (each missing key logged by name), when the
    // grid size, columns or rows are not positive, or an amount is below its minimum (logged); out then holds
    // what was read.
    static bool load(P003Config& out);
    // The seasoning time of an id (0 for any other id).
    float seasoningTime(int seasoningId) const;
};
