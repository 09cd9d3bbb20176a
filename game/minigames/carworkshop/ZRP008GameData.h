#pragma once

#include "game/minigames/carworkshop/ZRP008DataCf.h"

// The workshop's state: the step, the chosen car, colour and wheels, and the player's level and progress.
// Plain data owned by the scene; every field starts at 0 or false. Main thread only.
class ZRP008GameData
{
public:
    virtual ~ZRP008GameData() = default;

    // Percent of the hearts needed for the next level.
    virtual float getExperience() const { return m_experience; }
    virtual void setExperience(float percent) { m_experience = percent; }
    // 1 to 5.
    virtual int getLevel() const { return m_level; }
    virtual void setLevel(int level) { m_level = level; }

    void setGameStep(ZRP008EnumClass::GameStepType step) { m_gameStep = step; }
    ZRP008EnumClass::GameStepType getGameStep() const { return m_gameStep; }
    void setCurSelectCarID(int id) { m_curSelectCarId = id; }
    int getCurSelectCarID() const { return m_curSelectCarId; }
    void setCurMoveCarID(int id) { m_curMoveCarId = id; }
    int getCurMoveCarID() const { return m_curMoveCarId; }
    void setSelectCarColor(int colour) { m_selectCarColor = colour; }
    int geSelectCarColor() const { return m_selectCarColor; }
    void setCurSelectFrontWheelId(int id) { m_frontWheelId = id; }
    int getCurSelectFrontWheelId() const { return m_frontWheelId; }
    void setCurSelectBackWheelId(int id) { m_backWheelId = id; }
    int getCurSelectBackWheelId() const { return m_backWheelId; }

private:
    ZRP008EnumClass::GameStepType m_gameStep = ZRP008EnumClass::GameStepNone;
    int m_curSelectCarId = 0;
    int m_curMoveCarId = 0;
    int m_selectCarColor = 0;
    int m_frontWheelId = 0;
    int m_backWheelId = 0;
    float m_experience = 0.0f;
    int m_level = 0;
};
