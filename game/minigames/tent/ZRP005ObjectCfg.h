#pragma once

#include "platform/base/Ref.h"

class VKSprite;

namespace engine
{
class Node;
}

// The records the tent game hangs on its nodes as user objects (Node::setUserObject, which retains them).
// Each is made by create() (autoreleased). Main thread only.
namespace ZRP005ObjectCfg
{

// On each tent icon: the tent it stands for.
class selectTentConfig : public engine::Ref
{
public:
    static selectTentConfig* create(int id);
    int id = 0;
};

// On each peg: the mark (1 to 4) it sits on, 0 while it is free.
class nailCfg : public engine::Ref
{
public:
    static nailCfg* create();
    int mark = 0;
};

// On each flag's touch copy: the flag, its drag copy and the list item's content, both watched weakly.
class flagCfg : public engine::Ref
{
public:
    static flagCfg* create(int id, VKSprite* dragCopy, engine::Node* content);
    int id = 0;
    engine::WeakPtr<VKSprite> dragCopy;
    engine::WeakPtr<engine::Node> content;
};

// On the hammer's swing copy: hits counted on the current peg.
class hammerCrashCount : public engine::Ref
{
public:
    static hammerCrashCount* create();
    int count = 0;
};

} // namespace ZRP005ObjectCfg
