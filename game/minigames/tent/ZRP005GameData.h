#pragma once

#include "game/minigames/tent/ZRP005EnumClass.h"

// The tent game's state, a plain value inside the scene.
class ZRP005GameData
{
public:
    int getGameStep() const { return m_gameStep; }
    void setGameStep(int step) { m_gameStep = step; }
    bool getStopAllTouch() const { return m_stopAllTouch; }
    void setStopAllTouch(bool stop) { m_stopAllTouch = stop; }
    // Blocks the hammer hit test.
    bool getGamePause() const { return m_gamePause; }
    void setGamePause(bool pause) { m_gamePause = pause; }
    ZRP005EnumClass::TENTTYPE getTentType() const { return m_tentType; }
    void setTentType(ZRP005EnumClass::TENTTYPE type) { m_tentType = type; }
    // Pegs placed on their marks (0 to 4).
    int getSelectNailNum() const { return m_selectNailNum; }
    void setSelectNailNum(int count) { m_selectNailNum = count; }
    int getNailPutOkNum() const { return m_nailPutOkNum; }
    void setNailPutOkNum(int count) { m_nailPutOkNum = count; }
    // The hammer phase of a peg: pegs cannot be dragged, taps swing the hammer.
    bool getSwitchOffTouchNail() const { return m_switchOffTouchNail; }
    void setSwitchOffTouchNail(bool off) { m_switchOffTouchNail = off; }
    int getPumpUpTentNum() const { return m_pumpUpTentNum; }
    void setPumpUpTentNum(int count) { m_pumpUpTentNum = count; }
    ZRP005EnumClass::FLAGTYPE getSelectFlagTypeId() const { return m_selectFlagTypeId; }
    void setSelectFlagTypeId(ZRP005EnumClass::FLAGTYPE id) { m_selectFlagTypeId = id; }

private:
    int m_gameStep = ZRP005EnumClass::GameStepSelectTent;
    bool m_stopAllTouch = false;
    bool m_gamePause = false;
    ZRP005EnumClass::TENTTYPE m_tentType = 0;
    int m_selectNailNum = 0;
    int m_nailPutOkNum = 0;
    bool m_switchOffTouchNail = false;
    int m_pumpUpTentNum = 0;
    ZRP005EnumClass::FLAGTYPE m_selectFlagTypeId = 0;
};
