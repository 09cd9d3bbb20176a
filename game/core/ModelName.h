#pragma once

// The friends by number, and the title character: the key of a friend's model, costume settings and held
// point on the main map. 7 never holds a point.
enum ModelName : int
{
    ModelNameNone = -1,
    ModelNameBoy = 0,
    ModelNameDragon = 1,
    ModelNameAlien = 2,
    ModelNamePrimitive = 3,
    ModelNameVampire = 4,
    ModelNameWolf = 5,
    ModelNameZombie = 6,
    ModelNameVelli = 7,
};
