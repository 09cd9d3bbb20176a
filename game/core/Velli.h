#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/core/GameNumber.h"

#include <map>
#include <string>
#include <vector>

class ThoughtBubble;
class VKLayerJson;
class VKSkeletonAnimation;

namespace engine
{
class Node;
}

// The title character: the small layout "game/json/velli.json" with Velli's skeleton, dressed with the
// costume pictures stored for the four costume types "hat", "head", "cloth" and "item". Scenes create it with
// their number, call loadClothes, then play the skeleton's animations themselves. Reference counted like any
// node; main thread only.
//
// Stored settings: "velli_select_<type>", the worn costume number of the type (1 when absent; -1 nothing).
// Without the layout or its sub-skeleton "velli" (logged once at creation) the node stays empty and every
// costume, shadow, happy and idle operation does nothing.
class Velli : public VKLayer
{
public:
    // The scheduler key under which scenes schedule onPlayIdleAni on this node; stopSchduleAniIdle removes it.
    static constexpr const char* kIdleAniKey = "onPlayIdleAni";

    // Autoreleased. Records the scene; own sounds stay on only for GameNumberCostume. No costume is shown
    // yet: call loadClothes. Pass a GameNumber value: a bare integer picks the costume-number form below.
    static Velli* create(GameNumber gameNumber);
    // Autoreleased; own sounds on.
    static Velli* create();
    // Autoreleased, dressed with that costume number of every type (stored choices untouched), own sounds off.
    static Velli* create(int clothNumber);

    // Registers the skeleton with the cache, builds the layout at z 2 centred on this node and sets the
    // skeleton's skin "front". Answers true, also when the layout or the skeleton is missing (logged).
    virtual bool initFromJsonFile();

    // clearClothes, then every type's stored choice.
    void loadClothes();
    // The stored choice of the type into its slots; an unknown type or a number without files fills nothing.
    void loadClothByType(const std::string& type);
    // clearClothes, then that number of every type; the stored choices are not changed.
    void loadClothByID(int number);
    // Empties every slot that any file of the type uses.
    void clearClothByType(const std::string& type);
    void clearClothes();
    // Stores choice 1 for every type, puts the skeleton into its setup pose, then loadClothes.
    void loadDefaultClothes();

    int getItemSelect(const std::string& type) const;
    void setItemSelect(const std::string& type, int number);

    // The costume scene's tap on a piece whose tag is its number (node borrowed for the call). The worn head
    // or item comes off (-1 stored); the worn hat or cloth changes nothing; another number is stored, shown
    // and cheered with onPlayChangeParticle.
    void onWearMultiple(engine::Node* node, const std::string& type);
    // onPlayHappyAni, at most once every 500 ms across all Vellis (debounce key "playChangeParticle").
    void onPlayChangeParticle(const std::string& type, int number);
    // "aniHappy1" or "aniHappy2" once on track 0, unless an "aniHappy..." is playing there already; with own
    // sounds on, "Velli:change" (unless playing) and "Velli:cloth" stopped.
    void onPlayHappyAni();
    // One idle step, meant to be scheduled repeatedly under kIdleAniKey: once track 0 has completed (an empty
    // track counts), "aniIdle" once from the setup pose; with own sounds on, "Velli:cloth" at most once per
    // 15 s of wall clock across all Vellis, and not while "Velli:change" plays.
    void onPlayIdleAni(float dt);
    void stopSchduleAniIdle();

    // The shadow picture "game/skeleton/npc/dy.png" on the slot "diying".
    void showShadow();
    // fade: the slot fades out over 0.2 s (and stays transparent for a later showShadow); else its picture
    // goes at once.
    void hideShadow(bool fade);

    // Makes the bubble at the layout's "velliBubbleRight", hidden, showing the picture GameManager picks.
    // Nothing (logged) when the bubble's skeleton cannot be loaded.
    void loadThoughtBubble();
    // Null until loadThoughtBubble; kept by this node as its child.
    ThoughtBubble* getThoughtBubble() const { return m_thoughtBubble; }

    void onEnterTransitionDidFinish() override;

    // Children of this node (the skeleton of the layout); null when missing. Scenes play the skeleton's
    // animations and set its mixes directly.
    VKLayerJson* velliLayout = nullptr;
    VKSkeletonAnimation* velliSkeleton = nullptr;

protected:
    Velli() = default;
    ~Velli() override = default;

    // For creators of derived characters, which cannot go through create(GameNumber).
    void setSoundOn(bool isSoundOn) { m_isSoundOn = isSoundOn; }

private:
    // (slot, picture path) of the type's costume number, the first file of a slot winning.
    std::vector<std::pair<std::string, std::string>> clothPictures(const std::string& type, int number) const;
    void loadClothPictures(const std::string& type, int number);

    std::map<std::string, std::string> m_clothFolders;
    std::map<std::string, std::vector<std::string>> m_clothFiles;
    ThoughtBubble* m_thoughtBubble = nullptr;
    bool m_isSoundOn = true;
};
