#pragma once

// Constants of the car workshop: numbers (ZRP008DataCf), step and direction values (ZRP008EnumClass) and node,
// file and sound names (ZRP008ResCf).
namespace ZRP008DataCf
{
constexpr int carNum = 5;
// Colours and wheel types a car can take.
constexpr int colorNum = 6;
constexpr int maxStickers = 50;
// Z orders in the layout root.
constexpr int floatingCopyZ = 999;
constexpr int stickerZStart = 999;
constexpr int handZ = 9999;
constexpr int frameLineZ = 99999;
// Action tags of the arrows' press effects; the tag that marks a used board button.
constexpr int arrowBeginTag = 100;
constexpr int arrowEndTag = 101;
constexpr int usedButtonTag = 299;
constexpr int debounceMs = 500;
} // namespace ZRP008DataCf

namespace ZRP008EnumClass
{
enum GameStepType : int
{
    GameStepNone = 0,
    GameStepSelectCar = 1,
    GameStepSelectColor = 2,
    GameStepSelectWheel = 3,
    GameStepSelectPaster = 4,
    GameStepSelectDeco = 5,
    GameStepOver = 6,
};

enum MoveDirection : int
{
    MoveNext = 1,
    MovePrevious = 2,
};
} // namespace ZRP008EnumClass

namespace ZRP008ResCf
{
constexpr const char* layoutFile = "game/json/p008_car.json";
constexpr const char* carSelect = "carSelect";
constexpr const char* carInfo = "carinfo";
constexpr const char* arrowLeft = "arrowLeft";
constexpr const char* arrowRight = "arrowRight";
constexpr const char* levelBoard = "levelboard";
constexpr const char* myLevel = "mylevel";
constexpr const char* lockLevel = "lcoklevel";
constexpr const char* mask = "mask";
constexpr const char* scrollHolder = "ZRScrollLayer";
constexpr const char* carBoard = "Carboard";
constexpr const char* velliPos = "velliPos";
constexpr const char* velliZNode = "bg2_1_81";
constexpr const char* levelRing = "game/p008_car/ui/levelProgress03.png";
constexpr const char* hand = "game/p000_general/hand03.png";
constexpr const char* wheelHint = "game/p008_car/hint2.png";
constexpr const char* decoHint = "game/p001_makekite/hint.png";
constexpr const char* lineBrush = "game/p008_car/line_red.png";
constexpr const char* deleteNormal = "game/p008_car/no_normal.png";
constexpr const char* deletePressed = "game/p008_car/no_click.png";
constexpr const char* scaleNormal = "game/p008_car/replay1.png";
constexpr const char* scalePressed = "game/p008_car/replay2.png";
constexpr const char* changeCarParticle = "particles/changeCar.plist";
constexpr const char* changeItemParticle = "particles/changeItem.plist";
constexpr const char* finishParticle = "particles/finish.plist";
} // namespace ZRP008ResCf
