#pragma once

#include "platform/base/Ref.h"

#include <string>
#include <vector>

namespace engine
{
class Action;
class Node;
} // namespace engine

// One named animation of a 1.x layout: for each animated node the action that plays its frames (tagged with
// the node's action tag), the duration in seconds and the loop flag. Owned by its VKLayerJson1x. Nodes are
// watched, not kept (a node gone is skipped); actions are retained and run again on every play. Main thread
// only.
class VKJsonAnimation
{
public:
    VKJsonAnimation(const std::string& name, bool loop);
    ~VKJsonAnimation();
    VKJsonAnimation(const VKJsonAnimation&) = delete;
    VKJsonAnimation& operator=(const VKJsonAnimation&) = delete;

    // Retains the action; endSeconds raises the duration when it is longer.
    void addNodeAction(engine::Node* node, engine::Action* action, float endSeconds);

    // stopOthers: stops every action of each node first, else only its action with the same tag.
    void play(bool stopOthers);
    void stop();
    bool isPlaying() const;

    const std::string& getName() const { return m_name; }
    bool isLoop() const { return m_isLoop; }
    float getDuration() const { return m_duration; }
    int getNodeCount() const { return static_cast<int>(m_nodes.size()); }

private:
    std::string m_name;
    bool m_isLoop = false;
    float m_duration = 0.0f;
    // Parallel lists.
    std::vector<engine::WeakPtr<engine::Node>> m_nodes;
    std::vector<engine::Action*> m_actions;
};
