#pragma once

#include "framework/nodes/VKLayer.h"

class QJModalDialog;

// The developer menu: a text item for each of the scene numbers 1 to 15 that opens the scene when it is
// registered, "Back", which closes the menu's dialog, and "AddHeart10", which adds ten hearts. Nothing in the
// game opens it. Made by show(), inside a modal dialog that removes itself on close. Main thread only.
class TestGameMenu : public VKLayer
{
public:
    static constexpr int kFirstGameNumber = 1;
    static constexpr int kLastGameNumber = 15;
    static constexpr int kHeartsAdded = 10;

    // Adds the menu in a modal dialog to the running scene and shows it with animation 2. Answers the dialog
    // (the scene keeps it), or null with a log line when no scene runs or the menu cannot be made.
    static QJModalDialog* show();
    // Autoreleased; null when the layer cannot be initialised.
    static TestGameMenu* create();

    // Opens the scene of that number through the scene switch when the registry has it; else nothing.
    void onMenuItemClick(int gameNumber);

protected:
    TestGameMenu() = default;
    bool init() override;
};
