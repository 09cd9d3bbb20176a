#pragma once

#include "game/core/GameNumber.h"

class QJModalDialog;

namespace engine
{
class Node;
}

// Takes the finish popup's place at the end of a game until the popup exists: a modal dialog with one button
// that leaves for the main map. It stores no result and ignores the back key. Main thread only.
class PFinishStandIn
{
public:
    static constexpr const char* kButtonFile = "button/next.png";

    PFinishStandIn() = delete;

    // Added to parent at z and shown. Borrowed (kept by the parent); null with a log line when it cannot be made.
    static QJModalDialog* show(engine::Node* parent, int z, int stars, GameNumber game);
};
