#pragma once

// The number of a scene: the key of the scene registry. 12 is the finish popup, which is no scene.
enum GameNumber : int
{
    GameNumberKiteMaking = 1,
    GameNumberFishing = 2,
    GameNumberBarbecue = 3,
    GameNumberPicnic = 4,
    GameNumberTent = 5,
    GameNumberButterfly = 6,
    GameNumberHideAndSeek = 7,
    GameNumberCarWorkshop = 8,
    GameNumberBoatRace = 9,
    GameNumberFruitSeesaw = 10,
    GameNumberBonfire = 11,
    GameNumberFinishPopup = 12,
    GameNumberCostume = 13,
    GameNumberMainMap = 14,
    GameNumberHome = 15,
    GameNumberKiteFlying = 16,
};
